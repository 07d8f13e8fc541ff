#pragma once
// An amount written out in upper-case English words in the Indian grouping (crore, lakh,
// thousand, hundred), ending in "ONLY", for the amount line of receipt slips and bills.
//
//   "1550"      -> "ONE THOUSAND FIVE HUNDRED FIFTY ONLY"
//   "1250.00"   -> "ONE THOUSAND TWO HUNDRED AND FIFTY ONLY"
//   "1250.75"   -> "ONE THOUSAND TWO HUNDRED FIFTY AND PAISE SEVENTY FIVE ONLY"
//   "0.75"      -> "PAISE: SEVENTY FIVE ONLY"
//   "0", "0.00" -> ""              (the empty text)
//   ""          -> QString()       (no text at all: a null QString)
//
// The text is what callers make of an amount (the shortest decimal text of the number), so
// "1550.5" means 1550 rupees 50 paise. More than two decimals are rounded to paise (a half away
// from zero); a negative amount reads as its absolute value; more than nine digits read with
// the leading digits as crores ("ONE HUNDRED TWENTY THREE CRORE ..."). Text that is no number
// gives the empty text: the function never fails.
#include <QString>

// The caller's variable holding exactly "." becomes "0.00" (and the result is the empty text);
// any other text is left as it was.
QString AmountInWords(QString &amountText);
// The same for a text the caller does not keep.
QString AmountInWords(const QString &amountText);
