// The program starts only on the Qt it was built with (the same minor version): on another it says to build it
// again and ends, before its key handler, which reads Qt's private window-system interface, is put in place.
#include "AppState.h"
#include "Messages.h"
#include "ProgramStart.h"
#include "QtVersionCheck.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <qpa/qwindowsysteminterface_p.h>

class TestQtVersion : public QObject {
    Q_OBJECT
private slots:
    void decision_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("starts");
        QTest::newRow("the same") << "6.4.2" << "6.4.2" << true;
        QTest::newRow("another patch release") << "6.4.2" << "6.4.3" << true;
        QTest::newRow("an older patch release") << "6.8.2" << "6.8.0" << true;
        QTest::newRow("a later minor version") << "6.4.2" << "6.8.2" << false;
        QTest::newRow("the next minor version") << "6.4.2" << "6.5.0" << false;
        QTest::newRow("an earlier minor version") << "6.8.2" << "6.4.2" << false;
        QTest::newRow("another major version") << "6.4.2" << "7.4.2" << false;
        QTest::newRow("no minor version said") << "6.4.2" << "6" << false;
        QTest::newRow("not a version") << "6.4.2" << "" << false;
    }
    void decision()
    {
        QFETCH(QString, built);
        QFETCH(QString, running);
        QFETCH(bool, starts);
        const QString words = QtVersionCheck::refusal(built, running);
        QCOMPARE(words.isEmpty(), starts);
        if (!starts) {
            // Which Qt it was built with, which it has now, and what to do.
            QVERIFY2(words.contains(QStringLiteral("built with Qt ") + built), qPrintable(words));
            QVERIFY2(words.contains(QStringLiteral("now has Qt ") + running), qPrintable(words));
            QVERIFY2(words.contains(QStringLiteral("./build.sh build")), qPrintable(words));
        }
    }

    // The program's start (what main runs once the application object is made) on a Qt of another minor version:
    // refused in a box with those words, before the key handler is in place and before anything else of the start
    // (the company list's database is not made). Then the same start on its own Qt (another patch release of it):
    // no box, the company list's database made, the key handler in place. In this order, in one function: the
    // handler, once in place, stays for the program's life.
    void startChecksTheQtBeforeTheKeyHandler()
    {
        QCOMPARE(QWindowSystemInterfacePrivate::eventHandler, nullptr);   // nothing of this test put it in place
        QTemporaryDir home;
        QVERIFY(home.isValid());
        App::setProgramFolder(home.path());
        const auto leave = qScopeGuard([] {
            QtVersionCheck::setRunningForTests({});
            App::setProgramFolder(QString());
        });
        const QVersionNumber built = QVersionNumber::fromString(QStringLiteral(QT_VERSION_STR));
        Msg::ScriptGuard boxes;

        const QString other = QVersionNumber(built.majorVersion(), built.minorVersion() + 1, 0).toString();
        QtVersionCheck::setRunningForTests(other);
        QVERIFY(!ProgramStart::prepare());
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().icon, Msg::Icon::Critical);
        QCOMPARE(boxes.last().text, QtVersionCheck::refusal(QStringLiteral(QT_VERSION_STR), other));
        QCOMPARE(QWindowSystemInterfacePrivate::eventHandler, nullptr);
        QVERIFY(!QFileInfo::exists(App::companiesDatabaseFile()));

        QtVersionCheck::setRunningForTests(
            QVersionNumber(built.majorVersion(), built.minorVersion(), built.microVersion() + 7).toString());
        QVERIFY(ProgramStart::prepare());
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(QFileInfo::exists(App::companiesDatabaseFile()));
        QVERIFY(QWindowSystemInterfacePrivate::eventHandler != nullptr);
    }
};

QTEST_MAIN(TestQtVersion)
#include "tst_qtversion.moc"
