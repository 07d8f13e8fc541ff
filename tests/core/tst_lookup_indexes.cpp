// The lookup indexes of a school's database: a new one has them all; an older one (made before some were
// added) gets them when it is opened for sign-in, after the quick check found it whole and before the check
// after sign-in starts; a school that has them all is not written at its opening; and when another program
// holds the write lock the opening waits for nobody: the indexes are left for a later opening.
#include "AppState.h"
#include "Database.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QTest>

namespace {
QString fileStamp(const QString &file)
{
    const QFileInfo fi(file);
    return QStringLiteral("%1 %2").arg(fi.size()).arg(fi.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}
} // namespace

class TestLookupIndexes : public QObject {
    Q_OBJECT
private slots:
    void aNewSchoolHasEveryLookupIndex();
    void theOpeningForSignInBringsASchoolUpToDate_data();
    void theOpeningForSignInBringsASchoolUpToDate();
};

void TestLookupIndexes::aNewSchoolHasEveryLookupIndex()
{
    TestSupport::ProgramFolder program;
    const QString folder = program.makeCompany();
    Database db(QStringLiteral("test"));
    db.open(App::companyDatabaseFile(folder));
    QCOMPARE(Schema::missingLookupIndexes(db), QStringList());
    // Each with the columns it names, in their order.
    for (const Schema::LookupIndex &x : Schema::lookupIndexes()) {
        QStringList columns;
        for (const Row &r : db.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {QString::fromLatin1(x.name)}))
            columns << r.text(QStringLiteral("name"));
        QCOMPARE(columns.join(QStringLiteral(", ")), QString::fromLatin1(x.columns));
    }
}

void TestLookupIndexes::theOpeningForSignInBringsASchoolUpToDate_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("otherWriting");   // another program holds the write lock meanwhile
    QTest::addColumn<QStringList>("missingAfter");
    const QStringList older{"ix_FeesVoucher_ReceiptNo", "ix_FeesVoucher_Date", "ix_Student_ClassCategory", "ix_FeesVoucher_StudentSums"};
    QTest::newRow("a school up to date") << QStringList{} << false << QStringList{};
    QTest::newRow("an older school") << older << false << QStringList{};
    QTest::newRow("an older school while another program writes") << older << true << older;
    // One made before the student accounts were looked up by index (their windows made them as they opened).
    const QStringList olderAccounts{"ix_Voucher_Kind", "ix_Transaction_KindDate", "ix_Tran_Balance", "ix_Tran_Date", "ix_Student_Balance"};
    QTest::newRow("an older school without the accounts' indexes") << olderAccounts << false << QStringList{};
}

void TestLookupIndexes::theOpeningForSignInBringsASchoolUpToDate()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, otherWriting);
    QFETCH(QStringList, missingAfter);
    TestSupport::ProgramFolder program;
    const QString folder = program.makeCompany();
    const QString file = App::companyDatabaseFile(folder);
    {
        Database older(QStringLiteral("older"));
        older.open(file);
        for (const QString &name : dropped)
            older.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    }
    Database other(QStringLiteral("other"));
    other.open(file);
    if (otherWriting) {
        other.begin();
        other.exec(QStringLiteral("UPDATE Options SET OT6 = OT6"));
    }
    const QString before = fileStamp(file);
    App::CurrentCompanyFolder = folder;
    std::optional<quint32> quickCheckedAt;
    QVERIFY(OpenCheckedCompanyDatabase(&quickCheckedAt));
    if (otherWriting)
        other.rollback();
    QCOMPARE(Schema::missingLookupIndexes(App::CompanyDatabase()), missingAfter);
    // The quick check's mark stands for the file only while nothing was written since.
    const bool written = dropped.size() > missingAfter.size();
    QCOMPARE(quickCheckedAt.has_value(), !written);
    if (!written)
        QCOMPARE(fileStamp(file), before);
    App::CompanyDatabase().close();
}

QTEST_MAIN(TestLookupIndexes)
#include "tst_lookup_indexes.moc"
