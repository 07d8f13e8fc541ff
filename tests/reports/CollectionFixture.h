#pragma once
// Small schools for the collection report tests: students, fee heads, receipts and their lines
// written straight into an open company database, with figures worked out by hand in each test.
#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "PrintTable.h"
#include "RecordOpeners.h"
#include "Workspace.h"
#include "TestSupport.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace CollectionFixture {

struct StudentSpec {
    qint64 id;
    QVariant regn, first, last, father, mother;
    QVariant className, section, category, rollNo, status;
    QVariant route = QStringLiteral("City Loop");
    QVariant phone = QStringLiteral("0135-22");
    QVariant mobile = QStringLiteral("98970");
    QVariant dob = QStringLiteral("2016-07-09");
    QVariant dor = QStringLiteral("2022-04-01");
    QVariant house = QStringLiteral("Red");
};

inline void addStudent(Database &d, const StudentSpec &s)
{
    d.exec(QStringLiteral("INSERT INTO Student (StudentID, RegnNo, FirstName, LastName, FName, MName, ClassName, SectionName, "
                          "CategoryName, RollNo, OT1, RouteName, Phone1, FMobile, DOB, DOR, HouseName) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
           {s.id, s.regn, s.first, s.last, s.father, s.mother, s.className, s.section, s.category, s.rollNo, s.status,
            s.route, s.phone, s.mobile, s.dob, s.dor, s.house});
}

struct ReceiptSpec {
    qint64 id;
    QString date;   // yyyy-MM-dd
    qint64 receiptNo;
    qint64 studentId;
    QVariant regn, first, last;
    QVariant className = QStringLiteral("I");
    QVariant section = QStringLiteral("A");
    QVariant rollNo = QStringLiteral("1");
    double total = 0, late = 0, concession = 0, net = 0, received = 0, balance = 0, oldBalance = 0;
    QVariant months = QStringLiteral("Apr ");
    QVariant ot1;
};

inline void addReceipt(Database &d, const ReceiptSpec &r)
{
    d.exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, Date, ReceiptNo, StudentID, RegnNo, FirstName, LastName, ClassName, "
                          "SectionName, CategoryName, RouteName, RollNo, TotalFees, LateFees, ConcessionAmt, NetFees, ReceiptAmt, "
                          "BalAmt, OldBalance, MonthsSelected, OT1) "
                          "VALUES (?,?,?,?,?,?,?,?,?,'General','City Loop',?,?,?,?,?,?,?,?,?,?)"),
           {r.id, r.date, r.receiptNo, r.studentId, r.regn, r.first, r.last, r.className, r.section, r.rollNo, r.total,
            r.late, r.concession, r.net, r.received, r.balance, r.oldBalance, r.months, r.ot1});
}

inline void addHead(Database &d, qint64 id, const QString &name)
{
    d.exec(QStringLiteral("INSERT INTO Fees (FeesID, FeesName, FeesFrequency) VALUES (?, ?, 'Monthly')"), {id, name});
}

// One receipt line: `month` the three-letter month it pays for (Null for a miscellaneous receipt).
inline void addLine(Database &d, qint64 voucherId, const QString &date, qint64 studentId, qint64 feesId, const QString &feesName,
                    const QVariant &month, double value)
{
    d.exec(QStringLiteral("INSERT INTO FeesTransaction (VoucherID, Date, StudentID, FeesID, FeesName, Month, FeesValue) "
                          "VALUES (?,?,?,?,?,?,?)"),
           {voucherId, date, studentId, feesId, feesName, month, value});
}

// The text of a PDF file as poppler's pdftotext reads it (layout kept); empty when it cannot be read.
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Renders the rows now in the print table with the layout of `kind` and returns the PDF's text.
inline QString printedText(ReportKind kind)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    Reports::renderPrintTableToPdf(App::CompanyDatabase(), kind, pdf);
    if (qEnvironmentVariableIsSet("ORCH_KEEP_PDF")) {
        const QString keep = qEnvironmentVariable("ORCH_KEEP_PDF") + QStringLiteral("/kind_%1.pdf").arg(int(kind));
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }
    return pdfText(pdf);
}

// A receipt window that only notes which receipts it was asked to show.
class FakeReceiptWindow : public QWidget, public RecordWindow {
public:
    FakeReceiptWindow(QString name, QVector<QPair<QString, qint64>> *log) : m_name(std::move(name)), m_log(log) {}
    void openRecord(const RecordRequest &r) override { m_log->push_back(qMakePair(m_name, r.id)); }

private:
    QString m_name;
    QVector<QPair<QString, qint64>> *m_log;
};

// Records which receipt the record openers were asked to open.
struct OpenedReceipts {
    OpenedReceipts()
    {
        Workspace::clearWindows();
        for (const char *n : {"frmFeesTransactionModify", "frmMiscFeesReceipt"}) {
            const QString name = QString::fromLatin1(n);
            Workspace::registerWindow({name, name, Workspace::Reuse::Single, [this, name]() -> QWidget * {
                                           auto *w = new FakeReceiptWindow(name, &opened);
                                           windows << w;
                                           return w;
                                       }});
        }
    }
    ~OpenedReceipts()
    {
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        Workspace::clearWindows();
    }
    QVector<QPair<QString, qint64>> opened;
    QVector<QPointer<QWidget>> windows;
};

} // namespace CollectionFixture
