#pragma once
#include <QDate>
#include <QString>

// A typed date in the form dd-MM-yyyy (also with "/" and one-digit day or month); an invalid
// QDate for anything that is no real date.
QDate parseTypedDate(const QString &text);
