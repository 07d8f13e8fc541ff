#include "CompanyListView.h"
#include "AppState.h"
#include "Compaction.h"
#include "InputHelpers.h"
#include "SystemColors.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
const QString kLockedStyle = QStringLiteral("QLineEdit { background-color: #E0E0E0; color: #800000; }");
}

CompanyListView::CompanyListView(QWidget *window, QLineEdit *pathBox, QTreeWidget *list, Options options)
    : QObject(window), m_window(window), m_path(pathBox), m_list(list), m_options(options)
{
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

std::function<QString(QWidget *)> &CompanyListView::folderChooser()
{
    static std::function<QString(QWidget *)> chooser = [](QWidget *owner) {
        int flags = 0;
        return BrowseForFolder(owner, QStringLiteral("Please select a folder"), flags);
    };
    return chooser;
}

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
    if (!it && rowCount() > 0)
        it = m_list->topLevelItem(0);
    if (!it)
        return e;
    e.name = it->text(0);
    e.file = it->text(1);
    e.folder = it->text(2);
    e.sessionStart = QDate::fromString(it->text(3), QStringLiteral("dd-MM-yyyy"));
    return e;
}

bool CompanyListView::select(const QString &folder)
{
    for (int i = 0; i < rowCount(); ++i)
        if (QTreeWidgetItem *it = m_list->topLevelItem(i); it->text(2) == folder) {
            m_list->setCurrentItem(it);
            return true;
        }
    return false;
}

void CompanyListView::fill(const QVector<CompanyEntry> &rows)
{
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const CompanyEntry &e : rows)
        items << new QTreeWidgetItem(QStringList{e.name, e.file, e.folder, e.sessionFrom()});
    m_list->addTopLevelItems(items);
    if (!items.isEmpty())
        m_list->setCurrentItem(items.front());
}

bool CompanyListView::listFolder(const QString &text)
{
    const QString folder = CompanyWalk::resolveFolder(text);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    fill(CompanyWalk::walk(folder));
    return true;
}

void CompanyListView::listStoredFolder()
{
    trapped(ErrorForm::Short, [&] {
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
    if (!trapped(errors, [&] { CompactRepairAccessDB(file, QStringLiteral("quietmaple")); }))
        return false;
    Msg::box(QStringLiteral("Company has been refreshed successfully"));
    return true;
}

void CompanyListView::pickSelected()
{
    if (rowCount() == 0)
        return;
    emit picked(selected());
}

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
