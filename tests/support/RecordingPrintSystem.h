#pragma once
// A print system of the test's own, in the place of the computer's while it lives: it says of its printer and
// of itself what the test sets, answers each job as the test sets, and keeps every job handed to it with the
// text of each page of its spool file, so a test sees what a printer would have received.
#include "PrintSystem.h"

#include <QProcess>
#include <QStringList>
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
    QVector<Job> handed;                      // every job handed over, taken or not
    std::function<void(const QString &file)> whileHanded;   // sees each job's spool file as it is handed over

    RecordingPrintSystem() { Reports::setPrintSystem(this); }
    ~RecordingPrintSystem() override { Reports::setPrintSystem(nullptr); }
    RecordingPrintSystem(const RecordingPrintSystem &) = delete;
    RecordingPrintSystem &operator=(const RecordingPrintSystem &) = delete;

    bool running() override { return up; }
    QString defaultPrinter() override { return up ? printer : QString(); }
    Reports::QueueState queueState(const QString &) override
    {
        return up ? state : Reports::QueueState{Reports::QueueState::Kind::ServiceDown, QString()};
    }
    Reports::JobAnswer submit(const QString &name, const QString &file, const QString &title, const Reports::JobOptions &options) override
    {
        if (whileHanded)
            whileHanded(file);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        text.waitForFinished(30000);
        handed.push_back({name, title, options, QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts)});
        return up ? answer : Reports::JobAnswer{Reports::JobAnswer::Kind::ServiceDown, 0, QString()};
    }
};
