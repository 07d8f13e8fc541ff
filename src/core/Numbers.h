#pragma once
// Numbers in texts, read and written one way everywhere: the boxes, the lists and the reports read
// "the number a text begins with" and write numbers in their plain form with these functions only.
//
// Reading follows the old BASIC Val that the school office's figures were always read with:
// - Blanks, tabs and line feeds are passed over wherever they stand, also between digits
//   ("  12 50" reads 1250, "\t5" and "\n5" read 5). A carriage return is no blank: "\r5" reads 0.
// - One sign may stand first: "+5" reads 5, "-5" reads -5, "- 5" reads -5; "+-5" and "--5" read 0.
// - Digits with at most one decimal point: ".5" reads 0.5, "5." reads 5, "1.2.3" reads 1.2.
// - An exponent follows the digits as E or D (either case), with an optional sign: "1e20" reads
//   1E+20, "1.5E-7" reads 0.00000015, "2D3" reads 2000. An E without digits after it ends the
//   number before it: "12e" and "12E+" read 12.
// - Reading stops at the first character that cannot continue the number: "1,000" reads 1,
//   "05-04-2024" reads 5, "12abc" reads 12. A text without a digit reads 0 ("", ".", "abc", "-").
// - Only ASCII digits count; the point is always "." whatever the locale.
// - The "&H" and "&O" prefixes of hexadecimal and octal numbers are not read: such a text reads 0.
// - A number too large for a double ("1e999") reads 0 instead of stopping with an overflow.
//
// Writing follows BASIC's CStr of a number: at most 15 significant digits, no grouping, no trailing
// zeros or point, a "0" before the point of a fraction ("0.5"), "-" for negatives and no blank for
// positives. From 1E+15 up and below 0.0001 the number is written with an exponent of at least two
// digits: 1E+20 writes "1E+20", 1E-7 writes "1E-07", 0.00012 writes "0.00012". 0 and -0 write "0";
// a number that is not finite writes an empty text. Every text written reads back to its number.
#include <QString>
#include <optional>

namespace Numbers {

// The number `text` begins with, as above; 0 when it begins with none.
double leadingNumber(const QString &text);

// The same number in paise, worked out on the decimal digits themselves (no binary fractions): digits
// beyond the second decimal are rounded a half to the even paisa ("0.125" gives 12, "0.375" 38,
// "0.1251" 13). Nothing when the text begins with no number or the amount has more than 13 digits
// before the point.
std::optional<qint64> leadingPaise(const QString &text);

// A number in its plain form, as above.
QString plainNumber(double v);

// A whole number typed into a box (a receipt or voucher number), read exactly on its decimal digits,
// never through a binary fraction. The whole text must be the number, blanks allowed only around it:
// one sign may stand first, a point may stand among the digits, an exponent (E or e, an optional
// sign and digits) may follow them. It is a whole number when every digit after the point (once
// moved by the exponent) is 0: "+12", "12.", "12.000", "1.5e1" and "1e3" read 12, 12, 12, 15 and
// 1000; leading zeros count for nothing ("007" reads 7). Anything else is no whole number: a
// fraction ("12.5", "1e-3"), grouping ("1,000"), blanks between the digits, letters, "nan",
// "0x10", digits other than ASCII ones. A whole number below 0 is told apart (nothing typed below
// 0 can be stored), as is one above the largest 64-bit number ("1e300").
struct TypedWhole {
    enum class Kind {
        Empty,      // nothing but blanks
        Whole,      // `value` holds it, 0 up to the largest 64-bit number
        TooLarge,   // a whole number above the largest 64-bit number
        Negative,   // a whole number below 0
        NotWhole,   // anything else
    };
    Kind kind = Kind::Empty;
    qint64 value = 0;
    bool isWhole() const { return kind == Kind::Whole; }
};
TypedWhole typedWhole(const QString &text);
// A typed number as a slip or bill shows it: a whole number in its plain digits ("+12", "012" and
// "12.000" show "12"), any other text as it stands.
QString typedWholeText(const QString &text);
// A typed text as a message quotes it: trimmed, whole up to 40 characters; a longer one by its first
// 24 and last 8 characters around "...", and how many characters it has ("1234567890…(10000 characters)").
QString quoted(const QString &text);

} // namespace Numbers
