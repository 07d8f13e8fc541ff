#include "ReportWindowFrame.h"
#include "ProgramWorks.h"
#include <QKeyEvent>
#include "RecordOpeners.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "SearchTrapped.h"
#include "FormKit.h"
#include "Workspace.h"
#include "TextFit.h"
#include "AppState.h"
#include "LongTask.h"
#include "StopStatements.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <QTreeWidget>


ReportWindowFrame::ReportWindowFrame(const QString &name, const QString &header, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(header);
    Form::applyWindowFont(this);
    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), header, 120, 60, 6000, 420);
}

void ReportWindowFrame::setListColumns(QTreeWidget *list, const QVector<ListColumn> &columns)
{
    list->clear();
    list->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const ListColumn &c : columns)
        captions << c.caption;
    list->setHeaderLabels(captions);
    QTreeWidgetItem *head = list->headerItem();
    for (int i = 0; i < columns.size(); ++i) {
        head->setTextAlignment(i, columns[i].alignment | Qt::AlignVCenter);
        if (columns[i].widthTwips <= 0) {
            list->setColumnHidden(i, true);
        } else {
            list->setColumnHidden(i, false);
            list->setColumnWidth(i, tw(columns[i].widthTwips));
        }
    }
}

namespace {
// A row of a report list. Its texts are kept as one list (each text shared with the rows the window keeps,
// not copied), and each cell is aligned as its column's heading is: a list of a large school's year holds
// millions of cells, and the toolkit's own item keeps a value and an alignment apart for every one of them.
// What is set on the row later (a text, an alignment) is kept by the toolkit's item and shown instead.
class ListRowItem : public QTreeWidgetItem {
public:
    explicit ListRowItem(QStringList texts) : QTreeWidgetItem(UserType), m_texts(std::move(texts)) {}
    // The text of a cell as the list shows it, without a round trip through a QVariant: the list's fill
    // measures every figure of a large list.
    static QString text(const QTreeWidgetItem *row, int column)
    {
        const auto *own = dynamic_cast<const ListRowItem *>(row);
        if (!own || own->m_textSet)
            return row->text(column);
        return column >= 0 && column < own->m_texts.size() ? own->m_texts[column] : QString();
    }
    void setData(int column, int role, const QVariant &value) override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            m_textSet = true;
        QTreeWidgetItem::setData(column, role, value);
    }
    QVariant data(int column, int role) const override
    {
        const QVariant set = QTreeWidgetItem::data(column, role);
        if (set.isValid())
            return set;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return column >= 0 && column < m_texts.size() ? QVariant(m_texts[column]) : QVariant();
        case Qt::TextAlignmentRole:
            if (const QTreeWidget *list = treeWidget()) {
                // Left is the list's own alignment: only the others are given.
                const Qt::Alignment a = Qt::Alignment(list->headerItem()->textAlignment(column)) & Qt::AlignHorizontal_Mask;
                if (a != Qt::AlignLeft && a != Qt::Alignment())
                    return QVariant::fromValue(a | Qt::AlignVCenter);
            }
            return QVariant();
        default:
            return QVariant();
        }
    }

private:
    QStringList m_texts;
    bool m_textSet = false;   // a text set on the row later, kept by the toolkit's item
};
} // namespace

QTreeWidgetItem *ReportWindowFrame::newListRow(const QTreeWidget *list, const QStringList &texts, const QVariant &id)
{
    return newListRow(list->columnCount(), texts, id);
}

QTreeWidgetItem *ReportWindowFrame::newListRow(int n, const QStringList &texts, const QVariant &id)
{
    QStringList all = texts.mid(0, n);
    while (all.size() < n)
        all << QString();
    auto *row = new ListRowItem(std::move(all));
    if (id.isValid())
        row->setData(0, Qt::UserRole, id);
    return row;
}

QTreeWidgetItem *ReportWindowFrame::addListRow(QTreeWidget *list, const QStringList &texts, const QVariant &id)
{
    QTreeWidgetItem *row = newListRow(list, texts, id);
    list->addTopLevelItem(row);
    return row;
}

QVariant ReportWindowFrame::rowId(const QTreeWidgetItem *row)
{
    return row ? row->data(0, Qt::UserRole) : QVariant();
}

QVariant ReportWindowFrame::rowId(const QTreeView *list, int row)
{
    const QAbstractItemModel *m = list->model();
    return m && row >= 0 && row < m->rowCount() ? m->index(row, 0).data(Qt::UserRole) : QVariant();
}

QVector<QStringList> ReportWindowFrame::listTexts(const QTreeView *list)
{
    QVector<QStringList> out;
    const QAbstractItemModel *m = list->model();
    if (!m)
        return out;
    out.reserve(m->rowCount());
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList t;
        for (int c = 0; c < m->columnCount(); ++c)
            t << m->index(r, c).data().toString();
        out << t;
    }
    return out;
}

namespace {
// A figure (an amount, a date, a receipt or voucher number) is never cut in a list: a column narrower than
// the widest figure it holds is widened to it. Other texts keep the column's width; when the widening would
// push the list's last columns past its right edge, the columns of plain text (names, remarks; they show
// "…" where they are cut) give the width back, down to half their width, so every figure stays in sight.
//
// Two steps: the cells are looked through for the longest figures of each column (the walk over every cell,
// done where the texts are: on a thread of its own for a long list), then those few are measured and the
// columns set (on the window's thread).

// What the walk found in one shown column.
struct FigureColumn {
    int column = 0;
    bool anyText = false;     // a text that is no figure
    QStringList candidates;   // the longest figures (those of one length are about as wide as each other)
};

QVector<FigureColumn> findFigures(int rows, const QVector<int> &columns, const ReportWindowFrame::CellTexts &text)
{
    QVector<FigureColumn> out;
    out.reserve(columns.size());
    for (int c : columns) {
        FigureColumn f;
        f.column = c;
        qsizetype longest = 0;
        for (int r = 0; r < rows; ++r) {
            const QString t = text(r, c);
            // A text shorter than the longest figure so far matters only while no figure was found.
            if (t.isEmpty() || (longest > 0 && t.size() < longest))
                continue;
            if (!Reports::isFigure(t)) {
                f.anyText = true;
                continue;
            }
            if (t.size() > longest) {
                longest = t.size();
                f.candidates.clear();
            }
            if (f.candidates.size() < 32)
                f.candidates << t;
        }
        out << f;
    }
    return out;
}

void widenForFigures(QTreeView *list, const QVector<FigureColumn> &found)
{
    const QFontMetrics fm(list->font());
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 2;
    int before = 0, after = 0;
    QVector<int> textColumns;
    for (const FigureColumn &f : found) {
        const int c = f.column;
        if (c >= list->header()->count() || list->isColumnHidden(c))
            continue;
        before += list->columnWidth(c);
        int need = 0;
        for (const QString &t : f.candidates)
            need = std::max(need, fm.horizontalAdvance(t) + margin);
        if (need > list->columnWidth(c))
            list->setColumnWidth(c, need);
        else if (f.anyText && f.candidates.isEmpty())
            textColumns << c;
        after += list->columnWidth(c);
    }
    // The width the rows have: the list less its frame and a scroll bar.
    const int room = list->width() - 2 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // What the text columns can give back, down to half their width.
    int spare = 0;
    for (int c : std::as_const(textColumns))
        spare += list->columnWidth(c) - list->columnWidth(c) / 2;
    // Columns a little wider than the list (the last figure under the scroll bar) all come into sight;
    // a list designed far wider than itself is scrolled sideways, and only the widening is given back.
    int excess = after - room;
    if (excess > spare)
        excess = after - std::max(before, room);
    if (excess <= 0)
        return;
    // The widest text columns first.
    std::sort(textColumns.begin(), textColumns.end(),
              [list](int a, int b) { return list->columnWidth(a) > list->columnWidth(b); });
    for (int c : std::as_const(textColumns)) {
        const int w = list->columnWidth(c);
        const int give = std::min(excess, w - w / 2);
        if (give <= 0)
            continue;
        list->setColumnWidth(c, w - give);
        excess -= give;
        if (excess <= 0)
            break;
    }
}

// Up to this many cells are looked through at once on the window's thread (a few milliseconds); a longer
// list's are looked through on a thread of their own.
constexpr qint64 kCellsLookedThroughAtOnce = 50000;
constexpr const char *kFigureWalk = "orchFigureWalk";   // the list's fills, counted: a walk's answer is for the last only

void lookForFigures(QTreeView *list, ReportWindowFrame::CellTexts texts)
{
    const int fill = list->property(kFigureWalk).toInt() + 1;
    list->setProperty(kFigureWalk, fill);
    const QAbstractItemModel *model = list->model();
    const int rows = model ? model->rowCount() : 0;
    if (rows == 0)
        return;
    QVector<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!list->isColumnHidden(c))
            columns << c;
    if (!texts)
        if (const auto *own = qobject_cast<const ReportListModel *>(model))
            texts = own->cellTexts();
    if (!texts || qint64(rows) * columns.size() <= kCellsLookedThroughAtOnce) {
        if (!texts) {
            if (const auto *items = qobject_cast<const QTreeWidget *>(list))
                texts = [items](int row, int column) { return ListRowItem::text(items->topLevelItem(row), column); };
            else
                texts = [model](int row, int column) { return model->index(row, column).data().toString(); };
        }
        widenForFigures(list, findFigures(rows, columns, texts));
        return;
    }
    // The walk holds the texts by value; its answer comes back to the window's thread, for the list as it is
    // then filled only.
    ProgramWorks::start([list = QPointer<QTreeView>(list), fill, rows, columns, texts = std::move(texts)] {
        QVector<FigureColumn> found = findFigures(rows, columns, texts);
        QMetaObject::invokeMethod(qApp, [list, fill, found = std::move(found)] {
            if (list && list->property(kFigureWalk).toInt() == fill)
                widenForFigures(list, found);
        }, Qt::QueuedConnection);
    });
}
} // namespace

void ReportWindowFrame::fillList(QTreeWidget *list, const QList<QTreeWidgetItem *> &rows, CellTexts texts)
{
    list->setUpdatesEnabled(false);
    list->clear();
    // One insertion for all: the list's model tells its view once, not once per row.
    list->addTopLevelItems(rows);
    list->setUpdatesEnabled(true);
    listFilled(list, std::move(texts));
}

void ReportWindowFrame::fillList(ReportList *list, int count, CellTexts texts, RowRecords records)
{
    list->showRows(count, std::move(texts), std::move(records));
    listFilled(list);
}

void ReportWindowFrame::listFilled(QTreeView *list, CellTexts texts)
{
    lookForFigures(list, std::move(texts));
    list->scrollToTop();
    const QAbstractItemModel *m = list->model();
    if (m && m->rowCount() > 0 && !list->currentIndex().isValid())
        list->setCurrentIndex(m->index(0, 0));
    list->viewport()->update();
}

qint64 ReportWindowFrame::currentRecord(const QTreeView *list)
{
    const QModelIndex current = list->model() && list->model()->rowCount() > 0 ? list->currentIndex() : QModelIndex();
    const QVariant id = current.isValid() ? rowId(list, current.row()) : QVariant();
    return id.isValid() ? id.toLongLong() : 0;
}

namespace {
// Enter or Space on a row of a report list opens the receipt behind it.
class OpenReceiptOnKey : public QObject {
public:
    explicit OpenReceiptOnKey(QTreeView *list) : QObject(list), m_list(list) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_list && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                if (const qint64 id = ReportWindowFrame::currentRecord(m_list))
                    OpenVoucherForModify(id);
                return true;
            }
        }
        return false;
    }

private:
    QTreeView *m_list;
};
} // namespace

namespace {
// A list reached with the keyboard shows where it is: its current row (the first when it has none)
// is selected, so the row's mark shows while the list has the focus.
class ShowRowOnFocus : public QObject {
public:
    explicit ShowRowOnFocus(QTreeView *list) : QObject(list), m_list(list) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QAbstractItemModel *m = m_list->model();
        if (o == m_list && e->type() == QEvent::FocusIn && m && m->rowCount() > 0) {
            QModelIndex row = m_list->currentIndex();
            if (!row.isValid())
                row = m->index(0, 0);
            if (m_list->currentIndex() != row || !m_list->selectionModel()->isRowSelected(row.row(), QModelIndex()))
                m_list->setCurrentIndex(row);
            m_list->scrollTo(row);
        }
        return false;
    }

private:
    QTreeView *m_list;
};
} // namespace

void ReportWindowFrame::openReceiptsFrom(QTreeView *list, OpenOn on)
{
    if (on == OpenOn::DoubleClickEnterSpace)
        list->installEventFilter(new OpenReceiptOnKey(list));
    QObject::connect(list, &QAbstractItemView::doubleClicked, list, [list](const QModelIndex &index) {
        const QVariant id = index.isValid() ? rowId(list, index.row()) : QVariant();
        if (id.isValid() && id.toLongLong() > 0)
            OpenVoucherForModify(id.toLongLong());
    });
}

QLabel *ReportWindowFrame::makeLabel(const QString &name, const QString &text, int left, int top, int width, int height)
{
    return Form::label(this, name, text, left, top, width, height);
}

QLineEdit *ReportWindowFrame::makeTextBox(const QString &name, int left, int top, int width, int height, int maxLength)
{
    return Form::box(this, name, left, top, width, height, false, maxLength);
}

QComboBox *ReportWindowFrame::makeComboList(const QString &name, const QStringList &items, int left, int top, int width,
                                            int height)
{
    auto *c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(false);
    c->addItems(items);
    c->setGeometry(twRect(left, top, width, height));
    return c;
}

QCheckBox *ReportWindowFrame::makeCheckBox(const QString &name, const QString &caption, int left, int top, int width,
                                           int height)
{
    auto *c = new QCheckBox(caption, this);
    c->setObjectName(name);
    c->setGeometry(twRect(left, top, width, height));
    return c;
}

QDateEdit *ReportWindowFrame::makeDatePicker(const QString &name, int left, int top, int width, int height)
{
    QDateEdit *d = Form::datePicker(this, name, left, top, width, height);
    d->setDate(QDate::currentDate());
    return d;
}

namespace {
// What every report list has: report view, whole-row selection, no sorting, no editing, headings that fit,
// the keys' row shown selected, every other row in the stripe colour.
void setUpList(QTreeView *l, const QString &name, const QRect &geometry, const QColor &stripe)
{
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setRootIsDecorated(false);
    l->setItemsExpandable(false);
    l->setUniformRowHeights(true);
    l->setSortingEnabled(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setAllColumnsShowFocus(true);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->header()->setStretchLastSection(false);
    l->header()->setSectionsMovable(false);
    Form::fitHeadings(l);
    Form::keepRowCursor(l);
    QPalette p = l->palette();
    p.setColor(QPalette::AlternateBase, stripe);
    l->setPalette(p);
    l->setAlternatingRowColors(true);
    StripeListView(l, stripe);
    l->installEventFilter(new ShowRowOnFocus(l));
}
} // namespace

QTreeWidget *ReportWindowFrame::makeList(const QString &name, int left, int top, int width, int height)
{
    auto *l = new QTreeWidget(this);
    // Until the window sets its columns the list has one of no name: never the view's own
    // numbered heading "1".
    l->setHeaderLabels({QString()});
    setUpList(l, name, twRect(left, top, width, height), picGrdClr);
    return l;
}

ReportList *ReportWindowFrame::makeRowList(const QString &name, int left, int top, int width, int height)
{
    auto *l = new ReportList(this);
    setUpList(l, name, twRect(left, top, width, height), picGrdClr);
    // Until the window sets its columns the list has one of no name, of the heading's own width, as
    // makeList's has.
    l->setColumns({{QString(), 1500}});
    return l;
}

CommandButton *ReportWindowFrame::makeButton(const QString &name, const QString &caption, int left, int top, int width,
                                             int height)
{
    return Form::button(this, name, caption, left, top, width, height);
}

CommandButton *ReportWindowFrame::makeCloseButton(int left, int top, int width, int height)
{
    CommandButton *b = Form::closeButton(this, left, top, width, height);
    connect(b, &CommandButton::clicked, this, [this] { close(); });
    return b;
}

void ReportWindowFrame::setFormSize(int widthTwips, int heightTwips)
{
    setFixedSize(tw(widthTwips), tw(heightTwips));
}

void ReportWindowFrame::makeStandardButtons(int left, int top)
{
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), left, top, 1100, 400);
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), left + 1200, top, 1100, 400);
    cmdClose = makeCloseButton(left + 2400, top, 500, 400);
}

void ReportWindowFrame::finishLoading(InputColours colours, Dates dates)
{
    if (colours == InputColours::Yes)
        ColourInputControls(this);
    if (dates == Dates::FirstAndLastReceipt && dtpFromDate && dtpToDate) {
        // Each trapped on its own: a failure there leaves today's date in the picker.
        dtpFromDate->setDate(InitDatePickerToFirstVoucherDate(dtpFromDate));
        dtpToDate->setDate(InitDatePickerToLastVoucherDate(dtpToDate));
    }
    installEnterAsTab(this);
    // Read-only figures (the totals under a list) are no stops of Tab; a click still reaches them.
    // The figures (right-aligned) show whole.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (e->isReadOnly() && (e->focusPolicy() & Qt::TabFocus))
            e->setFocusPolicy(Qt::ClickFocus);
        if (e->isReadOnly() && (e->alignment() & Qt::AlignRight))
            Form::fitFigures(e);
    }
    // The list of results is one Tab after OK: criteria, OK, the list.
    QTreeView *results = findChild<QTreeView *>(QStringLiteral("lv1"), Qt::FindDirectChildrenOnly);
    if (!results)
        results = findChild<QTreeView *>(QStringLiteral("lv2"), Qt::FindDirectChildrenOnly);
    if (cmdOK && results)
        setTabOrder(cmdOK, results);
    Workspace::onActivation(this, [this] { Form_Activate(); });
}

bool ReportWindowFrame::trappedShort(const std::function<void()> &work)
{
    return trapped(ErrorForm::Short, work);
}

bool ReportWindowFrame::trappedSearch(std::initializer_list<QLineEdit *> boxes, const std::function<void()> &work)
{
    return searchTrapped(this, boxes, ErrorForm::Short, work);
}

bool ReportWindowFrame::trappedVendor(const std::function<void()> &work)
{
    return trapped(ErrorForm::Vendor, work);
}

bool ReportWindowFrame::readInTask(QWidget *window, std::function<void(Database &)> read)
{
    // One task at a time: a read asked for while another task holds the program (a refresh on an activation
    // the box's closing brings, say) is left out, the list as it was.
    if (LongTask::running())
        return false;
    if (!EnsureCompanyDatabase())
        throw DbError(3420, QStringLiteral("The school's database is not open."));
    const QString file = App::CompanyDatabase().fileName();
    // The work owns all it uses: the school's file by name, the read by value. A stop leaves it at once (the
    // clerk may close the window straight away); it ends on its own a moment later, its rows kept by nobody.
    return LongTask::run(window, window ? window->windowTitle() : QString(), QStringLiteral("Reading the list..."), [file, read = std::move(read)](TaskControl &task) {
        task.mayBeLeft();
        // A reading may wait for another program's lock, as long as that program holds it.
        const MayNotAnswer waiting;
        // A connection of the school's own kind: a list that keeps a working table keeps it for itself.
        Database school(QStringLiteral("company"));
        school.open(file);
        const StopStatements stop(school, task.stopFunction());
        try {
            read(school);
        } catch (const DbError &) {
            if (!task.stopped())
                throw;
            // The query ended because the clerk stopped it: nothing was read, nothing to tell.
        }
    });
}

bool ReportWindowFrame::hasChoice(QComboBox *list, const QString &what)
{
    if (list->currentIndex() >= 0 && GetComboID(list) != 0)
        return true;
    Msg::box(QStringLiteral("Please select a %1.").arg(what), windowTitle(), Msg::Icon::Information);
    list->setFocus();
    return false;
}

void ReportWindowFrame::Form_Activate()
{
    Workspace::RegMDIChild(this);
}
