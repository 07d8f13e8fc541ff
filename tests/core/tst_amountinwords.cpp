// Amounts in words on receipt slips and bills.
#include "AmountInWords.h"

#include <QTest>

class TestAmountInWords : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void emptyAndPoint();
    void hugeTextNeverFails();
    void nonNumericNeverFails_data();
    void nonNumericNeverFails();
};

void TestAmountInWords::words_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *amount, const char *expected) { QTest::newRow(amount) << QString::fromLatin1(amount) << QString::fromLatin1(expected); };
    // Whole amounts in the form callers pass them, units to the ninth digit.
    row("0", "");
    row("5", "FIVE ONLY");
    row("10", "TEN ONLY");
    row("11", "ELEVEN ONLY");
    row("19", "NINETEEN ONLY");
    row("40", "FORTY ONLY");
    row("100", "ONE HUNDRED ONLY");
    row("1500", "ONE THOUSAND FIVE HUNDRED ONLY");
    row("1550", "ONE THOUSAND FIVE HUNDRED FIFTY ONLY");
    row("1111", "ONE THOUSAND ONE HUNDRED ELEVEN ONLY");
    row("110000", "ONE LAKH TEN THOUSAND ONLY");
    row("10000000", "ONE CRORE ONLY");
    row("12345678", "ONE CRORE TWENTY THREE LAKH FORTY FIVE THOUSAND SIX HUNDRED SEVENTY EIGHT ONLY");
    row("999999999", "NINETY NINE CRORE NINETY NINE LAKH NINETY NINE THOUSAND NINE HUNDRED NINETY NINE ONLY");
    // "AND" only where the text writes nil paise and something stands before the last two digits.
    row("1250.00", "ONE THOUSAND TWO HUNDRED AND FIFTY ONLY");
    row("105.00", "ONE HUNDRED AND FIVE ONLY");
    row("1250.0", "ONE THOUSAND TWO HUNDRED AND FIFTY ONLY");
    row("100.00", "ONE HUNDRED ONLY");
    row("5.00", "FIVE ONLY");
    // Paise alone, and paise after rupees.
    row("0.01", "PAISE: ONE ONLY");
    row("0.05", "PAISE: FIVE ONLY");
    row("0.75", "PAISE: SEVENTY FIVE ONLY");
    row("1250.75", "ONE THOUSAND TWO HUNDRED FIFTY AND PAISE SEVENTY FIVE ONLY");
    row("20000000.10", "TWO CRORE AND PAISE TEN ONLY");
    row("181.63", "ONE HUNDRED EIGHTY ONE AND PAISE SIXTY THREE ONLY");
    // One decimal as callers write 1550.50; more than two decimals round to paise.
    row("1550.5", "ONE THOUSAND FIVE HUNDRED FIFTY AND PAISE FIFTY ONLY");
    row("0.5", "PAISE: FIFTY ONLY");
    row(".5", "PAISE: FIFTY ONLY");
    row("1550.255", "ONE THOUSAND FIVE HUNDRED FIFTY AND PAISE TWENTY SIX ONLY");
    row("0.999", "ONE ONLY");
    row("0.004", "");
    // Negative amounts read as their absolute value.
    row("-1550", "ONE THOUSAND FIVE HUNDRED FIFTY ONLY");
    row("-0.75", "PAISE: SEVENTY FIVE ONLY");
    // More than nine digits: the leading digits count crores.
    row("1000000000", "ONE HUNDRED CRORE ONLY");
    row("1234567890", "ONE HUNDRED TWENTY THREE CRORE FORTY FIVE LAKH SIXTY SEVEN THOUSAND EIGHT HUNDRED NINETY ONLY");
    row("100000000000000", "ONE CRORE CRORE ONLY");
    row("123456789012345678", "ONE THOUSAND TWO HUNDRED THIRTY FOUR CRORE FIFTY SIX LAKH SEVENTY EIGHT THOUSAND NINE HUNDRED "
                              "ONE CRORE TWENTY THREE LAKH FORTY FIVE THOUSAND SIX HUNDRED SEVENTY EIGHT ONLY");
    row("100000010000005.00", "ONE CRORE ONE CRORE AND FIVE ONLY");
    // Other number forms.
    row(" 1550 ", "ONE THOUSAND FIVE HUNDRED FIFTY ONLY");
    row("1e3", "ONE THOUSAND ONLY");
}

void TestAmountInWords::words()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QString variable = amount;
    const QString result = AmountInWords(variable);
    QCOMPARE(result, expected);
    QVERIFY(!result.isNull());
    QCOMPARE(variable, amount);   // the caller's text is left as it was
    QCOMPARE(AmountInWords(static_cast<const QString &>(amount)), expected);
}

void TestAmountInWords::emptyAndPoint()
{
    QString empty;
    QVERIFY(AmountInWords(empty).isNull());
    QVERIFY(empty.isEmpty());

    QString point = QStringLiteral(".");
    const QString r = AmountInWords(point);
    QCOMPARE(point, QStringLiteral("0.00"));
    QVERIFY(!r.isNull());
    QVERIFY(r.isEmpty());
}

void TestAmountInWords::hugeTextNeverFails()
{
    // A text of a million digits still reads, group by group.
    const QString huge = QStringLiteral("1") + QString(999999, QLatin1Char('0'));
    const QString r = AmountInWords(huge);
    QVERIFY(r.startsWith(QStringLiteral("ONE ")));
    QVERIFY(r.endsWith(QStringLiteral("CRORE ONLY")));
}

void TestAmountInWords::nonNumericNeverFails_data()
{
    QTest::addColumn<QString>("amount");
    for (const char *s : {"abc", "12abc", "-", "+", "1.2.3", "..", "1,550", "nan", "inf"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void TestAmountInWords::nonNumericNeverFails()
{
    QFETCH(QString, amount);
    const QString r = AmountInWords(amount);
    QVERIFY(!r.isNull());
    QCOMPARE(r, QString());
}

QTEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
