// Numbers in texts: the one reader of the number a text begins with (as BASIC's Val), its exact
// paise form, and the one writer of a number's plain form (as BASIC's CStr).
#include "Numbers.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {
// Marks rows where no amount is expected. It is the smallest qint64, a value that no row expects
// as a real amount. paise() turns it into "has no value", so an amount equal to it could not be
// tested here.
const qint64 kNone = std::numeric_limits<qint64>::min();
}

// Qt Test runs a slot once for each row that the slot of the same name with _data has filled. The
// two names must stay paired, and the column names and types must match the QFETCH lines, or the
// run fails.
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
    void typedWhole_data();
    void typedWhole();
};

// The rows fix where reading stops: blanks, one sign, digits with one point and an exponent are
// taken, and the first character that cannot continue the number ends it. Text without a number
// gives 0, so the result alone does not tell "no number" from a zero.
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
    // The hyphen after 05 cannot continue a number, so reading ends there with 5 and the month and
    // year are ignored.
    QTest::newRow("date gives its day") << "05-04-2024" << 5.0;
    QTest::newRow("totals label") << "     Totals" << 0.0;
    // The first hyphen can be a sign, but another hyphen follows instead of a digit, so no number
    // was begun and the result is 0.
    QTest::newRow("separator line") << "--------------" << 0.0;
    // The cases the old readers disagreed on.
    QTest::newRow("plus sign") << "+5" << 5.0;
    QTest::newRow("minus sign") << "-300" << -300.0;
    // Blanks are also passed over between the sign and the digits, and the sign still counts.
    QTest::newRow("blank after the sign") << "- 5" << -5.0;
    QTest::newRow("two signs") << "+-5" << 0.0;
    QTest::newRow("leading tab") << "\t5" << 5.0;
    QTest::newRow("leading line feed") << "\n5" << 5.0;
    // Unlike tab and line feed, a carriage return ends the reading before any digit is met, hence
    // 0 and not 5.
    QTest::newRow("carriage return is no blank") << "\r5" << 0.0;
    // Blanks inside the number are passed over, so 12 and 50 join to 1250. typedWhole refuses such
    // a text as NotWhole.
    QTest::newRow("blanks between digits") << "  12 50" << 1250.0;
    QTest::newRow("exponent") << "1e20" << 1e20;
    QTest::newRow("small exponent") << "1.5E-7" << 1.5e-7;
    // D is taken as an exponent letter like E: 2 times 10 to the 3rd is 2000.
    QTest::newRow("D exponent") << "2D3" << 2000.0;
    // An exponent letter without digits is dropped and the number before it stands. The next row
    // shows the same for a letter with a sign.
    QTest::newRow("exponent without digits") << "12e" << 12.0;
    QTest::newRow("exponent sign without digits") << "12E+" << 12.0;
    // E5 is read as an exponent although the text is an admission number: 12 times 10 to the 5th
    // is 1200000, and the A ends it.
    QTest::newRow("admission number with letters") << "12E5A" << 1200000.0;
    QTest::newRow("hexadecimal prefix") << "&H1F" << 0.0;
    // A number beyond the range of a double gives 0, not infinity.
    QTest::newRow("too large") << "1e999" << 0.0;
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << 0.0;
}

void TestNumbers::reading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE compares doubles with a small relative tolerance, so a difference in the last bits
    // passes. Where 0 is expected the tolerance shrinks to nothing.
    QCOMPARE(Numbers::leadingNumber(text), value);
}

// Paise are the number times 100, rounded to a whole with halves going to the even neighbour. Text
// without a number and amounts that are too large give no value instead of 0.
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
    // 0.125 is 12.5 paise, exactly between 12 and 13, and 12 is even. In the next row 37.5 goes up
    // to 38 for the same reason.
    QTest::newRow("half to even down") << "0.125" << qint64(12);
    QTest::newRow("half to even up") << "0.375" << qint64(38);
    QTest::newRow("above the half") << "0.1251" << qint64(13);
    // This is exactly 213.5 paise, so the even 214 is right. 2.135 has no exact double, so the
    // half can be relied on only when it is worked out from the digits of the text.
    QTest::newRow("half of a large amount") << "2.135" << qint64(214);
    QTest::newRow("exponent") << "1.5e3" << qint64(150000);
    // Half a paisa goes to the even 0, while 6e-3 in the next row is 0.6 paise and goes up to 1.
    QTest::newRow("small exponent") << "5e-3" << qint64(0);
    QTest::newRow("small exponent up") << "6e-3" << qint64(1);
    QTest::newRow("negative zero") << "-0.001" << qint64(0);
    QTest::newRow("thirteen digits") << "9999999999999.99" << qint64(999999999999999);
    // The limit is thirteen digits before the point. This amount would be 10 to the 15th paise,
    // which a qint64 could hold, but it is refused all the same.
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
    // A failed QCOMPARE leaves the function, so past this line p holds a value exactly when the
    // row expects an amount.
    QCOMPARE(p.has_value(), paise != kNone);
    if (p)
        QCOMPARE(*p, paise);
}

// Numbers are written with up to fifteen significant digits, and in exponent form when they are
// too large or too small for the plain one.
void TestNumbers::writing_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1500.0 << "1500";
    QTest::newRow("fraction") << 1234.5 << "1234.5";
    // The sum as a double is about 0.30000000000000004. Rounding to fifteen digits removes the
    // tail.
    QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -12.25 << "-12.25";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("leading zero kept") << 0.5 << "0.5";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("large") << 1e20 << "1E+20";
    // 1e15 would need sixteen digits, so it changes to exponent form, while the fifteen digits two
    // rows above stay plain. The exponent carries a sign and at least two digits, as in 1E-07.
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
    // None of these values needs more than fifteen significant digits, so writing loses nothing.
    // The very large and very small ones are written with an exponent, which the reader must
    // understand.
    for (double v : {1500.0, -12.25, 0.3, 1e20, 1.5e-7, 123456789012345.0, -9.87654321e-12})
        QTest::newRow(qPrintable(QString::number(v))) << v;
}

void TestNumbers::writtenReadsBack()
{
    QFETCH(double, value);
    QCOMPARE(Numbers::leadingNumber(Numbers::plainNumber(value)), value);
}

// Here the text as a whole must be the number, with blanks allowed only around it, whereas
// leadingNumber takes what it can and ignores the rest. The value is 0 for every kind but Whole.
void TestNumbers::typedWhole_data()
{
    using Kind = Numbers::TypedWhole::Kind;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("value");
    QTest::newRow("empty") << "" << Kind::Empty << qint64(0);
    QTest::newRow("blanks") << "  \t" << Kind::Empty << qint64(0);
    QTest::newRow("digits") << "1250" << Kind::Whole << qint64(1250);
    QTest::newRow("blanks around") << "  42 " << Kind::Whole << qint64(42);
    QTest::newRow("zero") << "0" << Kind::Whole << qint64(0);
    QTest::newRow("leading zeros") << "007" << Kind::Whole << qint64(7);
    QTest::newRow("many leading zeros, largest") << "0009223372036854775807" << Kind::Whole << qint64(9223372036854775807);
    // Past the 53 bits a double holds exactly: each number is its own.
    QTest::newRow("2^53 + 1") << "9007199254740993" << Kind::Whole << qint64(9007199254740993);
    QTest::newRow("2^53 + 1, plus sign") << "+9007199254740995" << Kind::Whole << qint64(9007199254740995);
    // Going through a double would turn this into 9007199254740992. The next row would be rounded
    // upwards, to 9007199254741000, so the pair catches a loss in both directions.
    QTest::newRow("2^53 + 1, point zero") << "9007199254740993.0" << Kind::Whole << qint64(9007199254740993);
    QTest::newRow("2^53 + 7, point zero") << "9007199254740999.0" << Kind::Whole << qint64(9007199254740999);
    QTest::newRow("plus sign") << "+12" << Kind::Whole << qint64(12);
    QTest::newRow("point zero") << "12.0" << Kind::Whole << qint64(12);
    QTest::newRow("point zeros") << "12.000" << Kind::Whole << qint64(12);
    QTest::newRow("point last") << "12." << Kind::Whole << qint64(12);
    QTest::newRow("largest 64-bit") << "9223372036854775807" << Kind::Whole << qint64(9223372036854775807);
    QTest::newRow("largest 64-bit, point zero") << "9223372036854775807.00" << Kind::Whole << qint64(9223372036854775807);
    QTest::newRow("one past the largest") << "9223372036854775808" << Kind::TooLarge << qint64(0);
    QTest::newRow("one past the largest, point zero") << "9223372036854775808.0" << Kind::TooLarge << qint64(0);
    QTest::newRow("twenty-five digits") << "1234567890123456789012345" << Kind::TooLarge << qint64(0);
    QTest::newRow("negative") << "-5" << Kind::Negative << qint64(0);
    QTest::newRow("smallest 64-bit") << "-9223372036854775808" << Kind::Negative << qint64(0);
    // A minus sign makes a number Negative only when the number is not zero.
    QTest::newRow("negative zero") << "-0" << Kind::Whole << qint64(0);
    QTest::newRow("fraction") << "12.5" << Kind::NotWhole << qint64(0);
    QTest::newRow("fraction past the zeros") << "12.0001" << Kind::NotWhole << qint64(0);
    QTest::newRow("point first") << ".5" << Kind::NotWhole << qint64(0);
    QTest::newRow("lone point") << "." << Kind::NotWhole << qint64(0);
    QTest::newRow("lone sign") << "+" << Kind::NotWhole << qint64(0);
    QTest::newRow("two signs") << "+-5" << Kind::NotWhole << qint64(0);
    QTest::newRow("exponent") << "1e3" << Kind::Whole << qint64(1000);
    QTest::newRow("exponent over a fraction") << "1.5E1" << Kind::Whole << qint64(15);
    // The exponent moves the point two places, giving 9223372036854775807 exactly. The next row
    // comes out one higher and is TooLarge.
    QTest::newRow("exponent to the largest 64-bit") << "92233720368547758.07e+2" << Kind::Whole << qint64(9223372036854775807);
    QTest::newRow("exponent one past the largest") << "9223372036854775.808e3" << Kind::TooLarge << qint64(0);
    // Zero stays zero whatever the exponent, so the size of the exponent alone must not lead to
    // TooLarge.
    QTest::newRow("exponent of zeros") << "0.0e999" << Kind::Whole << qint64(0);
    QTest::newRow("negative exponent to a fraction") << "1e-3" << Kind::NotWhole << qint64(0);
    QTest::newRow("negative exponent to a whole number") << "1200e-2" << Kind::Whole << qint64(12);
    QTest::newRow("exponent beyond a double") << "1e400" << Kind::TooLarge << qint64(0);
    QTest::newRow("exponent of a large number") << "1e300" << Kind::TooLarge << qint64(0);
    // The sign is decided before the size: this is Negative, although 1e400 is TooLarge.
    QTest::newRow("negative beyond a double") << "-1e400" << Kind::Negative << qint64(0);
    // leadingNumber reads 12 from this text; here the unfinished exponent spoils the whole entry.
    QTest::newRow("exponent without digits") << "12e" << Kind::NotWhole << qint64(0);
    QTest::newRow("exponent sign without digits") << "12e+" << Kind::NotWhole << qint64(0);
    QTest::newRow("D exponent") << "2D3" << Kind::NotWhole << qint64(0);
    QTest::newRow("nan") << "nan" << Kind::NotWhole << qint64(0);
    QTest::newRow("inf") << "inf" << Kind::NotWhole << qint64(0);
    QTest::newRow("hexadecimal") << "0x10" << Kind::NotWhole << qint64(0);
    QTest::newRow("BASIC hexadecimal") << "&H10" << Kind::NotWhole << qint64(0);
    QTest::newRow("grouped") << "1,000" << Kind::NotWhole << qint64(0);
    QTest::newRow("blank between digits") << "12 50" << Kind::NotWhole << qint64(0);
    QTest::newRow("letters after") << "12abc" << Kind::NotWhole << qint64(0);
    QTest::newRow("letters") << "abc" << Kind::NotWhole << qint64(0);
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << Kind::NotWhole << qint64(0);
}

void TestNumbers::typedWhole()
{
    QFETCH(QString, text);
    QFETCH(Numbers::TypedWhole::Kind, kind);
    QFETCH(qint64, value);
    const Numbers::TypedWhole w = Numbers::typedWhole(text);
    QCOMPARE(int(w.kind), int(kind));
    QCOMPARE(w.value, value);
}

// These tests need no window, so a main without the GUI application is enough.
QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
