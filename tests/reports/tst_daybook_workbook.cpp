// The day book window's workbook stopped from its progress box, the way a user stops it: while its rows
// are laid out, while they are written or while the file is packed, by Cancel, Escape or the box's close. No new workbook stays,
// the one written before is untouched, nothing is opened, nothing is said, and the window stays.
#include "ProgressStopper.h"
#include "RegistersFixture.h"
#include "ReportHandOff.h"
#include "WindowDriver.h"
#include "XlsxReadBack.h"
#include "export/SpreadsheetExport.h"
#include "frmCRViewer.h"
#include "registers/frmFeesDayBook.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using RegistersFixture::d;

// Drives the day book window through two exports of the same period: the first runs to its end,
// the second is stopped at a given step. What the first left behind, its file name, its bytes and
// the one call to the opener, is the measure for the state after the second. The data function
// crosses three ways of stopping with three steps, giving nine runs, each with its own school and
// folder.
class TestDayBookWorkbook : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after every data row, also when a check has returned early. The opener
    // holds a reference to a local list of the test, so it must not outlive that run.
    void cleanup()
    {
        frmCRViewer::setProgressTiming(500, 30);
        SpreadsheetExport::setOpener({});
        SpreadsheetExport::setFolder(QString());
    }

    void stoppedExportKeepsTheEarlierWorkbook_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("how");
        // The enum value travels as an int and is cast back where the stopper is made.
        for (const auto how : {ProgressStopper::How::Cancel, ProgressStopper::How::Escape, ProgressStopper::How::Close})
            for (const char *step : {"Laying out the spreadsheet...", "Writing the spreadsheet...", "Saving the spreadsheet..."})
                QTest::addRow("%s, %s", ProgressStopper::name(how), step) << QString::fromLatin1(step) << int(how);
    }

    void stoppedExportKeepsTheEarlierWorkbook()
    {
        QFETCH(QString, step);
        QFETCH(int, how);
        auto school = RegistersFixture::makeSchool();
        QTemporaryDir dir;
        SpreadsheetExport::setFolder(dir.path());
        QStringList opened;
        // Stands in for opening the workbook: it records the path and reports success.
        SpreadsheetExport::setOpener([&](const QString &f) {
            opened << f;
            return true;
        });
        Msg::ScriptGuard boxes;
        frmFeesDayBook w;
        w.show();
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("chkStudentDetails"))->isChecked());
        w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(d(2024, 4, 1));
        w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(d(2024, 5, 31));
        WindowDriver::press(&w, "cmdOK");

        frmCRViewer::setProgressTiming(0, 0);
        WindowDriver::press(&w, "cmdPrint");
        QCOMPARE(opened.size(), 1);
        const QString earlier = opened.first();
        const XlsxReadBack::Workbook whole = XlsxReadBack::read(earlier);
        QVERIFY(whole.ok);
        QCOMPARE(whole.cellText(QStringLiteral("B1")), QStringLiteral("DAY BOOK"));
        // Makes sure that the earlier workbook holds rows below its headings, so that it is worth
        // protecting.
        QVERIFY(whole.lastRow() >= 5);
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();

        {
            // The block ends the stopper's life before the checks. A stoppedAt below 0 would mean
            // that the step was never caught and the export ran through.
            ProgressStopper stopper(step, ProgressStopper::How(how));
            WindowDriver::press(&w, "cmdPrint");
            QVERIFY(stopper.stoppedAt >= 0);
        }
        QCOMPARE(opened.size(), 1);
        // Hidden files are listed too, so a leftover part file would fail the check as well as a
        // second workbook.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(earlier).fileName()});
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The name alone would not reveal a file overwritten in place, so the contents are
        // compared as well.
        QCOMPARE(f.readAll(), bytes);
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(w.isVisible());
    }
};

// The test shows real widgets, which need the application object that QTEST_MAIN creates.
QTEST_MAIN(TestDayBookWorkbook)
#include "tst_daybook_workbook.moc"
