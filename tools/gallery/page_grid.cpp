// The grid: a register of 100,000 rows filled the way the list windows fill theirs, and a small
// grid beside it with a caption, row numbers, check boxes, a progress column and the totals line.
// Above the register: a filter box, the export, and saving and loading the column order and
// widths; the register sorts by header click (Ctrl+click for a second key), swaps columns by
// dragging a header, edits cells (type, F2 or double-click), inserts and deletes rows, and says
// what it raised in the line at the bottom.
#include "GalleryPage.h"
#include "ZereZive.h"
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// makeRegister picks from these lists with fixed remainders, 10 for names and classes and 4 for
// routes, so a list that changes its length needs its remainder changed too.
const char *const kNames[] = {"Aarav Sharma", "Diya Patel", "Kabir Singh", "Meera Iyer", "Rohan Gupta",
                              "Ananya Rao", "Vivaan Nair", "Ishita Das", "Arjun Menon", "Saanvi Joshi"};
const char *const kClasses[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
const char *const kRoutes[] = {"Route 1", "Route 2", "Route 3", "N.A."};

// The register takes whatever width the page gives it: its columns are fitted again to the new
// width, as a list window does when it is resized, so no horizontal bar appears for a few pixels.
class FitOnResize : public QObject
{
public:
    using QObject::QObject;
    // The filter sees the resize before the grid does; returning false lets the grid still handle
    // it. The cast relies on the filter being installed on a ZereZive only, as makeRegister does.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            static_cast<ZereZive *>(o)->ColForceFit();
        return false;
    }
};

// Sets up the columns, then the rows, then the fit to the width, all with redrawing off, and only
// afterwards turns on editing, inserting and deleting. The result is a ZereZive, which
// makeRegisterPanel relies on when it casts it back.
QWidget *makeRegister()
{
    auto *g = new ZereZive;
    g->setObjectName(QStringLiteral("lv1"));
    g->resize(740, 660);
    // Off until all rows are in, so that the grid is not painted again for each of the 100,000;
    // SetRedraw(true) and Refresh below bring it up to date.
    g->SetRedraw(false);
    g->SetColumnHeaderSmall(true);
    g->SetAllowColumnSort(true);
    g->SetAllowColumnResizing(true);
    // Has width 0 and holds the record's number for the code: the double-click message reads it
    // from column 0. Other code counts on positions too, such as the totals caption on column 7,
    // "Old Bal.".
    g->AddColumn("ID", 0, 4, 1, "", "", 4, false, 0, false, true);
    g->AddColumn("Adm. No.", 1200, 4, 0);
    g->AddColumn("Name", 3000, 4, 0);
    g->AddColumn("Class", 800, 4, 0);
    g->AddColumn("Sec.", 700, 4, 0);
    g->AddColumn("D.O.B.", 1300, 4, 2);
    g->AddColumn("Route", 1200, 4, 0);
    g->AddColumn("Old Bal.", 1200, 6, 1, "0.00");
    g->Clear();
    for (int i = 0; i < 100000; ++i) {
        // One tab-separated field per column, in the order the columns were added. For i = 1 this
        // gives 2, A1001, Diya Patel, I, B, 02-02-2011, Route 2 and 37.5. Days stop at 28, so each
        // date exists in every month.
        const QString item = QString::number(i + 1) + '\t' + QStringLiteral("A%1").arg(1000 + i) + '\t'
            + kNames[i % 10] + '\t' + kClasses[(i / 7) % 10] + '\t' + QChar('A' + (i % 4)) + '\t'
            + QStringLiteral("%1-%2-20%3").arg(1 + i % 28, 2, 10, QChar('0')).arg(1 + i % 12, 2, 10, QChar('0')).arg(10 + i % 8)
            + '\t' + kRoutes[i % 4] + '\t' + QString::number((i * 37) % 5000 + 0.5 * (i % 2));
        g->AddItem(item);
    }
    g->ColForceFit();
    g->SetRedraw(true);
    g->Refresh();
    g->SetRowSelected(2, true);
    g->SetAllowEdit(true);
    g->SetAllowColumnSwap(true);
    g->SetAllowInsert(true);
    g->SetAllowDelete(true);
    g->SetMultiSelect(1);
    g->SetTotalsLineShow(true);
    g->SetTotalsLineCaption(7, QStringLiteral("Total"));
    // The grid is the filter's parent, so the filter lives as long as the grid does.
    g->installEventFilter(new FitOnResize(g));
    return g;
}

// The register with its tools above it and the line of events below it.
QWidget *makeRegisterPanel()
{
    auto *panel = new QWidget;
    auto *v = new QVBoxLayout(panel);
    auto *tools = new QHBoxLayout;
    auto *filter = new QLineEdit;
    filter->setObjectName(QStringLiteral("txtFilter"));
    filter->setPlaceholderText(QStringLiteral("Filter names"));
    auto *exportButton = new QPushButton(QStringLiteral("Export"));
    auto *saveButton = new QPushButton(QStringLiteral("Save columns"));
    auto *loadButton = new QPushButton(QStringLiteral("Load columns"));
    auto *restoreButton = new QPushButton(QStringLiteral("Restore order"));
    tools->addWidget(filter, 1);
    for (QPushButton *b : {exportButton, saveButton, loadButton, restoreButton})
        tools->addWidget(b);
    v->addLayout(tools);
    // The cast holds because makeRegister creates a ZereZive behind its QWidget pointer.
    auto *g = static_cast<ZereZive *>(makeRegister());
    v->addWidget(g, 1);
    auto *status = new QLabel(QStringLiteral("Click a header to sort; type, F2 or double-click to edit."));
    status->setObjectName(QStringLiteral("lblEvents"));
    v->addWidget(status);

    // The old filter is dropped at each change, so a shorter text brings rows back and an empty
    // box shows the whole register.
    QObject::connect(filter, &QLineEdit::textChanged, g, [g](const QString &t) {
        g->FilterOff();
        if (!t.isEmpty())
            g->FilterOn(t, 2, 2);
    });
    QObject::connect(exportButton, &QPushButton::clicked, g, [g] { g->ExportGrid(QStringLiteral("Register")); });
    // Order and widths are stored under one key, which the load button must use as well.
    QObject::connect(saveButton, &QPushButton::clicked, g, [g, status] {
        g->ColOrderSave(QStringLiteral("Gallery.Register"));
        g->ColWidthsSave(QStringLiteral("Gallery.Register"));
        status->setText(QStringLiteral("Column order and widths saved."));
    });
    QObject::connect(loadButton, &QPushButton::clicked, g, [g] {
        g->ColOrderLoad(QStringLiteral("Gallery.Register"));
        g->ColWidthsLoad(QStringLiteral("Gallery.Register"));
        g->Refresh();
    });
    QObject::connect(restoreButton, &QPushButton::clicked, g, [g] { g->ColOrderRestore(); });
    // Holds a copy of the label's pointer. The connections below name `status` as their context,
    // so they end with the label and never write to a deleted one.
    auto say = [status](const QString &s) { status->setText(s); };
    QObject::connect(g, &ZereZive::RowColChanged, status, [g, say] {
        say(QStringLiteral("RowColChanged: row %1, column %2").arg(g->Row()).arg(g->Col()));
    });
    // The text and the flag come by reference and could be changed here; this handler only reads
    // the text and leaves the edit as it is.
    QObject::connect(g, &ZereZive::AfterEdit, status, [say](int r, int c, QString &v, bool &) {
        say(QStringLiteral("AfterEdit: row %1, column %2, \"%3\"").arg(r).arg(c).arg(v));
    });
    QObject::connect(g, &ZereZive::SortComplete, status, [say] { say(QStringLiteral("SortComplete")); });
    // The target position comes first in the signal, while the message names the source first: (3,
    // 1) reads "1 to 3".
    QObject::connect(g, &ZereZive::ColumnOrderChanged, status, [say](int to, int from) {
        say(QStringLiteral("ColumnOrderChanged: %1 to %2").arg(from).arg(to));
    });
    // Shows the hidden ID and not the row's position, so the number still names the same record
    // after a sort.
    QObject::connect(g, &ZereZive::DblClick, status, [g, say] {
        say(QStringLiteral("DblClick: record %1").arg(g->CellText(g->Row(), 0)));
    });
    QObject::connect(g, &ZereZive::RowCountChanged, status, [g, say] {
        say(QStringLiteral("RowCountChanged: %1 rows").arg(g->Rows()));
    });
    return panel;
}

// A small grid with a fixed set of rows that shows the features the register leaves out: caption,
// row numbers, check boxes and a progress column.
QWidget *makeFeatures()
{
    auto *g = new ZereZive;
    g->setObjectName(QStringLiteral("features"));
    g->resize(480, 330);
    g->SetRedraw(false);
    g->SetCaption(QStringLiteral("Fee heads"));
    g->SetShowRowNumbers(true);
    g->SetRowCheckBoxes(true);
    g->SetTotalsLineShow(true);
    g->SetThemeStyle(6);
    g->AddColumn("Fee head", 1800, 4, 0);
    g->AddColumn("Monthly", 1000, 6, 1, "#,##0.00");
    g->AddColumn("Paid", 600, 5, 3);
    g->AddColumn("Collected", 1300, 4, 4);
    g->Clear();
    // Names and amounts are matched by position, and the loop counts to 6; a new fee head needs an
    // entry in both lists and a higher bound.
    const char *heads[] = {"Tuition", "Admission", "Examination", "Computer", "Library", "Sports & Games"};
    const int amounts[] = {1500, 2500, 300, 250, 100, 150};
    for (int i = 0; i < 6; ++i) {
        // Gives three fields for four columns: "Collected" is filled by the progress call below,
        // with 15 for the first row up to 90 for the sixth. Odd values of i get "1" under "Paid".
        g->AddItem(QString::fromLatin1(heads[i]) + '\t' + QString::number(amounts[i]) + '\t' + (i % 2 ? "1" : "0"),
                   -1, i == 0);
        g->SetCellProgressValue(i, 3, 15 * (i + 1));
    }
    g->SetTotalsLineCaption(0, QStringLiteral("Total"));
    // Rows and columns count from 0, row first: this colours "Computer", and the next line makes
    // "Admission" bold.
    g->SetCellBackColor(3, 0, 0xC0FFFF);
    g->SetCellFontBold(1, 0, true);
    g->ColForceFit();
    g->SetRedraw(true);
    g->Refresh();
    g->SetFocusRectMode(2);
    g->RowColSet(4, 1);
    g->SetAllowEdit(true);
    g->SetEditMove(2);
    return g;
}

// Shows word wrap with rows of uneven content: the first and third have two phone numbers, the
// fourth a long father's name, and the second only short texts to compare with.
QWidget *makeAddressBook()
{
    auto *g = new ZereZive;
    g->setObjectName(QStringLiteral("addressBook"));
    g->resize(480, 330);
    g->SetRedraw(false);
    g->SetMinRowHeight(260);
    g->SetShowRowNumbers(true);
    g->SetShowRowNumbersVary(true);
    g->SetAllowWordWrap(true);
    g->SetColumnHeaderSmall(true);
    g->AddColumn("Name", 1500, 4, 0, "", "", 4, true);
    g->AddColumn("Father", 1500, 4, 0, "", "", 4, true);
    g->AddColumn("Contact No.", 1400, 4, 0, "", "", 4, true);
    g->AddColumn("Old Bal.", 1000, 6, 1, "0.00", "", 4, true);
    g->Clear();
    g->AddItem("Aarav Sharma\tRajesh Kumar Sharma\t98100 12345, 011-2345678\t1250");
    g->AddItem("Diya Patel\tMahesh Patel\t98200 54321\t0");
    g->AddItem("Kabir Singh\tGurpreet Singh Dhillon\t97000 11111, 97000 22222\t300.5");
    g->AddItem("Meera Iyer\tSubramanian Venkatesh Iyer\t94440 33333\t75");
    g->ColForceFit();
    g->SetRedraw(true);
    g->Refresh();
    return g;
}

} // namespace

// Registers the page before main runs; the lambda builds the widgets only when main asks for the
// tab. The register gets three fifths of the width, and the two small grids share the height of
// the rest equally.
static GalleryPage page("Grid", [] {
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->addWidget(makeRegisterPanel(), 3);
    // Made without a parent; addLayout below hands it and its grids to the page.
    auto *right = new QVBoxLayout;
    right->addWidget(makeFeatures(), 1);
    right->addWidget(makeAddressBook(), 1);
    h->addLayout(right, 2);
    return w;
});
