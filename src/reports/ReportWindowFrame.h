#pragma once
// The frame every report window of the program stands on: a header label, one or two striped
// report lists, the period pickers, the OK / Print / Close buttons, Enter moving on like Tab,
// registration in the open-window strip on activation, and the trapped error boxes.
//
// A report window derives from it, places its own controls with the make* helpers (positions in
// twips), then calls finishLoading() once at the end of its constructor:
//
//   frmFeesRegister::frmFeesRegister() : ReportWindowFrame("frmFeesRegister", "FEES REGISTER")
//   {
//       lv1 = makeRowList("lv1", 120, 1200, 14000, 5000);
//       setListColumns(lv1, {{"VoucherID", 0}, {"Date", 2293, Qt::AlignHCenter}, ...});
//       dtpFromDate = makeDatePicker("dtpFromDate", 600, 600, 1500, 315);
//       dtpToDate = makeDatePicker("dtpToDate", 2800, 600, 1500, 315);
//       cmdOK = makeButton("cmdOK", "&OK", ...);
//       cmdClose = makeCloseButton(...);
//       setFormSize(15240, 7300);
//       finishLoading(InputColours::Yes);
//       connect(cmdOK, &CommandButton::clicked, this, [this] { LoadRegister(); });
//   }
//
// Rows carry their record id as item data (rowId()). A window keeps the rows its rules returned
// (ids, amounts in paise, dates) for as long as it shows them: the list's texts and the print's rows
// are both made from those values by the rules' one text function, and its totals are sums of the
// values. Texts shown are never read back into numbers.
#include "FormKit.h"
#include "ReportList.h"
#include "ReportText.h"

#include <QColor>
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;


class ReportWindowFrame : public QWidget {
    Q_OBJECT
public:
    // `name` is the window's name (its object name, "frmFeesRegister"); `header` the caption of
    // lblHeader and of the window ("FEES REGISTER").
    ReportWindowFrame(const QString &name, const QString &header, QWidget *parent = nullptr);

    // --- List helpers (public so that rules and tests can read what a list shows) -----------------
    // Sets the column heads of a report list (widths in twips, width 0 hides the column).
    static void setListColumns(QTreeWidget *list, const QVector<ListColumn> &columns);
    // Adds a row: the texts of the columns from the first (the hidden id column included), the
    // alignment of each column, and `id` as the row's item data. Returns the row.
    static QTreeWidgetItem *addListRow(QTreeWidget *list, const QStringList &texts, const QVariant &id = QVariant());
    // The same row, not yet in the list: many rows go in faster with list->addTopLevelItems().
    static QTreeWidgetItem *newListRow(const QTreeWidget *list, const QStringList &texts, const QVariant &id = QVariant());
    // The same for a list of `columns` columns, made on any thread.
    static QTreeWidgetItem *newListRow(int columns, const QStringList &texts, const QVariant &id = QVariant());
    // The item data of a row (its record id); an invalid QVariant for none.
    static QVariant rowId(const QTreeWidgetItem *row);
    // The same for row `row` of any report list.
    static QVariant rowId(const QTreeView *list, int row);
    // The texts of every row of a list, column by column (what the list shows; for tests and checks).
    static QVector<QStringList> listTexts(const QTreeView *list);

    // The texts of a list's cells by row and column, readable on any thread: made from what the rows were made
    // from, held by value (shared, not copied), never from the list's items.
    using CellTexts = ::CellTexts;
    // The list's rows have been replaced: stripes and scroll position start again, and a column narrower than
    // the widest figure it holds is widened to it. With `texts` (a ReportList gives its own), a long list's
    // figures are looked for on a thread of their own and its columns widen once they are known: the window
    // never waits for a walk over every cell of a large school's year.
    static void listFilled(QTreeView *list, CellTexts texts = {});
    // Sets the column heads of a report list that shows its rows through its model.
    static void setListColumns(ReportList *list, const QVector<ListColumn> &columns) { list->setColumns(columns); }
    // Shows `count` rows in `list` (their texts and records read from the functions given, only for the rows
    // drawn) and ends as listFilled() does.
    static void fillList(ReportList *list, int count, CellTexts texts, RowRecords records = {});
    // Replaces the columns and rows of `list` with a computed table: `table.columns` (caption,
    // widthTwips, align) and `table.rows` (id: the record behind the row, 0 for none; cells: one
    // text per column). The list reads the table's rows as they are (shared, not copied): the window's
    // thread does nothing per row.
    template <class Table>
    static void showTable(ReportList *list, const Table &table)
    {
        QVector<ListColumn> columns;
        for (const auto &c : table.columns)
            columns.push_back({c.caption, c.widthTwips, c.align});
        list->setColumns(columns);
        fillList(list, int(table.rows.size()), [rows = table.rows](int row, int column) { return rows[row].cells.value(column); },
                 [rows = table.rows](int row) { return rows[row].id > 0 ? qint64(rows[row].id) : qint64(0); });
    }
    // Puts `rows` (made by newListRow) into the emptied `list` at once and ends as listFilled() does.
    static void fillList(QTreeWidget *list, const QList<QTreeWidgetItem *> &rows, CellTexts texts = {});

    // The record behind the current row of `list` (its item data); 0 for none or a totals row.
    static qint64 currentRecord(const QTreeView *list);
    // How the receipt behind a row of a list is opened (through OpenVoucherForModify).
    enum class OpenOn { DoubleClick, DoubleClickEnterSpace };
    // A double-click (and, when asked, Enter or Space) on a row of `list` opens the receipt behind
    // it; nothing on a totals row or in an empty list.
    static void openReceiptsFrom(QTreeView *list, OpenOn on = OpenOn::DoubleClickEnterSpace);

    // Reads the rows of a list as one task of the program (LongTask.h): `read(school)` runs on a thread of its
    // own, `school` being that thread's own connection to the window's school, while the window's thread keeps
    // answering and shows the program's one progress box ("Reading the list...", over `window` and titled with its
    // caption) within a moment of the press.
    // Cancel, Escape, the box's close and Alt+F4 stop it at any moment, a query under way included. Returns what
    // `read` returned, or nothing when it was stopped: the window then keeps the list it showed. A failure of
    // `read` is thrown again here, on the window's thread, for the window's trapped handler to report. `read`
    // holds what it needs by value (the filter, the layout chosen), never the window or its controls:
    //
    //     const ReceiptFilter f = ...;   // read from the window's boxes
    //     std::optional<ReceiptBook> book = readRows(this, [f](Database &school) { return queryReceiptBook(school, f); });
    //     if (!book)
    //         return;                    // stopped: the list stays as it was
    //     showTable(lv1, book->list);
    template <class Read>
    static auto readRows(QWidget *window, Read read) -> std::optional<std::decay_t<std::invoke_result_t<Read &, Database &>>>
    {
        using Rows = std::decay_t<std::invoke_result_t<Read &, Database &>>;
        // Shared with the task, which owns its copy of `read`: nothing of the window is reached from there.
        auto rows = std::make_shared<std::optional<Rows>>();
        if (!readInTask(window, [rows, read = std::move(read)](Database &school) mutable { rows->emplace(read(school)); }) || !*rows)
            return std::nullopt;
        return std::move(*rows);
    }
    // The task under readRows(): true when `read` ran to its end.
    static bool readInTask(QWidget *window, std::function<void(Database &)> read);

protected:
    enum class InputColours { No, Yes };
    enum class Dates { None, FirstAndLastReceipt };

    // --- Controls, placed in twips ------------------------------------------------------------
    QLabel *makeLabel(const QString &name, const QString &text, int left, int top, int width, int height);
    QLineEdit *makeTextBox(const QString &name, int left, int top, int width, int height, int maxLength = 50);
    // A drop-down list of fixed items (no typing).
    QComboBox *makeComboList(const QString &name, const QStringList &items, int left, int top, int width, int height);
    QCheckBox *makeCheckBox(const QString &name, const QString &caption, int left, int top, int width, int height);
    QDateEdit *makeDatePicker(const QString &name, int left, int top, int width, int height);
    // A report list in report view: whole-row selection, no sorting, striped in picGrdClr. makeList's rows are
    // items of the list's own (a few rows, check boxes); makeRowList's are shown through its model, as a list
    // whose rows grow with the school needs.
    QTreeWidget *makeList(const QString &name, int left, int top, int width, int height);
    ReportList *makeRowList(const QString &name, int left, int top, int width, int height);
    CommandButton *makeButton(const QString &name, const QString &caption, int left, int top, int width, int height);
    // The close button: a picture and no caption; a click closes the window.
    CommandButton *makeCloseButton(int left, int top, int width, int height);
    // The window's size in twips (fixed, so the workspace gives it its whole size when it opens).
    void setFormSize(int widthTwips, int heightTwips);
    // The three buttons of a report window side by side, starting at (left, top).
    void makeStandardButtons(int left, int top);

    // The end of loading: input colours (when asked), the period pickers from the first and last
    // receipt dates (when the window has them), Enter as Tab over every control made so far, and
    // registration in the strip on each activation. Call it once, last, from the constructor.
    void finishLoading(InputColours colours, Dates dates = Dates::FirstAndLastReceipt);

    // Runs `work` trapping any failure: the short standard error box ("Error No. : " n CR text)
    // for loading, queries and lists; the long one (with the vendor sentence) for prints.
    static bool trappedShort(const std::function<void()> &work);
    static bool trappedVendor(const std::function<void()> &work);
    // A query that reads the window's search boxes, trapped as trappedShort() does; a box whose
    // pattern is unfinished makes it wait, a text too long for a search is refused naming the box
    // (searchTrapped, SearchTrapped.h). Returns true when `work` ran to its end.
    bool trappedSearch(std::initializer_list<QLineEdit *> boxes, const std::function<void()> &work);

    // Reads the rows of a list as one task (readRows(QWidget *, Read) above), the box standing over this window.
    template <class Read>
    auto readRows(Read read) { return readRows(this, std::move(read)); }
    // True when `list` has an entry chosen. Otherwise says which choice is missing ("Please select a
    // Category.", titled with the window's caption), puts the focus on `list` and returns false.
    bool hasChoice(QComboBox *list, const QString &what);

    // Called each time the window becomes the active child window: registers it in the strip.
    virtual void Form_Activate();

    // The controls the report windows share, named as the windows name them.
    QLabel *lblHeader = nullptr;
    // Lists of items of their own; a window whose list grows with the school declares its own
    // `ReportList *lv1` (made by makeRowList) instead.
    QTreeWidget *lv1 = nullptr;
    QTreeWidget *lv2 = nullptr;
    QColor picGrdClr{237, 243, 243};   // the stripe colour of the lists
    QDateEdit *dtpFromDate = nullptr;
    QDateEdit *dtpToDate = nullptr;
    CommandButton *cmdOK = nullptr;
    CommandButton *cmdPrint = nullptr;
    CommandButton *cmdClose = nullptr;
};
