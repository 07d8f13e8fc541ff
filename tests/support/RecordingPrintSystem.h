#pragma once
// A print system of the test's own, in the place of the computer's while it lives: it says of its printer and
// of itself what the test sets, answers each job as the test sets, and keeps every job handed to it with the
// text of each page of its spool file, so a test sees what a printer would have received.
#include "PrintSystem.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class RecordingPrintSystem : public Reports::PrintSystem {
public:
    struct Job {
        QString printer, title;
        Reports::JobOptions options;
        QStringList pages;   // the text of each page (pdftotext)
    };

    bool up = true;                           // the print service answers
    QString printer = QStringLiteral("Office");   // the default printer; empty: none installed
    Reports::QueueState state{Reports::QueueState::Kind::Ready, QString()};
    Reports::JobAnswer answer{Reports::JobAnswer::Kind::Taken, 7, QString()};
    QStringList others;                       // printers besides the default one
    QVector<Job> handed;                      // every job handed over, taken or not
    std::atomic<bool> askedOnTheWindowsThread{false};   // a question came from the window's thread
    // Questions of one kind that get no answer while the test holds them (a print service that stopped
    // answering, or that is slow to take a job): the asking thread sleeps until they are let go.
    struct Held {
        std::atomic<bool> on{false};
        std::atomic<int> waiting{0};   // questions waiting for an answer now
        void hold() { on = true; }
        void letGo()
        {
            on = false;
            on.notify_all();
        }
        void pass()
        {
            ++waiting;
            on.wait(true);
            --waiting;
        }
    };
    Held queue;   // questions about the queue
    Held jobs;    // jobs handed over
    std::function<void(const QString &file)> whileHanded;   // sees each job's spool file as it is handed over

    RecordingPrintSystem() { Reports::setPrintSystem(this); }
    ~RecordingPrintSystem() override { Reports::setPrintSystem(nullptr); }
    RecordingPrintSystem(const RecordingPrintSystem &) = delete;
    RecordingPrintSystem &operator=(const RecordingPrintSystem &) = delete;

    bool running() override
    {
        note();
        return up;
    }
    QString defaultPrinter() override
    {
        note();
        return up ? printer : QString();
    }
    Reports::PrintService ask() override
    {
        note();
        Reports::PrintService s;
        if (!up) {
            s.state = Reports::PrintService::State::NotRunning;
            return s;
        }
        if (!printer.isEmpty())
            s.printers << printer;
        s.printers << others;
        s.defaultPrinter = printer;
        return s;
    }
    Reports::QueueState queueState(const QString &) override
    {
        note();
        queue.pass();
        return up ? state : Reports::QueueState{Reports::QueueState::Kind::ServiceDown, QString()};
    }
    Reports::JobAnswer submit(const QString &name, const QString &file, const QString &title, const Reports::JobOptions &options) override
    {
        note();
        jobs.pass();
        if (whileHanded)
            whileHanded(file);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        text.waitForFinished(30000);
        handed.push_back({name, title, options, QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts)});
        return up ? answer : Reports::JobAnswer{Reports::JobAnswer::Kind::ServiceDown, 0, QString()};
    }

private:
    void note()
    {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            askedOnTheWindowsThread = true;
    }
};
