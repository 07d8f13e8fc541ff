// The small-school builder of the tests writes a call of several rows whole or not at all, so a
// fixture that fails half-way leaves no rows its test could take for a school.
#include "SchoolBuilder.h"

#include <QTest>
#include <functional>
#include <stdexcept>

using Write = std::function<void(SchoolBuilder &)>;
Q_DECLARE_METATYPE(Write)

class TestSchoolBuilder : public QObject {
    Q_OBJECT
private slots:
    void refusedCallWritesNothing_data();
    void refusedCallWritesNothing();
    void joinsTheCallersTransaction();
};

void TestSchoolBuilder::refusedCallWritesNothing_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<QStringList>("tables");   // where nothing may be left
    QTest::newRow("receipt whose second line names no column of its table")
        << Write([](SchoolBuilder &b) {
               b.receipt(Record().set("VoucherID", 1).set("ReceiptNo", 1),
                         {Record().set("FeesID", 1).set("FeesValue", 500), Record().set("FeesID", 2).set("NoSuchColumn", 1)});
           })
        << QStringList{"FeesVoucher", "FeesTransaction"};
    QTest::newRow("rows, the second short of a value")
        << Write([](SchoolBuilder &b) { b.students({"StudentID", "RegnNo"}, {{1, "A-1"}, {2}}); }) << QStringList{"Student"};
    QTest::newRow("rows, the second with a value too many")
        << Write([](SchoolBuilder &b) { b.feePlans({"FeesPlanID", "FeesID"}, {{1, 1}, {2, 1, 500}}); }) << QStringList{"FeesPlan"};
}

void TestSchoolBuilder::refusedCallWritesNothing()
{
    QFETCH(Write, write);
    QFETCH(QStringList, tables);
    OpenSchool s;
    SchoolBuilder b = s.build();
    bool refused = false;
    try {
        write(b);
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(!s.db().inTransaction());
    for (const QString &table : tables)
        QVERIFY2(s.count(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) == 0, qPrintable(table));
}

// A fixture that writes its school in a transaction of its own gets the builder's rows in it.
void TestSchoolBuilder::joinsTheCallersTransaction()
{
    OpenSchool s;
    {
        Transaction tx(s.db());
        s.build().classes({{1, "I"}, {2, "II"}}).concessions({"FeesConcessionID", "StudentID"}, {{1, 1}, {2, 1}});
        s.build().receipt(Record().set("VoucherID", 1), {Record().set("FeesValue", 500)});
        QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM FeesConcession")), 2);
        QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = 1")), 1);
    }   // not committed
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM Class")), 0);
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM FeesConcession")), 0);
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
    // Outside one, each call commits its own rows.
    s.build().classes({{1, "I"}, {2, "II"}});
    QVERIFY(!s.db().inTransaction());
    QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM Class")), 2);
}

QTEST_GUILESS_MAIN(TestSchoolBuilder)
#include "tst_schoolbuilder.moc"
