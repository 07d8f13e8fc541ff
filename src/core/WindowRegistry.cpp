/*
 * Keeps a table of window kinds by key and opens windows from it. An opening looks up the entry,
 * lets prepare reuse or make the window, and ends in present, which shows a new window or brings
 * forward one already open. Entries hold their single window weakly, so one that has been deleted
 * reads as null and the next opening makes another.
 */
#include "WindowRegistry.h"
#include "Workspace.h"
#include "TypedKeys.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace Workspace {

namespace {
struct Entry {
    WindowKind kind;
    QPointer<QWidget> instance;   // the open single instance
};

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> e;
    return e;
}

// An entry without a make function counts as unknown. The pointer leads into the hash, so don't
// keep it across registerWindow or clearWindows.
Entry *entry(const QString &key)
{
    auto it = entries().find(key);
    return it == entries().end() || !it->kind.make ? nullptr : &*it;
}

QWidget *make(Entry &e)
{
    QWidget *w = e.kind.make();
    if (!w)
        return nullptr;
    // The workspace owns it from here: it goes when it is closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

void refuse(const QString &key)
{
    notThereYet(QStringLiteral("The window %1").arg(key));
}

void hand(QWidget *w, Frame frame)
{
    if (frame == Frame::Child) {
        showChild(w);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

Prepared prepare(Entry &e, bool forRecord)
{
    // A NewForEachRecord kind is shared when opened plainly but made anew for each record. The
    // record windows are not stored in the entry, so a plain opening never lands on one of them.
    const bool single = e.kind.reuse == Reuse::Single || (e.kind.reuse == Reuse::NewForEachRecord && !forRecord);
    if (single && e.instance)
        return {e.instance.data(), false, e.kind.frame};
    QWidget *w = make(e);
    if (w && single)
        e.instance = w;
    return {w, w != nullptr, e.kind.frame};
}
} // namespace

void registerWindow(WindowKind kind)
{
    const QString key = kind.key;
    // Registering a key again replaces its kind but keeps the instance, so a window already open
    // is still found.
    Entry &e = entries()[key];
    e.kind = std::move(kind);
}

bool hasWindow(const QString &key) { return entry(key) != nullptr; }

QStringList windowKeys()
{
    QStringList keys;
    for (auto it = entries().cbegin(); it != entries().cend(); ++it)
        if (it->kind.make)
            keys << it.key();
    // The hash has no order of its own; sorting gives callers a steady list.
    keys.sort();
    return keys;
}

QString windowDescription(const QString &key)
{
    const Entry *e = entry(key);
    return e ? e->kind.description : QString();
}

void clearWindows() { entries().clear(); }

QWidget *openInstance(const QString &key)
{
    const Entry *e = entry(key);
    return e ? e->instance.data() : nullptr;
}

Prepared prepareWindow(const QString &key)
{
    Entry *e = entry(key);
    if (!e) {
        refuse(key);
        return {};
    }
    return prepare(*e, false);
}

void present(const Prepared &p)
{
    if (!p.window)
        return;
    if (!p.made) {
        bringForward(p.window);
        return;
    }
    hand(p.window, p.frame);
}

QWidget *openWindow(const QString &key)
{
    // The keys typed after the one that opens the window go to it, once it has the keyboard.
    TypedKeys::WindowOpening opening;
    const Prepared p = prepareWindow(key);
    // Named before present shows it, as the opening requires; a null window here counts as
    // refused.
    opening.opens(p.window);
    present(p);
    return p.window;
}

QWidget *openWindow(const QString &key, const RecordRequest &request)
{
    TypedKeys::WindowOpening opening;
    Entry *e = entry(key);
    if (!e) {
        refuse(key);
        return nullptr;
    }
    const Prepared p = prepare(*e, true);
    if (!p.window)
        return nullptr;
    // The record is loaded before the window shows, also into a reused single window. A window
    // that is no RecordWindow opens without the request.
    if (auto *r = dynamic_cast<RecordWindow *>(p.window))
        r->openRecord(request);
    opening.opens(p.window);
    present(p);
    return p.window;
}

void bringForward(QWidget *w)
{
    if (!w)
        return;
    if (WindowHost *host = windowHost()) {
        host->bringToFront(w);
        return;
    }
    WindowHost::showInFront(w);
}

} // namespace Workspace
