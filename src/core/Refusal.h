#pragma once
// Why a rule will not store or do what it was asked, in one shape for every subsystem: the message
// the clerk reads, which title its box takes, and the field to go back to as a neutral key (the
// column or value it concerns: "RegnNo", "ReceiptAmt"). Each window maps the key to its own
// control. Rules return a Refusal where the window asks first, or throw Refused.
#include <QString>
#include <stdexcept>

struct Refusal {
    enum class Title {
        Window,    // the asking window's own caption
        Program,   // no title of its own: the program's title
        Own,       // a title of its own: `ownTitle`
    };
    QString message;
    QString field;   // empty: no field to go back to
    Title title = Title::Window;
    QString ownTitle;
};

class Refused : public std::runtime_error {
public:
    explicit Refused(Refusal r) : std::runtime_error(r.message.toStdString()), m_refusal(std::move(r)) {}
    explicit Refused(const QString &message, const QString &field = QString()) : Refused(Refusal{message, field}) {}
    const Refusal &refusal() const { return m_refusal; }
    const QString &message() const { return m_refusal.message; }
    const QString &field() const { return m_refusal.field; }

private:
    Refusal m_refusal;
};
