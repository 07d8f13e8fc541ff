/*
 * Lists the schools found below a data folder, one per row, and turns the keys of the list and the
 * path box into actions on them. Every listing goes through listFolder(), which resolves the text,
 * walks the folder, waits for the schools found busy and fills the list. The rows are the only
 * store of what was found: selected() builds an entry back from the row's texts, so showRow() and
 * selected() must agree on the columns. Waiting and refreshing run as a LongTask, which is not
 * begun while another is running.
 */
#include "CompanyListView.h"
#include "AppState.h"
#include "Compaction.h"
#include "InputHelpers.h"
#include "LongTask.h"
#include "SystemColors.h"
#include "Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

namespace {
const QString kLockedStyle = QStringLiteral("QLineEdit { background-color: #E0E0E0; color: #800000; }");
}

// The view is made a child of `window` itself, which is how readSchoolAgain() finds it again.
// Column 2 carries the folder, so selectionMoved can be sent from the row alone.
CompanyListView::CompanyListView(QWidget *window, QLineEdit *pathBox, QTreeWidget *list, Options options)
    : QObject(window), m_window(window), m_path(pathBox), m_list(list), m_options(options)
{
    // QLineEdit cuts texts set by the program to this length as well, so chooseFolder() and
    // listStoredFolder() list from their own string and not from the box.
    m_path->setMaxLength(50);
    lockPathBox();
    m_path->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformRowHeights(true);
    StripeListView(m_list);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { pickSelected(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *cur) { emit selectionMoved(cur ? cur->text(2) : QString()); });
}

// Returns a reference to one function object shared by all views, so assigning to it replaces the
// chooser for each of them.
std::function<QString(QWidget *)> &CompanyListView::folderChooser()
{
    static std::function<QString(QWidget *)> chooser = [](QWidget *owner) {
        int flags = 0;
        return BrowseForFolder(owner, QStringLiteral("Please select a folder"), flags);
    };
    return chooser;
}

// A read-only box still takes focus and keys, so F2, F3 and Enter keep working through the event
// filter while it is locked.
void CompanyListView::lockPathBox()
{
    m_path->setReadOnly(true);
    m_path->setStyleSheet(kLockedStyle);
}

void CompanyListView::unlockPathBox()
{
    m_path->setReadOnly(false);
    const QColor tip = SystemColors::system(SystemColors::InfoBackground);
    m_path->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: #800000; }").arg(tip.name()));
}

int CompanyListView::rowCount() const { return m_list->topLevelItemCount(); }

CompanyEntry CompanyListView::selected() const
{
    CompanyEntry e;
    QTreeWidgetItem *it = m_list->currentItem();
    // With no current row the first one stands in, so the actions on the selection have a row
    // whenever the list has one.
    if (!it && rowCount() > 0)
        it = m_list->topLevelItem(0);
    if (!it)
        return e;
    // The reason comes from the item's data and not from column 0, whose text for an unread school
    // is the folder's name with the reason added; the name is therefore left empty for such a row.
    e.unread = it->data(0, Qt::UserRole).toString();
    if (e.isRead())
        e.name = it->text(0);
    e.file = it->text(1);
    e.folder = it->text(2);
    // A text not in this form, an empty one included, gives an invalid date; "01-04-2024" is read
    // as 1 April 2024.
    e.sessionStart = QDate::fromString(it->text(3), QStringLiteral("dd-MM-yyyy"));
    return e;
}

// The folder is compared as text with the clean absolute path that the walk stored: "/data/North/"
// does not find the row of "/data/North".
bool CompanyListView::select(const QString &folder)
{
    for (int i = 0; i < rowCount(); ++i)
        if (QTreeWidgetItem *it = m_list->topLevelItem(i); it->text(2) == folder) {
            m_list->setCurrentItem(it);
            return true;
        }
    return false;
}

namespace {
// What a row shows of `e`: a school that could not be read by its folder's name and the plain word why.
void showRow(QTreeWidgetItem *item, const CompanyEntry &e)
{
    // For the folder "/data/North" this gives "North (not read: another program kept this school
    // busy)". Both texts go in with one arg() call, so a "%2" within a folder's name is not taken
    // for a place to fill.
    const QString name = e.isRead() ? e.name : QStringLiteral("%1 (%2)").arg(QDir(e.folder).dirName(), e.unread);
    for (const auto &[column, text] : {std::pair{0, name}, {1, e.file}, {2, e.folder}, {3, e.sessionFrom()}})
        item->setText(column, text);
    item->setData(0, Qt::UserRole, e.unread);
    item->setToolTip(0, e.isRead() ? QString() : QDir::toNativeSeparators(e.folder) + QStringLiteral(": ") + e.unread);
}
} // namespace

void CompanyListView::fill(const QVector<CompanyEntry> &rows)
{
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const CompanyEntry &e : rows) {
        auto *item = new QTreeWidgetItem;
        showRow(item, e);
        items << item;
    }
    // From here the list owns the items. Making the first one current also sends selectionMoved.
    m_list->addTopLevelItems(items);
    if (!items.isEmpty())
        m_list->setCurrentItem(items.front());
}

void CompanyListView::readUnread(QVector<CompanyEntry> &rows)
{
    // No rows at all counts as all read, so an emptied vector starts no task. While another long
    // task runs, the rows stay unread as they are. After the task `rows` may be shorter, since
    // readAgain() removes entries that are no longer schools.
    if (std::all_of(rows.cbegin(), rows.cend(), [](const CompanyEntry &e) { return e.isRead(); }) || LongTask::running())
        return;
    // The schools another program keeps busy are waited for as a save waits, off the window's thread, with
    // the one progress box: the window keeps answering, and Cancel lists them unread.
    LongTask::run(m_window->isVisible() ? m_window : nullptr, m_window->windowTitle(),
                  QStringLiteral("Waiting for a school that another program is saving into"),
                  [&rows](TaskControl &task) { CompanyWalk::readAgain(rows, task.stopFunction()); });
}

void CompanyListView::readSchoolAgain(const QString &file)
{
    // Brought to the same form as the file text in the rows, since readRowAgain() compares the two
    // exactly.
    const QString wanted = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    for (QWidget *window : QApplication::topLevelWidgets())
        for (CompanyListView *view : window->findChildren<CompanyListView *>(Qt::FindDirectChildrenOnly))
            view->readRowAgain(wanted);
}

void CompanyListView::readRowAgain(const QString &file)
{
    for (int i = 0; i < rowCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->text(1) != file)
            continue;
        // Read at once; a school busy even now is waited for off the window's thread, as the listing does.
        QVector<CompanyEntry> again(1);
        // Three outcomes: a school read now is shown below; a busy one comes back with its file
        // and reason filled in, which readUnread() needs to wait for it; one that is no school
        // empties the vector, and its row goes.
        if (CompanyWalk::readCompany(file, again.front(), 0) == CompanyWalk::Read::NotACompany)
            again.clear();
        readUnread(again);
        if (again.isEmpty())
            delete item;
        else
            showRow(item, again.front());
        return;
    }
}

bool CompanyListView::listFolder(const QString &text)
{
    // A relative text is taken from the program's folder, with backslashes turned to slashes. A
    // refused folder leaves the present rows alone; an existing folder without schools gives an
    // empty list and true.
    const QString folder = CompanyWalk::resolveFolder(text);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QVector<CompanyEntry> rows = CompanyWalk::walk(folder);
    readUnread(rows);
    fill(rows);
    return true;
}

void CompanyListView::listStoredFolder()
{
    trapped(ErrorForm::Short, [&] {
        // Cleared before anything can fail, so rows of an earlier folder do not stay beside a
        // stored path that could not be listed.
        m_list->clear();
        const QString stored = CompanyWalk::storedDataFolder();
        m_path->setText(stored);
        if (!listFolder(stored))
            Msg::box(QStringLiteral("Path is not Valid\rPlease Enter a valid path"));
    });
}

void CompanyListView::invalidFolderBox()
{
    Msg::box(QStringLiteral("Path is not Valid\rPlease Enter a valid path"), QStringLiteral("Path not Valid"), Msg::Icon::Information);
}

void CompanyListView::chooseFolder(ErrorForm form)
{
    trapped(form, [&] {
        const QString chosen = folderChooser()(m_window);
        if (chosen.isEmpty())
            return;
        // The box shows the choice even when it is then refused; the list and the box's lock stay
        // as they were in that case.
        m_path->setText(chosen);
        if (listFolder(chosen))
            lockPathBox();
        else
            invalidFolderBox();
    });
}

void CompanyListView::listTypedFolder()
{
    trapped(m_options.folderKeyErrors, [&] {
        // The box is locked only after a successful listing, so a mistyped path can be corrected
        // at once.
        if (listFolder(m_path->text()))
            lockPathBox();
        else
            invalidFolderBox();
    });
}

void CompanyListView::refreshSelected()
{
    if (rowCount() == 0)
        return;
    // Taken before the question is asked, so the answer applies to the row that was selected when
    // F7 was pressed.
    const CompanyEntry e = selected();
    if (Workspace::toldEntriesInProgress(QStringLiteral("The refresh")))
        return;
    // "No", the answer that changes nothing, is the default, and a key typed before the question showed
    // does not answer it.
    if (Msg::askUntyped(QStringLiteral("Are you sure to refresh this company file"), QStringLiteral("Refresh Database"),
                        Msg::Icon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    refreshCompanyFile(App::companyDatabaseFile(e.folder), m_options.listKeyErrors);
}

bool CompanyListView::refreshCompanyFile(const QString &file, ErrorForm errors)
{
    // A window that holds an entry not saved keeps the school as it is until the entry is saved or cancelled.
    if (Workspace::toldEntriesInProgress(QStringLiteral("The refresh")))
        return false;
    // Long work (the thorough check, the rebuilding of indexes, the rewrite): a task with the one progress box,
    // the window answering meanwhile. A stop leaves the file as it was and says nothing more.
    if (LongTask::running())
        return false;
    // Stays false when the clerk stops the task, which tells a stop from a success, as neither
    // throws.
    bool refreshed = false;
    if (!trapped(errors, [&] {
            try {
                LongTask::run(QApplication::activeWindow(), QStringLiteral("Refresh Database"), QStringLiteral("Checking the school's database"),
                              [&](TaskControl &task) { refreshed = CompactRepairAccessDB(file, QStringLiteral("quietmaple"), &task); });
            } catch (const DbError &e) {
                // Damage it cannot mend in the school that is open: nothing more is saved there, before the box says why.
                refreshRefused(file, e);
                // Thrown on so that trapped() reports it in the caller's form and makes this
                // function return false.
                throw;
            }
        }))
        return false;
    if (!refreshed)
        return false;
    // Done before the message, so the rows are up to date by the time the clerk reads it.
    readSchoolAgain(file);
    Msg::box(QStringLiteral("Company has been refreshed successfully"));
    return true;
}

void CompanyListView::pickSelected()
{
    if (rowCount() == 0)
        return;
    CompanyEntry e = selected();
    if (!e.isRead()) {
        // A school listed unread is read again, waited for as a save waits, before it is picked.
        QVector<CompanyEntry> again{e};
        readUnread(again);
        // The same fallback as in selected(), so the row updated is the one the entry came from.
        QTreeWidgetItem *item = m_list->currentItem() ? m_list->currentItem() : m_list->topLevelItem(0);
        if (!again.isEmpty())
            showRow(item, again.front());
        if (again.isEmpty() || !again.front().isRead()) {
            Msg::box(QStringLiteral("The school in \"%1\" could not be read: another program kept its database busy for "
                                    "longer than a save waits.\rTry again in a moment.")
                         .arg(QDir::toNativeSeparators(e.folder)),
                     Msg::kProgramTitle, Msg::Icon::Information);
            return;
        }
        e = again.front();
    }
    // Reached only with a school that was read, so receivers of picked() get an entry without an
    // unread reason.
    emit picked(e);
}

// Returning true keeps a handled key from the widget itself; other keys go on to it. F7 and Escape
// act only in the list.
bool CompanyListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (watched == m_list) {
        switch (k->key()) {
        case Qt::Key_F2:
            unlockPathBox();
            m_path->setFocus();
            return true;
        case Qt::Key_F3:
            chooseFolder(m_options.listKeyErrors);
            return true;
        case Qt::Key_F7:
            refreshSelected();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pickSelected();
            return true;
        case Qt::Key_Escape:
            emit escapePressed();
            return true;
        default:
            break;
        }
    } else if (watched == m_path) {
        switch (k->key()) {
        case Qt::Key_F2:
            unlockPathBox();
            return true;
        case Qt::Key_F3:
            chooseFolder(m_options.folderKeyErrors);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            listTypedFolder();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
