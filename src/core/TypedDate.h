#pragma once
#include <QDate>
#include <QString>

// A typed date in the form dd-MM-yyyy (also with "/" and one-digit day or month); an invalid
// QDate for anything that is no real date.
QDate parseTypedDate(const QString &text);
// A whole date typed into a date box: as parseTypedDate, or the eight digits ddMMyyyy without
// separators. An invalid QDate for anything else, a part of a date among it.
QDate parseWholeTypedDate(const QString &text);
