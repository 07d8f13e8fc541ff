#pragma once
// The one register of the program's working windows. Each window is registered once under its
// window name, with a plain description, whether it is single (one instance, shown again while it
// is open) or new on every opening, and a factory that always makes a new window (its loading runs
// in the factory). The register alone decides whether an opening reuses the open window or makes
// one; a window it makes is handed to the workspace (a child of the main window, or a window of
// its own), which deletes it when it closes. The register follows each single window by a guarded
// pointer: once closed and gone, the next opening makes it anew.
//
//     Workspace::registerWindow({"frmFeesRegister", "The fees register", Workspace::Reuse::Single,
//                                [] { return new frmFeesRegister; }});
//     Workspace::openWindow("frmFeesRegister");
//
// Opening a window on something (a stored record, a kind of the window) is one typed request the
// window receives through RecordWindow, whether the register makes the window now or hands over
// its open single instance:
//     Workspace::openWindow("frmFeesTransactionModify", {RecordRequest::Kind::Receipt, voucherId});
//     Workspace::openWindow("frmCombinedPayment", {RecordRequest::Kind::ReceiptVoucher});
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What a window is asked to show: a kind, and the row it names (0 where the kind names none).
struct RecordRequest {
    enum class Kind {
        Receipt,           // a FeesVoucher row (VoucherID)
        Student,           // a Student row (StudentID)
        PaymentVoucher,    // the payment voucher window: a Voucher row to show, or 0 for a new entry
        ReceiptVoucher,    // the receipt voucher window: likewise
        PaymentRegister,   // the payment register
        ReceiptRegister,   // the receipt register
        Ledger,            // the ledger of a student (StudentID)
        MaterialVoucher,   // a material issue Voucher row (VoucherID)
    };
    Kind kind = Kind::Receipt;
    qint64 id = 0;
    bool operator==(const RecordRequest &) const = default;
};

// Implemented by a window that can be opened on a request. A single window receives every
// request made while it is open, in place of what it showed; whoever asks checks first
// (EntryWindow) whether an entry in progress would be lost, unless the window asks itself.
class RecordWindow {
public:
    virtual ~RecordWindow() = default;
    virtual void openRecord(const RecordRequest &request) = 0;
};

namespace Workspace {

enum class Reuse {
    Single,             // one instance: an open one is shown and activated again
    NewEachTime,        // a new window on every opening
    NewForEachRecord,   // one instance for the commands; each record opens in a new window
};

enum class Frame {
    Child,       // a child window of the main window (Workspace::showChild)
    OwnWindow,   // a top-level window of its own (the company windows, shown before anyone signs in)
};

using WindowFactory = std::function<QWidget *()>;

struct WindowKind {
    QString key;           // the window name
    QString description;   // "The fees register"
    Reuse reuse = Reuse::Single;
    WindowFactory make;    // makes a new window (loaded, not shown) every time it is called
    Frame frame = Frame::Child;
};

// Registers (or registers again) a window under its key.
void registerWindow(WindowKind kind);
// How a part of the program hands its windows over: the program passes &registerWindow.
using Registrar = std::function<void(WindowKind)>;
bool hasWindow(const QString &key);
QStringList windowKeys();
// The registered description, or empty text.
QString windowDescription(const QString &key);
// Forgets every registration (tests). Open windows stay open.
void clearWindows();

// The open instance of a single window, or nullptr.
QWidget *openInstance(const QString &key);

// A window about to be opened: `made` is true when the register has just made it (not shown yet),
// false when it is the open single instance.
struct Prepared {
    QWidget *window = nullptr;
    bool made = false;
    Frame frame = Frame::Child;
};
// The window an opening of `key` shows, not shown yet: the open single instance, or a new window.
// A key that is not registered is refused plainly (the "not part of this version" box) with an
// empty result; a factory that gives nothing (it has said why) gives an empty result too.
Prepared prepareWindow(const QString &key);
// Shows what prepareWindow gave: a window just made is handed to the workspace, an open one is
// brought to the front.
void present(const Prepared &prepared);
// prepareWindow, then present. Returns the window, or nullptr when refused.
QWidget *openWindow(const QString &key);
// Opens `key` on a record: the open single instance (or a new window) receives the request, then
// is shown. nullptr when refused; a window that is no RecordWindow receives nothing.
QWidget *openWindow(const QString &key, const RecordRequest &request);

// Shows `window` again and makes it the active window (of the workspace when it is a child).
void bringForward(QWidget *window);

} // namespace Workspace
