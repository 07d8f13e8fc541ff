// The amount texts of every list, total and page: the plain ("1234.50") and grouped ("1,234.50") forms
// of the account reports, the dues lists, the receipt registers and the report pages' number format
// are one writer, so the same amount reads the same everywhere, negatives and the largest amount too.
// Where an amount has more than two decimals, each list keeps its own rounding.
#include "FeeArithmetic.h"
#include "Layout.h"
#include "dues/DuesLists.h"
#include "registers/RegisterList.h"
#include "reports/AccountReports.h"

#include <QTest>

class TestAmountTexts : public QObject {
    Q_OBJECT
private slots:
    void everyWriterAgrees_data();
    void everyWriterAgrees();
    void roundingOfEachList_data();
    void roundingOfEachList();
    void groupThousands_data();
    void groupThousands();
};

void TestAmountTexts::everyWriterAgrees_data()
{
    QTest::addColumn<qint64>("paise");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<QString>("noLeadingZero");
    QTest::newRow("zero") << qint64(0) << "0.00" << "0.00" << ".00";
    QTest::newRow("five paise") << qint64(5) << "0.05" << "0.05" << ".05";
    QTest::newRow("less than a rupee owed") << qint64(-50) << "-0.50" << "-0.50" << "-.50";
    QTest::newRow("one rupee") << qint64(100) << "1.00" << "1.00" << "1.00";
    QTest::newRow("three digits") << qint64(99999) << "999.99" << "999.99" << "999.99";
    QTest::newRow("four digits") << qint64(100000) << "1000.00" << "1,000.00" << "1,000.00";
    QTest::newRow("four digits owed") << qint64(-123450) << "-1234.50" << "-1,234.50" << "-1,234.50";
    QTest::newRow("six digits") << qint64(12345678) << "123456.78" << "123,456.78" << "123,456.78";
    QTest::newRow("seven digits owed") << qint64(-123456789) << "-1234567.89" << "-1,234,567.89" << "-1,234,567.89";
    QTest::newRow("the largest amount") << Money::kMaxPaise << "9999999999999.99" << "9,999,999,999,999.99"
                                        << "9,999,999,999,999.99";
    QTest::newRow("the largest amount owed") << -Money::kMaxPaise << "-9999999999999.99" << "-9,999,999,999,999.99"
                                             << "-9,999,999,999,999.99";
}

void TestAmountTexts::everyWriterAgrees()
{
    QFETCH(qint64, paise);
    QFETCH(QString, plain);
    QFETCH(QString, grouped);
    QFETCH(QString, noLeadingZero);
    const double rupees = Money::rupees(paise);

    QCOMPARE(Money::text(paise), plain);
    QCOMPARE(Money::grouped(paise), grouped);
    QCOMPARE(AccountReports::fixed2(paise), plain);
    QCOMPARE(AccountReports::grouped2(paise), grouped);
    QCOMPARE(AccountReports::groupedNoLeadingZero(paise), noLeadingZero);
    QCOMPARE(Dues::fixed2(rupees), plain);
    QCOMPARE(Dues::grouped2(rupees), grouped);
    QCOMPARE(Registers::amountText(rupees), plain);
    QCOMPARE(Registers::groupedAmountText(rupees), grouped);
    QCOMPARE(Reports::formatNumber(rupees, 2, false), plain);
    QCOMPARE(Reports::formatNumber(rupees, 2, true), grouped);
}

// Amounts between paise: the dues lists and the pages round a half away from zero, the receipt
// registers a half to the even paisa.
void TestAmountTexts::roundingOfEachList_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("halfAway");
    QTest::addColumn<QString>("halfEven");
    QTest::newRow("an eighth") << 0.125 << "0.13" << "0.12";
    QTest::newRow("an eighth owed") << -0.125 << "-0.13" << "-0.12";
    QTest::newRow("half a paisa on thousands") << 1234.565 << "1,234.57" << "1,234.56";
    QTest::newRow("three eighths") << 1000.375 << "1,000.38" << "1,000.38";
    QTest::newRow("a trace owed") << -0.004 << "0.00" << "0.00";
}

void TestAmountTexts::roundingOfEachList()
{
    QFETCH(double, amount);
    QFETCH(QString, halfAway);
    QFETCH(QString, halfEven);
    QCOMPARE(Dues::grouped2(amount), halfAway);
    QCOMPARE(Dues::fixed2(amount), QString(halfAway).remove(QLatin1Char(',')));
    QCOMPARE(Reports::formatNumber(amount, 2, true), halfAway);
    QCOMPARE(Registers::groupedAmountText(amount), halfEven);
    QCOMPARE(Registers::amountText(amount), QString(halfEven).remove(QLatin1Char(',')));
}

// The pages group numbers of any number of decimals.
void TestAmountTexts::groupThousands_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 1234567.0 << 0 << "1,234,567";
    QTest::newRow("three decimals") << -1234567.125 << 3 << "-1,234,567.125";
    QTest::newRow("three digits") << 999.5 << 1 << "999.5";
    QTest::newRow("six digits") << 123456.0 << 0 << "123,456";
}

void TestAmountTexts::groupThousands()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(Reports::formatNumber(value, decimals, true), shown);
    QCOMPARE(Money::groupThousands(Reports::formatNumber(value, decimals, false)), shown);
}

QTEST_MAIN(TestAmountTexts)
#include "tst_amount_texts.moc"
