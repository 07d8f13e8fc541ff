#pragma once
// New keys and numbers, "the largest stored plus one", worked out in whole 64-bit numbers.
#include <QVariant>
#include <QtGlobal>
#include <initializer_list>
#include <limits>

namespace NextNumber {

// The error number (DbError) of a key or number refused because the one after the largest stored
// does not fit.
inline constexpr qint64 ErrNoNextNumber = 6;

// The whole number after the largest of `largest`, values as a query returns them (Null for none;
// a stored fraction counts as its nearest whole number, a half away from zero): 1 when every one
// is Null. Worked out in 64-bit whole numbers, never through a double; a next number that does not
// fit is refused with DbError ErrNoNextNumber, never wrapped. Database::nextKey takes its keys
// through it.
qint64 after(std::initializer_list<QVariant> largest);

// True when a next number can follow `n` (after() refuses the one number that none follows). A
// typed number that none could follow is refused when it is typed: stored, it would stop every
// later automatic number.
constexpr bool canFollow(qint64 n) { return n < std::numeric_limits<qint64>::max(); }

} // namespace NextNumber
