#pragma once
// The test of one search box on one column, written once for every search and filter of the
// program: its SQL fragment and the value bound to it come from the same object, so a statement
// cannot pair the pattern with another comparison.
//
// What is typed is the beginning of the value, with the look-up's pattern characters: "*" any run of
// characters, "?" one character, "#" one digit, "[abc]" one of a set and "[!abc]" one character not
// in it (ranges "a-c" too); every other character, "%", "_" and "\" among them, matches itself. The
// case of letters is ignored. The typed text is always a bound value, never part of the SQL.
//
//     const SearchClause name(QStringLiteral("FirstName"), typed, SearchClause::NeverMatches);
//     db.query("SELECT StudentID FROM Student WHERE " + name.sql(), {name.value()});
//
// A typed text the look-up cannot take is refused when the clause is made: an unclosed "[" throws
// DbError 93 "Invalid pattern string" with what is wrong; a text whose pattern is longer than the engine takes,
// and a text holding characters that are no text (bytes that were no valid UTF-8), throw SearchRefused with a
// plain message for the clerk.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

// A typed search text refused before any statement runs; what() is the clerk's message.
class SearchRefused : public std::runtime_error {
public:
    explicit SearchRefused(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class SearchClause {
public:
    // How a column without a value (Null) meets the box.
    enum BlankColumn {
        NeverMatches,   // matches no typed text, not even an empty box
        AsEmptyText,    // counts as empty text: an empty box (or "*") matches it
    };

    // `column` is SQL the program writes (a column name, maybe qualified or an expression of columns),
    // never typed text.
    SearchClause(const QString &column, const QString &typed, BlankColumn blank);

    // The condition, with one "?" for value().
    const QString &sql() const { return m_sql; }
    // The value bound to the "?" of sql().
    QVariant value() const { return m_pattern; }
    // Appends sql() to `where` and value() to `params`.
    void addTo(QStringList &where, QVariantList &params) const;
    // The same test on a value the program holds (an amount as a list shows it): true when the
    // engine would find `value` with this clause.
    bool matches(const QVariant &value) const;

    // Throws as the constructor does when `typed` cannot be searched for; returns otherwise.
    static void check(const QString &typed);
    // True when `typed` is a pattern still being written: a "[" that no "]" closes yet. A search
    // box waits for the rest rather than refusing it at the keystroke.
    static bool unfinished(const QString &typed);
    // The refusal of a text too long or too complex for a search; with the name of the box that
    // holds it ("Student Name") when it is known.
    static QString tooLongMessage();
    static QString tooLongMessage(const QString &boxName);
    // The refusal of a text that holds characters no keyboard types: what was left of bytes that were no
    // valid UTF-8 ("\uFFFD") or half of a character. With the box's name when it is known.
    static QString brokenTextMessage(const QString &boxName = QString());
    static bool holdsBrokenText(const QString &typed);
    // Why `typed` cannot be searched for, said of the box `boxName`; empty when it can (an unfinished
    // pattern can: it waits for its "]").
    static QString refusal(const QString &typed, const QString &boxName);
    // The longest pattern the engine takes, in bytes (its own limit, unless a connection lowers it).
    static constexpr int kLongestPattern = 50000;

private:
    QString m_sql;
    QString m_pattern;
    BlankColumn m_blank;
};
