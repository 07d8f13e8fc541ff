// Numbers in texts: the one reader of the number a text begins with (as BASIC's Val), its exact
// paise form, and the one writer of a number's plain form (as BASIC's CStr).
#include "Numbers.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {
const qint64 kNone = std::numeric_limits<qint64>::min();
}

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void paise_data();
    void paise();
    void writing_data();
    void writing();
    void writtenReadsBack_data();
    void writtenReadsBack();
};

void TestNumbers::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("whole") << "1500" << 1500.0;
    QTest::newRow("fraction, text after") << "1234.5xyz" << 1234.5;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("point last") << "5." << 5.0;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    QTest::newRow("comma ends it") << "1,000" << 1.0;
    QTest::newRow("grouped amount stops at the comma") << "1,234.50" << 1.0;
    QTest::newRow("blanks then number, text after") << "  12.5abc" << 12.5;
    QTest::newRow("negative amount") << "-50.00" << -50.0;
    QTest::newRow("label") << "Total:" << 0.0;
    QTest::newRow("date gives its day") << "05-04-2024" << 5.0;
    QTest::newRow("totals label") << "     Totals" << 0.0;
    QTest::newRow("separator line") << "--------------" << 0.0;
    // The cases the old readers disagreed on.
    QTest::newRow("plus sign") << "+5" << 5.0;
    QTest::newRow("minus sign") << "-300" << -300.0;
    QTest::newRow("blank after the sign") << "- 5" << -5.0;
    QTest::newRow("two signs") << "+-5" << 0.0;
    QTest::newRow("leading tab") << "\t5" << 5.0;
    QTest::newRow("leading line feed") << "\n5" << 5.0;
    QTest::newRow("carriage return is no blank") << "\r5" << 0.0;
    QTest::newRow("blanks between digits") << "  12 50" << 1250.0;
    QTest::newRow("exponent") << "1e20" << 1e20;
    QTest::newRow("small exponent") << "1.5E-7" << 1.5e-7;
    QTest::newRow("D exponent") << "2D3" << 2000.0;
    QTest::newRow("exponent without digits") << "12e" << 12.0;
    QTest::newRow("exponent sign without digits") << "12E+" << 12.0;
    QTest::newRow("admission number with letters") << "12E5A" << 1200000.0;
    QTest::newRow("hexadecimal prefix") << "&H1F" << 0.0;
    QTest::newRow("too large") << "1e999" << 0.0;
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << 0.0;
}

void TestNumbers::reading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(Numbers::leadingNumber(text), value);
}

void TestNumbers::paise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("paise");   // kNone: no number
    QTest::newRow("two decimals") << "1500.00" << qint64(150000);
    QTest::newRow("whole") << "1000" << qint64(100000);
    QTest::newRow("one decimal") << "12.5" << qint64(1250);
    QTest::newRow("text after") << "12abc" << qint64(1200);
    QTest::newRow("negative") << "-3.10" << qint64(-310);
    QTest::newRow("point first") << ".50" << qint64(50);
    QTest::newRow("half to even down") << "0.125" << qint64(12);
    QTest::newRow("half to even up") << "0.375" << qint64(38);
    QTest::newRow("above the half") << "0.1251" << qint64(13);
    QTest::newRow("half of a large amount") << "2.135" << qint64(214);
    QTest::newRow("exponent") << "1.5e3" << qint64(150000);
    QTest::newRow("small exponent") << "5e-3" << qint64(0);
    QTest::newRow("small exponent up") << "6e-3" << qint64(1);
    QTest::newRow("negative zero") << "-0.001" << qint64(0);
    QTest::newRow("thirteen digits") << "9999999999999.99" << qint64(999999999999999);
    QTest::newRow("fourteen digits") << "10000000000000" << kNone;
    QTest::newRow("huge exponent") << "1e999" << kNone;
    QTest::newRow("empty") << "" << kNone;
    QTest::newRow("lone point") << "." << kNone;
    QTest::newRow("letters") << "abc" << kNone;
}

void TestNumbers::paise()
{
    QFETCH(QString, text);
    QFETCH(qint64, paise);
    const std::optional<qint64> p = Numbers::leadingPaise(text);
    QCOMPARE(p.has_value(), paise != kNone);
    if (p)
        QCOMPARE(*p, paise);
}

void TestNumbers::writing_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1500.0 << "1500";
    QTest::newRow("fraction") << 1234.5 << "1234.5";
    QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -12.25 << "-12.25";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("leading zero kept") << 0.5 << "0.5";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("large") << 1e20 << "1E+20";
    QTest::newRow("from 1E+15") << 1e15 << "1E+15";
    QTest::newRow("small") << 1e-7 << "1E-07";
    QTest::newRow("still plain") << 0.00012 << "0.00012";
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "";
    QTest::newRow("not a number") << std::nan("") << "";
}

void TestNumbers::writing()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Numbers::plainNumber(value), text);
}

void TestNumbers::writtenReadsBack_data()
{
    QTest::addColumn<double>("value");
    for (double v : {1500.0, -12.25, 0.3, 1e20, 1.5e-7, 123456789012345.0, -9.87654321e-12})
        QTest::newRow(qPrintable(QString::number(v))) << v;
}

void TestNumbers::writtenReadsBack()
{
    QFETCH(double, value);
    QCOMPARE(Numbers::leadingNumber(Numbers::plainNumber(value)), value);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
