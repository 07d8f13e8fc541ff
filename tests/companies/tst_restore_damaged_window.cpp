// The restore window and a damaged backup, offscreen: the refusal is told in one plain box titled
// "Restore" that names the backup file and says the school was left as it was (no error number, no
// vendor sentence); the window stays usable and the school's file is the same to the byte.
#include "BackupRestore.h"
#include "CompanyFiles.h"
#include "CompanyFixture.h"
#include "CompanyWindowsRegistration.h"
#include "Messages.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "frmBackup.h"
#include "frmSelectCompany.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

using namespace CompanyFixture;

class tst_restore_damaged_window : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void damagedBackupIsToldPlainly_data();
    void damagedBackupIsToldPlainly();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    bool m_ended = false;
};

void tst_restore_damaged_window::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    App::SetProgramColours();
    makeTemplate();
    Workspace::clearWindows();
    registerCompanyWindows();
    m_ended = false;
    Workspace::setEndProgram([this] { m_ended = true; });
}

void tst_restore_damaged_window::cleanup()
{
    WindowDriver::closeEveryWindow();
    m_pf.reset();
}

void tst_restore_damaged_window::damagedBackupIsToldPlainly_data()
{
    QTest::addColumn<qint64>("offset");   // of the changed byte, from the file's end when negative
    QTest::newRow("in the data") << qint64(2000);
    QTest::newRow("in the digest") << qint64(-40);
}

void tst_restore_damaged_window::damagedBackupIsToldPlainly()
{
    QFETCH(qint64, offset);
    Msg::ScriptGuard guard;
    const QString folder = m_pf->makeCompany(QStringLiteral("Data/Data 1"), QStringLiteral("Hill Side"));
    QTemporaryDir backups;
    const QString file = Companies::backupFileName(backups.path(), QStringLiteral("0"), QStringLiteral("Hill Side"));
    {
        clsHuffman h;
        Companies::backupCompany(folder, file, h);
    }
    QByteArray bytes;
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        bytes = f.readAll();
        const qint64 at = offset < 0 ? bytes.size() + offset : offset;
        bytes[at] = char(bytes[at] ^ 0x08);
        QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
    }
    const QByteArray live = hashOf(App::companyDatabaseFile(folder));

    Workspace::openWindow(QStringLiteral("frmRestore"));
    auto *w = static_cast<frmRestore *>(Workspace::openInstance(QStringLiteral("frmRestore")));
    QVERIFY(w);
    WindowDriver::press(w, "cmdSelectCompany");
    frmSelectCompany *picker = CompanyPicker::openPicker();
    QVERIFY(picker);
    auto *lv = picker->findChild<QTreeWidget *>(QStringLiteral("lv1"));
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (QDir::cleanPath(QDir::fromNativeSeparators(lv->topLevelItem(i)->text(2))) == QDir::cleanPath(folder))
            lv->setCurrentItem(lv->topLevelItem(i));
    QVERIFY(lv->currentItem());
    lv->setFocus();
    QTest::keyClick(lv, Qt::Key_Return);
    w->showFolder(backups.path());
    w->File1_Click(QFileInfo(file).fileName());
    guard.clear();
    WindowDriver::press(w, "cmdRestore");

    QCOMPARE(guard.shown().size(), 1);
    const Msg::Box box = guard.last();
    QVERIFY2(box.text.startsWith(QStringLiteral("The backup file \"%1\" is damaged").arg(QDir::toNativeSeparators(file))),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QLatin1String("the school was left as it was")), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QLatin1String("Error No.")), qPrintable(box.text));
    QCOMPARE(box.title, QStringLiteral("Restore"));
    QCOMPARE(box.icon, Msg::Icon::Warning);
    QVERIFY(!m_ended);
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("cmdRestore"))->isEnabled());
    QVERIFY(!w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->isVisible());
    QCOMPARE(hashOf(App::companyDatabaseFile(folder)), live);
    QCOMPARE(listing(folder), QStringList{QStringLiteral("Corebook12.mdb")});
}

QTEST_MAIN(tst_restore_damaged_window)
#include "tst_restore_damaged_window.moc"
