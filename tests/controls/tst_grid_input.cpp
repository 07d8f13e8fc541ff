// The grid driven by keys and the mouse: moving the current cell, selecting, editing, inserting
// and deleting, check boxes, resizing, column swap and drag, header sorting, dropped text, and the
// events the host sees, in their order.
#include "ZereZive.h"
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace ZereZiveDefs;

using Setup = std::function<void(ZereZive &)>;
// QTest keeps the values of a data table by their meta type, so this declaration is what lets
// addColumn<Setup> and QFETCH carry a function from a table row to its test.
Q_DECLARE_METATYPE(Setup)

namespace {

// Writes down every host event the grid raises, in order.
struct Recorder {
    QStringList log;
    // Connects to the grid once; a second call on the same grid would log these events twice. The
    // slots hold this recorder's address, so it must stay where it is after the call. The
    // arguments taken by reference are only read, which leaves a test's own handlers free to
    // change them.
    void attach(ZereZive &g)
    {
        // Captures the recorder by address and is itself copied into the slots below by their [=],
        // so they all append to the one log.
        auto add = [this](const QString &s) { log << s; };
        QObject::connect(&g, &ZereZive::Click, [=] { add("Click"); });
        QObject::connect(&g, &ZereZive::DblClick, [=] { add("DblClick"); });
        // Only the key code is written down; the second argument is dropped, so a modifier shows
        // in the log only as a key event of its own.
        QObject::connect(&g, &ZereZive::KeyDown, [=](int &k, int &) { add(QStringLiteral("KeyDown(%1)").arg(k)); });
        QObject::connect(&g, &ZereZive::KeyPress, [=](int &k) { add(QStringLiteral("KeyPress(%1)").arg(k)); });
        QObject::connect(&g, &ZereZive::KeyUp, [=](int &k, int &) { add(QStringLiteral("KeyUp(%1)").arg(k)); });
        QObject::connect(&g, &ZereZive::MouseDown, [=](int &, int &, float &, float &) { add("MouseDown"); });
        QObject::connect(&g, &ZereZive::MouseUp, [=](int &, int &, float &, float &) { add("MouseUp"); });
        QObject::connect(&g, &ZereZive::CellButtonClick, [=](int r, int c) { add(QStringLiteral("CellButtonClick(%1,%2)").arg(r).arg(c)); });
        QObject::connect(&g, &ZereZive::CellClick, [=](int r, int c, int &) { add(QStringLiteral("CellClick(%1,%2)").arg(r).arg(c)); });
        QObject::connect(&g, &ZereZive::ColumnClick, [=](int c) { add(QStringLiteral("ColumnClick(%1)").arg(c)); });
        QObject::connect(&g, &ZereZive::ColumnSizeChanged, [=](int c, int) { add(QStringLiteral("ColumnSizeChanged(%1)").arg(c)); });
        QObject::connect(&g, &ZereZive::ColumnOrderChanged, [=](int t, int f) { add(QStringLiteral("ColumnOrderChanged(%1,%2)").arg(t).arg(f)); });
        QObject::connect(&g, &ZereZive::RowCheckChanged, [=](int r) { add(QStringLiteral("RowCheckChanged(%1)").arg(r)); });
        QObject::connect(&g, &ZereZive::RowCountChanged, [=] { add("RowCountChanged"); });
        QObject::connect(&g, &ZereZive::RowColChanged, [=] { add("RowColChanged"); });
        QObject::connect(&g, &ZereZive::SelectionChanged, [=] { add("SelectionChanged"); });
        QObject::connect(&g, &ZereZive::SortComplete, [=] { add("SortComplete"); });
        QObject::connect(&g, &ZereZive::EditKeyPress, [=](int c, int &k) { add(QStringLiteral("EditKeyPress(%1,%2)").arg(c).arg(k)); });
        QObject::connect(&g, &ZereZive::BeforeEdit, [=](int r, int c, bool &) { add(QStringLiteral("BeforeEdit(%1,%2)").arg(r).arg(c)); });
        // Writes the value as it stands when this slot runs. Qt calls slots in the order they were
        // connected, so a handler connected before attach has already made its change: the row
        // "after edit may change the value" types ab and expects AB here.
        QObject::connect(&g, &ZereZive::AfterEdit, [=](int r, int c, QString &v, bool &) { add(QStringLiteral("AfterEdit(%1,%2,%3)").arg(r).arg(c).arg(v)); });
        QObject::connect(&g, &ZereZive::BeforeDelete, [=](int r, bool &) { add(QStringLiteral("BeforeDelete(%1)").arg(r)); });
        QObject::connect(&g, &ZereZive::AfterDelete, [=] { add("AfterDelete"); });
        QObject::connect(&g, &ZereZive::BeforeInsert, [=](int r, bool &) { add(QStringLiteral("BeforeInsert(%1)").arg(r)); });
        QObject::connect(&g, &ZereZive::AfterInsert, [=](int r) { add(QStringLiteral("AfterInsert(%1)").arg(r)); });
    }
    // The log without the events every move repeats (Scroll after each move of the current cell).
    QString text() const
    {
        QStringList l;
        for (const QString &s : log)
            if (s != QLatin1String("Scroll"))
                l << s;
        // One blank between entries gives a single string, so a test compares the whole sequence
        // at once and an extra, missing or misplaced event fails it.
        return l.join(' ');
    }
};

// A shown grid of four columns (name, amount, a check box, a note) and a few rows.
// A double click as the window system delivers it: press, release, double click, release.
void dblClick(QWidget *w, QPoint p)
{
    // On a widget, mouseDClick delivers the double click event alone, so the click before it and
    // the release after it are sent here. clickAndDoubleClick sees the result: one MouseDown, then
    // a MouseUp for each of the two releases.
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
    QTest::mouseDClick(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

// The window is the parent of the grid and of the line edit, so both go when the fixture goes. The
// constructor does not attach rec: a test does that itself, after its own setup, so that filling
// the grid and preparing it leave no entries.
struct Fixture {
    QWidget window;
    ZereZive *g;
    Recorder rec;
    explicit Fixture(int rows = 6, QSize size = QSize(520, 300))
    {
        auto *lay = new QVBoxLayout(&window);
        g = new ZereZive(&window);
        // A second widget that takes the focus, needed by tabMovesTheFocusOn: without it Tab would
        // have nowhere to go. The object name is how that test recognises it.
        auto *other = new QLineEdit(&window);
        other->setObjectName("other");
        lay->addWidget(g);
        lay->addWidget(other);
        window.resize(size);
        window.show();
        // Redrawing stays off while fonts, columns and rows are put in, and the Refresh after it
        // is turned on again draws the finished grid once, before a test measures anything.
        g->SetRedraw(false);
        // One named font for cells and header, so that row heights and text widths do not follow
        // the default font of the desktop the tests run on.
        const QFont f(QStringLiteral("Liberation Sans"), 9);
        g->SetFont(f);
        g->SetFontHeader(f);
        // The four columns together are narrower than the default window. That leaves an empty
        // band right of the last one, in which clickSelection and clickBesideTheColumnsRepaints
        // press; widening the columns would take it away.
        g->AddColumn("Name", 1800);
        g->AddColumn("Amount", 1200, 6, 1);
        g->AddColumn("Paid", 700, 5, 3);
        g->AddColumn("Note", 1800);
        static const char *names[] = {"Apple", "Banana", "Cherry", "Damson", "Elder", "Fig", "Grape", "Hazel"};
        // Row i holds a name, (i + 1) * 10, an unchecked box and n with the row number: row 2 is
        // Cherry, 30, 0, n2. Many expected values below rest on this. From row 8 on the names
        // repeat, so row 8 is Apple again.
        for (int i = 0; i < rows; ++i)
            g->AddItem(QStringLiteral("%1\t%2\t0\tn%3").arg(names[i % 8]).arg((i + 1) * 10).arg(i));
        g->SetRedraw(true);
        g->Refresh();
        g->setFocus();
        // Lets the pending show, layout and focus events run, so that positions read by the test
        // are final ones.
        QCoreApplication::processEvents();
    }
    // Makes a cell current and forgets the events of that move, so the log a test compares begins
    // with its own input.
    void startAt(int row, int col)
    {
        g->RowColSet(row, col);
        rec.log.clear();
    }
    // Keys as "Down", "Shift+End", "Ctrl+A", "x" (a character), sent to whoever holds the keys.
    void keys(const QString &spec)
    {
        // The keys are sent one after the other, each as a full press and release. Blanks separate
        // them, so the blank character itself has to be written as Space.
        for (const QString &k : spec.split(' ', Qt::SkipEmptyParts)) {
            Qt::KeyboardModifiers mods;
            QString name = k;
            // Takes the modifiers off from the left: Shift+End gives the Shift modifier and leaves
            // End. The size test keeps a lone plus sign as a character to type. A prefix other
            // than Shift or Ctrl is dropped without notice.
            while (name.contains('+') && name.size() > 1) {
                const QString m = name.section('+', 0, 0);
                if (m == "Shift")
                    mods |= Qt::ShiftModifier;
                else if (m == "Ctrl")
                    mods |= Qt::ControlModifier;
                name = name.section('+', 1);
            }
            // Names that stand for a key without a single character. A name not listed here is
            // sent by its first character only, so a misspelt one types a letter and raises no
            // error.
            static const QHash<QString, Qt::Key> named = {
                {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
                {"Home", Qt::Key_Home}, {"End", Qt::Key_End}, {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown},
                {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}, {"Del", Qt::Key_Delete},
                {"Ins", Qt::Key_Insert}, {"F2", Qt::Key_F2}, {"Space", Qt::Key_Space}, {"Tab", Qt::Key_Tab},
                {"Bksp", Qt::Key_Backspace}};
            // Chosen anew for each key, because the key before may have opened or closed the
            // editor. In "x y Enter" the x goes to the grid and opens the box, and y and Enter
            // then go to the box. With no widget in focus the grid gets the key.
            QWidget *target = g->txtEdit->isVisible() && g->txtEdit->hasFocus() ? static_cast<QWidget *>(g->txtEdit)
                                                                                 : QApplication::focusWidget();
            if (!target)
                target = g;
            if (named.contains(name))
                QTest::keyClick(target, named.value(name), mods);
            else
                QTest::keyClick(target, name.at(0).toLatin1(), mods);
        }
    }
    // Rows come out in ascending order, so the expected lists must be written in that order too,
    // whatever the order of the clicks.
    QList<int> selected() const
    {
        QList<int> s;
        for (int r = 0; r < g->Rows(); ++r)
            if (g->RowSelected(r))
                s << r;
        return s;
    }
    // The centre of a cell, and of a column header, in the grid's drawing coordinates.
    QPoint cell(int row, int colPos) const
    {
        // The column is given by its position in the shown order, not by its index: with
        // ColumnOrder {3, 1, 0, 2}, position 0 is column 3. ColumnEdges fills in the left and
        // right edges that the centre is taken from.
        GRect e;
        g->ColumnEdges(colPos, e);
        return QPoint((e.left + e.right) / 2, g->RowTop(row) + g->RowAt(row).Height / 2);
    }
    QPoint header(int colPos) const
    {
        GRect e;
        g->ColumnEdges(colPos, e);
        return QPoint((e.left + e.right) / 2, g->Metrics.HeaderHeight / 2);
    }
    // Mouse events must go to the viewport, the widget of a scroll area that receives them and
    // whose coordinates cell() and header() use. Keys go to the grid or its editor instead.
    QWidget *vp() const { return g->viewport(); }
};

} // namespace

// QTest runs the private slots; one whose name ends in _data fills the table for the test of the
// same name, which then runs once for each row. Tests build their own Fixture, so none depends on
// what another did to its grid.
class TestGridInput : public QObject {
    Q_OBJECT
private slots:
    // Fixes the number format for the whole run: texts such as 12.5 and 105. are expected with a
    // full stop, whatever the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void keyboard_data();
    void keyboard();
    void pageKeysScrollWithoutMoving();
    void typeAheadSearch();
    void tabMovesTheFocusOn();

    void editing_data();
    void editing();
    void afterEditCancelKeepsTheEditOpen();
    void controlCharactersNeverOpenTheEditor_data();
    void controlCharactersNeverOpenTheEditor();
    void lockedColumnNeverEdits();
    void numberCellRefusesLetters();
    void inputFilter_data();
    void inputFilter();
    void enterMovesByEditMove();
    void boundControlEdits();

    void clickAndDoubleClick();
    void clickSelection_data();
    void clickSelection();
    void checkBoxes();
    void columnResizeByDragging();
    void columnSwapAndDrag();
    void headerClicksSort();
    void ctrlHeaderClickAfterColumnsMoved();
    void clickBesideTheColumnsRepaints_data();
    void clickBesideTheColumnsRepaints();
    void droppedText();
    void progressValueFollowsMovedColumns();
    void wheelAndEnterLeave();
    void scrollBarArrowsStepOverHiddenRows();
    void ctrlEndWithTotalsLine_data();
    void ctrlEndWithTotalsLine();
    void tooltips();
    void tooltipOnlyForCutText_data();
    void tooltipOnlyForCutText();
};

// A row gives the preparation, the start cell, the keys, and then the current cell, selection, row
// count and events expected afterwards. KeyDown and KeyUp carry the code of the key, 40 for Down,
// while KeyPress carries the code of the character, 1 for Ctrl+A.
void TestGridInput::keyboard_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startCol");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("events");

    const Setup none = [](ZereZive &) {};
    // For a moving key the grid acts first and raises KeyDown afterwards, so the host finds the
    // new row already current. SelectionChanged comes before RowColChanged here; a mouse click
    // raises the two the other way round.
    QTest::newRow("down moves and selects") << none << 0 << 0 << "Down" << 1 << 0 << QList<int>{1} << 6
                                            << "SelectionChanged RowColChanged KeyDown(40) KeyUp(40)";
    // The move stops at the edge instead of wrapping, and since nothing changed, only the key's
    // own events are raised.
    QTest::newRow("up on the first row stays") << none << 0 << 0 << "Up" << 0 << 0 << QList<int>{0} << 6
                                               << "KeyDown(38) KeyUp(38)";
    QTest::newRow("down on the last row stays") << none << 5 << 0 << "Down" << 5 << 0 << QList<int>{5} << 6
                                                << "KeyDown(40) KeyUp(40)";
    // A move within the row leaves the selection alone, hence three times RowColChanged and no
    // SelectionChanged. The columns run 0, 1, 2, 1.
    QTest::newRow("right and left") << none << 1 << 0 << "Right Right Left" << 1 << 1 << QList<int>{1} << 6
                                    << "RowColChanged KeyDown(39) KeyUp(39) RowColChanged KeyDown(39) KeyUp(39) "
                                       "RowColChanged KeyDown(37) KeyUp(37)";
    // Column 1 is locked, so one press of Right goes from column 0 straight to 2 and raises a
    // single RowColChanged.
    QTest::newRow("right skips a locked column") << Setup([](ZereZive &g) { g.SetColLocked(1, true); }) << 0 << 0
                                                 << "Right" << 0 << 2 << QList<int>{0} << 6
                                                 << "RowColChanged KeyDown(39) KeyUp(39)";
    // Without a modifier, End and Home work within the row: from column 1 to column 3 here, and
    // row 2 stays current.
    QTest::newRow("end and home take the last and first column") << none << 2 << 1 << "End" << 2 << 3 << QList<int>{2}
                                                                 << 6 << "RowColChanged KeyDown(35) KeyUp(35)";
    QTest::newRow("home") << none << 2 << 2 << "Home" << 2 << 0 << QList<int>{2} << 6
                          << "RowColChanged KeyDown(36) KeyUp(36)";
    // With Ctrl the same key works on rows: row 2 to row 5 while the column stays 0. QTest also
    // presses and releases the modifier itself, which gives the KeyDown(17) and KeyUp(17) around
    // the rest.
    QTest::newRow("ctrl end and ctrl home") << none << 2 << 0 << "Ctrl+End" << 5 << 0 << QList<int>{5} << 6
                                            << "KeyDown(17) SelectionChanged RowColChanged KeyDown(35) KeyUp(35) KeyUp(17)";
    QTest::newRow("ctrl home") << none << 4 << 0 << "Ctrl+Home" << 0 << 0 << QList<int>{0} << 6
                               << "KeyDown(17) SelectionChanged RowColChanged KeyDown(36) KeyUp(36) KeyUp(17)";
    QTest::newRow("down passes a locked row") << Setup([](ZereZive &g) { g.SetRowLocked(1, true); }) << 0 << 0
                                              << "Down" << 2 << 0 << QList<int>{2} << 6
                                              << "SelectionChanged RowColChanged KeyDown(40) KeyUp(40)";
    QTest::newRow("down passes a hidden row") << Setup([](ZereZive &g) { g.SetRowVisible(1, false); }) << 0 << 0
                                              << "Down" << 2 << 0 << QList<int>{2} << 6
                                              << "SelectionChanged RowColChanged KeyDown(40) KeyUp(40)";
    // The range grows from row 1, where the selection began: the first press selects 1 and 2, the
    // second 1 to 3. Each key is sent with its own press and release of Shift, so the start of the
    // range has to outlast that release.
    QTest::newRow("shift down extends with multiselect 1")
        << Setup([](ZereZive &g) { g.SetMultiSelect(1); }) << 1 << 0 << "Shift+Down Shift+Down" << 3 << 0
        << QList<int>{1, 2, 3} << 6
        << "KeyDown(16) SelectionChanged RowColChanged KeyDown(40) KeyUp(40) KeyUp(16) "
           "KeyDown(16) SelectionChanged RowColChanged KeyDown(40) KeyUp(40) KeyUp(16)";
    // In this mode Shift does not extend the selection: the row moves from 1 to 2 and only 2 is
    // selected.
    QTest::newRow("shift down moves with multiselect 2")
        << Setup([](ZereZive &g) { g.SetMultiSelect(2); }) << 1 << 0 << "Shift+Down" << 2 << 0 << QList<int>{2} << 6
        << "KeyDown(16) SelectionChanged RowColChanged KeyDown(40) KeyUp(40) KeyUp(16)";
    // Shift+End goes to the last row, as Ctrl+End does, and extends on the way: from row 3 the
    // rows 3, 4 and 5 are selected.
    QTest::newRow("shift end selects to the last row")
        << Setup([](ZereZive &g) { g.SetMultiSelect(1); }) << 3 << 0 << "Shift+End" << 5 << 0 << QList<int>{3, 4, 5}
        << 6 << "KeyDown(16) SelectionChanged RowColChanged KeyDown(35) KeyUp(35) KeyUp(16)";
    // Selecting everything does not move the current cell, so row 2 stays current and no
    // RowColChanged is raised.
    QTest::newRow("ctrl a selects all with multiselect 2")
        << Setup([](ZereZive &g) { g.SetMultiSelect(2); }) << 2 << 0 << "Ctrl+A" << 2 << 0
        << QList<int>{0, 1, 2, 3, 4, 5} << 6 << "KeyDown(17) SelectionChanged KeyDown(65) KeyPress(1) KeyUp(65) KeyUp(17)";
    QTest::newRow("ctrl a without multiselect does nothing") << none << 2 << 0 << "Ctrl+A" << 2 << 0 << QList<int>{2}
                                                            << 6 << "KeyDown(17) KeyDown(65) KeyPress(1) KeyUp(65) KeyUp(17)";
    // Row 2 is removed and the row after it takes its number, so row 2 is still current and
    // selected although it is another record. Six rows become five.
    QTest::newRow("delete removes the current row")
        << Setup([](ZereZive &g) { g.SetAllowDelete(true); }) << 2 << 0 << "Del" << 2 << 0 << QList<int>{2} << 5
        << "BeforeDelete(2) RowCountChanged AfterDelete KeyDown(46) KeyUp(46)";
    // No row follows to take number 5, so the current row becomes -1 while the selection falls to
    // row 4, now the last. RowColChanged is raised twice, before the count changes and again after
    // AfterDelete; a handler must expect a current row of -1.
    QTest::newRow("delete of the last row leaves no current row")
        << Setup([](ZereZive &g) { g.SetAllowDelete(true); }) << 5 << 0 << "Del" << -1 << 0 << QList<int>{4} << 5
        << "BeforeDelete(5) RowColChanged RowCountChanged AfterDelete RowColChanged KeyDown(46) KeyUp(46)";
    QTest::newRow("delete is the host's when not allowed") << none << 2 << 0 << "Del" << 2 << 0 << QList<int>{2} << 6
                                                          << "KeyDown(46) KeyUp(46)";
    // Start row -1 makes the test leave out startAt, so the grid is used as the fixture leaves it,
    // with no current cell.
    QTest::newRow("delete without a current row does nothing")
        << Setup([](ZereZive &g) { g.SetAllowDelete(true); }) << -1 << -1 << "Del" << -1 << -1 << QList<int>{} << 6
        << "KeyDown(46) KeyUp(46)";
    // With FocusRectMode 2, Del empties the current cell and keeps the row: the count stays 6. The
    // host sees the events of an edit and of a delete interleaved, and AfterEdit carries the empty
    // text.
    QTest::newRow("delete in cell mode clears the cell")
        << Setup([](ZereZive &g) {
               g.SetAllowDelete(true);
               g.SetFocusRectMode(2);
           })
        << 2 << 1 << "Del" << 2 << 1 << QList<int>{2} << 6
        << "BeforeEdit(2,1) BeforeDelete(2) AfterEdit(2,1,) AfterDelete KeyDown(46) KeyUp(46)";
    // The new row takes number 2 and pushes the old row 2 down, so seven rows are left. It is
    // already current and selected when AfterInsert is raised.
    QTest::newRow("insert puts a new row at the current one")
        << Setup([](ZereZive &g) { g.SetAllowInsert(true); }) << 2 << 0 << "Ins" << 2 << 0 << QList<int>{2} << 7
        << "BeforeInsert(2) RowCountChanged RowColChanged SelectionChanged AfterInsert(2) RowColChanged "
           "KeyDown(45) KeyUp(45)";
    QTest::newRow("space toggles the row check box")
        << Setup([](ZereZive &g) { g.SetRowCheckBoxes(true); }) << 1 << 0 << "Space" << 1 << 0 << QList<int>{1} << 6
        << "RowCheckChanged(1) KeyDown(32) KeyPress(32) KeyUp(32)";
    // Column 2 holds check boxes, so Space runs a whole edit at once, BeforeEdit and then
    // AfterEdit with the new value True, and the editor is not opened.
    QTest::newRow("space toggles a check-box cell")
        << Setup([](ZereZive &g) { g.SetAllowEdit(true); }) << 1 << 2 << "Space" << 1 << 2 << QList<int>{1} << 6
        << "BeforeEdit(1,2) AfterEdit(1,2,True) KeyDown(32) KeyPress(32) KeyUp(32)";
}

// The recorder is attached only after the setup and the start cell, so the log holds what the keys
// caused and nothing else.
void TestGridInput::keyboard()
{
    QFETCH(Setup, setup);
    QFETCH(int, startRow);
    QFETCH(int, startCol);
    QFETCH(QString, keys);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QList<int>, selection);
    QFETCH(int, rows);
    QFETCH(QString, events);

    Fixture f;
    setup(*f.g);
    // A start row of -1 stands for no current cell and must not reach startAt.
    if (startRow >= 0)
        f.startAt(startRow, startCol);
    f.rec.attach(*f.g);
    f.rec.log.clear();
    f.keys(keys);
    QCOMPARE(f.rec.text(), events);
    QCOMPARE(f.g->Row(), row);
    QCOMPARE(f.g->Col(), col);
    QCOMPARE(f.selected(), selection);
    QCOMPARE(f.g->Rows(), rows);
}

void TestGridInput::pageKeysScrollWithoutMoving()
{
    Fixture f(40);
    f.startAt(0, 0);
    f.rec.attach(*f.g);
    // Forty rows are more than the window shows. The check below makes sure of it, because with
    // every row in view there would be nothing to scroll and the test would prove nothing.
    const int lastShown = f.g->RowLastVisible();
    QVERIFY(lastShown > 3 && lastShown < 39);
    f.keys("PgDn");
    // One page down puts the row that was last in view at the top, so one row is carried over
    // between pages. The scroll value is the number of the top row.
    QCOMPARE(f.g->ScrollValue(1), lastShown);
    QCOMPARE(f.g->Row(), 0);
    QCOMPARE(f.rec.text(), QString("KeyDown(34) KeyUp(34)"));
    f.keys("PgUp");
    QVERIFY(f.g->ScrollValue(1) < lastShown);
    QCOMPARE(f.g->Row(), 0);
    // Down from the row now shown first... the current row is above the view: it moves one row
    // and the view brings it back.
    f.keys("Down");
    QCOMPARE(f.g->Row(), 1);
}

void TestGridInput::typeAheadSearch()
{
    Fixture f(8);
    qint64 now = 10000;
    // The grid takes its time from this function, so the test sets the pauses between keys exactly
    // and does not have to wait for them.
    f.g->TickCount = [&] { return now; };
    f.startAt(0, 0);
    f.keys("c");
    QCOMPARE(f.g->Row(), 2); // Cherry
    // After 300 the second letter still joins the first and gives ch; after 1000, further down,
    // the text starts afresh. The limit has to lie between the two.
    now += 300;
    f.keys("h");
    QCOMPARE(f.g->TypeAheadText, QString("ch"));
    QCOMPARE(f.g->Row(), 2);
    now += 1000; // a pause starts a new text
    f.keys("g");
    QCOMPARE(f.g->TypeAheadText, QString("g"));
    QCOMPARE(f.g->Row(), 6); // Grape
    // The found row becomes current without being selected.
    QVERIFY(!f.g->RowSelected(6));
    // A Ctrl combination does not search.
    now += 2000;
    // If the combination did search, the long pause before it would have started a new text, so
    // the unchanged g shows that it was left out.
    f.keys("Ctrl+A");
    QCOMPARE(f.g->TypeAheadText, QString("g"));
}

void TestGridInput::tabMovesTheFocusOn()
{
    Fixture f;
    f.startAt(1, 0);
    f.rec.attach(*f.g);
    // A window gets the focus some time after it is shown, so the test waits for it instead of
    // checking once.
    QTRY_VERIFY(f.g->hasFocus());
    QTest::keyClick(f.g, Qt::Key_Tab);
    QTRY_VERIFY(!f.g->hasFocus());
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), QString("other"));
    QCOMPARE(f.g->Row(), 1);
    // Qt uses Tab to move the focus before the widget's key handler runs, so the host gets no
    // KeyDown for it.
    QVERIFY(!f.rec.log.join(' ').contains("KeyDown"));
}

// The rows edit cell (2, 3), which starts as n2. They cover how an edit opens, how it ends and
// whether the value is stored; the pending column says whether the editor should still be open at
// the end.
void TestGridInput::editing_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");     // the cell (2, Note) afterwards
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("events");

    const Setup none = [](ZereZive &) {};
    // The opening key is handled by the grid, so BeforeEdit and EditKeyPress come before KeyPress.
    // For the second key the box has the focus and KeyPress comes first. Enter raises KeyDown
    // before the commit. With no edit move set, the current cell stays.
    QTest::newRow("typing opens with the character, enter commits")
        << none << "x y Enter" << "xy" << false
        << "KeyDown(88) BeforeEdit(2,3) EditKeyPress(3,120) KeyPress(120) KeyUp(88) KeyDown(89) KeyPress(121) "
           "EditKeyPress(3,121) KeyUp(89) KeyDown(13) AfterEdit(2,3,xy) SelectionChanged KeyUp(13)";
    // Escape drops the typed text: there is no AfterEdit and the cell still reads n2.
    QTest::newRow("escape cancels") << none << "x Esc" << "n2" << false
                                    << "KeyDown(88) BeforeEdit(2,3) EditKeyPress(3,120) KeyPress(120) KeyUp(88) "
                                       "KeyDown(27) KeyUp(27)";
    // F2 opens the box with its text selected, so End is needed first: without it the z would
    // replace n2 instead of following it. The closing F2 raises AfterEdit but no SelectionChanged,
    // which Enter does raise.
    QTest::newRow("f2 opens with the cell's text, f2 commits without a move")
        << none << "F2 End z F2" << "n2z" << false
        << "BeforeEdit(2,3) KeyDown(113) KeyUp(113) KeyDown(35) KeyUp(35) KeyDown(90) KeyPress(122) "
           "EditKeyPress(3,122) KeyUp(90) AfterEdit(2,3,n2z) KeyDown(113) KeyUp(113)";
    // The handler sets the flag it gets by reference, and that stops the box from opening. There
    // is no EditKeyPress, but the key's remaining events still reach the host.
    QTest::newRow("before edit cancelled opens nothing")
        << Setup([](ZereZive &g) { QObject::connect(&g, &ZereZive::BeforeEdit, [](int, int, bool &c) { c = true; }); })
        << "x" << "n2" << false << "KeyDown(88) BeforeEdit(2,3) KeyPress(120) KeyUp(88)";
    QTest::newRow("an unchanged text raises no after edit") << none << "F2 Enter" << "n2" << false
                                                            << "BeforeEdit(2,3) KeyDown(113) KeyUp(113) "
                                                               "KeyDown(13) SelectionChanged KeyUp(13)";
    QTest::newRow("after edit may change the value")
        << Setup([](ZereZive &g) {
               QObject::connect(&g, &ZereZive::AfterEdit, [](int, int, QString &v, bool &) { v = v.toUpper(); });
           })
        << "a b Enter" << "AB" << false
        << "KeyDown(65) BeforeEdit(2,3) EditKeyPress(3,97) KeyPress(97) KeyUp(65) KeyDown(66) KeyPress(98) "
           "EditKeyPress(3,98) KeyUp(66) KeyDown(13) AfterEdit(2,3,AB) SelectionChanged KeyUp(13)";
    // The text opens selected, so the first backspace empties the box; the second finds nothing to
    // delete and raises its events all the same. The two blanks are then stored as an empty text.
    QTest::newRow("only blanks store an empty text") << none << "F2 Bksp Bksp Space Space Enter" << "" << false
        << "BeforeEdit(2,3) KeyDown(113) KeyUp(113) KeyDown(8) KeyPress(8) EditKeyPress(3,8) KeyUp(8) KeyDown(8) "
           "KeyPress(8) EditKeyPress(3,8) KeyUp(8) KeyDown(32) KeyPress(32) EditKeyPress(3,32) KeyUp(32) "
           "KeyDown(32) KeyPress(32) EditKeyPress(3,32) KeyUp(32) KeyDown(13) AfterEdit(2,3,) SelectionChanged "
           "KeyUp(13)";
    // The commit comes before the move: AfterEdit names row 2, and only then do the selection and
    // the current row go to row 3.
    QTest::newRow("down commits and moves") << none << "x Down" << "x" << false
        << "KeyDown(88) BeforeEdit(2,3) EditKeyPress(3,120) KeyPress(120) KeyUp(88) AfterEdit(2,3,x) "
           "SelectionChanged RowColChanged KeyDown(40) KeyUp(40)";
}

void TestGridInput::editing()
{
    QFETCH(Setup, setup);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(bool, pending);
    QFETCH(QString, events);

    Fixture f;
    f.g->SetAllowEdit(true);
    // Runs before the recorder is attached, so a handler connected by the setup is called first
    // and the log shows the value it left.
    setup(*f.g);
    f.startAt(2, 3);
    f.rec.attach(*f.g);
    // Filling the grid must not count as a change, or the three checks at the end would be true
    // for every row of the table.
    QVERIFY(!f.g->CellsChanged());
    f.keys(keys);
    QCOMPARE(f.rec.text(), events);
    QCOMPARE(f.g->CellText(2, 3), text);
    QCOMPARE(f.g->EditPending(), pending);
    QCOMPARE(f.g->txtEdit->isVisible(), pending);
    // A committed change marks the cell, its row and the grid as changed.
    const bool changed = f.rec.log.join(' ').contains("AfterEdit");
    // The expected mark is taken from the log: a row with an AfterEdit must leave the cell, its
    // row and the grid marked, and one without, such as escape, must leave all three unmarked.
    QCOMPARE(f.g->CellChanged(2, 3), changed);
    QCOMPARE(f.g->RowChanged(2), changed);
    QCOMPARE(f.g->CellsChanged(), changed);
}

void TestGridInput::afterEditCancelKeepsTheEditOpen()
{
    Fixture f;
    f.g->SetAllowEdit(true);
    bool refuse = true;
    // Holds the flag by reference, so setting refuse to false later lets the same open edit go
    // through without another handler.
    QObject::connect(f.g, &ZereZive::AfterEdit, [&](int, int, QString &, bool &c) { c = refuse; });
    f.startAt(2, 1);
    // Down would commit and move on. As the commit is refused, the move is dropped as well: the
    // box stays open on row 2 and the cell keeps its 30.
    f.keys("7 Down");
    QVERIFY(f.g->EditPending());
    QVERIFY(f.g->txtEdit->isVisible());
    QCOMPARE(f.g->Row(), 2);
    QCOMPARE(f.g->CellText(2, 1), QString("30"));
    // A header click does not sort while the commit is refused.
    f.g->SetAllowColumnSort(true);
    f.g->Sort(0, 1);
    QCOMPARE(f.g->CellText(0, 0), QString("Apple"));
    QVERIFY(f.g->EditPending());
    refuse = false;
    // The box is still open, so Enter goes to it and the 7 typed earlier is committed now.
    f.keys("Enter");
    QVERIFY(!f.g->EditPending());
    QCOMPARE(f.g->CellText(2, 1), QString("7"));
    // The total follows the commit: with 7 in place of 30 the column adds up to 187, not 210.
    QCOMPARE(f.g->TotalsCol(1), 10.0 + 20 + 7 + 40 + 50 + 60);
}

// These keys carry a character code too, for example 27 for escape and 13 for enter. Codes below
// 32 must not count as typed text, or the editor would open with an unprintable character in it.
void TestGridInput::controlCharactersNeverOpenTheEditor_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("escape") << "Esc";
    QTest::newRow("backspace") << "Bksp";
    QTest::newRow("ctrl+b") << "Ctrl+B";
    QTest::newRow("enter") << "Enter";
}

void TestGridInput::controlCharactersNeverOpenTheEditor()
{
    QFETCH(QString, keys);
    Fixture f;
    f.g->SetAllowEdit(true);
    f.startAt(1, 0);
    QSignalSpy before(f.g, &ZereZive::BeforeEdit);
    f.keys(keys);
    QVERIFY(!f.g->EditPending());
    // The host is not even asked: the key has to be turned away before BeforeEdit is raised.
    QCOMPARE(before.count(), 0);
    QCOMPARE(f.g->CellText(1, 0), QString("Banana"));
}

void TestGridInput::lockedColumnNeverEdits()
{
    Fixture f;
    f.g->SetAllowEdit(true);
    f.g->SetColLocked(3, true);
    QSignalSpy before(f.g, &ZereZive::BeforeEdit);
    // Even the call that forces an edit respects the lock. It does the first half, making the cell
    // current, and stops before BeforeEdit.
    f.g->ForceCellEdit(1, 3);
    QCOMPARE(f.g->Col(), 3); // the column is current, but not edited
    QVERIFY(!f.g->EditPending());
    f.keys("x F2");
    QVERIFY(!f.g->EditPending());
    dblClick(f.vp(), f.cell(1, 3));
    QVERIFY(!f.g->EditPending());
    QCOMPARE(before.count(), 0);
    // An unlocked column opens through the same call.
    f.g->ForceCellEdit(1, 0, true);
    QVERIFY(f.g->EditPending());
    // The third argument opens the box empty although the cell holds Banana; without it the box
    // starts with the cell's text.
    QCOMPARE(f.g->txtEdit->text(), QString());
}

void TestGridInput::numberCellRefusesLetters()
{
    Fixture f;
    f.g->SetAllowEdit(true);
    f.startAt(0, 1);
    // The cell holds 10. End drops the selection, the letters a and b are refused, and 5 and the
    // full stop are added, which gives 105. in the box.
    f.keys("F2 End a 5 . b");
    QCOMPARE(f.g->txtEdit->text(), QString("105."));
    // A paste of letters into the number box is refused whole; a long text is cut at the box's limit.
    QApplication::clipboard()->setText("12abc");
    f.g->txtEdit->paste();
    QCOMPARE(f.g->txtEdit->text(), QString("105."));
    f.keys("Enter");
    // The text is stored as it was typed: the trailing full stop is not tidied away.
    QCOMPARE(f.g->CellText(0, 1), QString("105."));
    f.startAt(0, 3);
    f.keys("F2");
    QApplication::clipboard()->setText(QString(100000, 'w'));
    f.g->txtEdit->paste();
    f.keys("Enter");
    QVERIFY(f.g->CellText(0, 3).size() <= 32767);
    // Shows that the long paste was cut and not refused: a refused one would have left the short
    // text n0.
    QVERIFY(f.g->CellText(0, 3).size() > 1000);
}

// The filter is set on the Note column. The codes column lists what EditKeyPress reports for each
// key, and the text column what ends up in the box and then in the cell.
void TestGridInput::inputFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codes"); // the characters EditKeyPress saw, 0 for a filtered one
    // The letter a is not in the filter and arrives as 0. The full stop is not in it either, yet
    // arrives as 46 and is stored, so 1 a . 2 gives 1.2.
    QTest::newRow("digits only, the full stop always passes")
        << "0123456789" << "1 a . 2" << "1.2" << "49 0 46 50";
    QTest::newRow("backspace passes a filter without it") << "xyz" << "x Bksp y" << "y" << "120 8 121";
    QTest::newRow("the filter is case-sensitive") << "abc" << "a Shift+A b" << "ab" << "97 0 98";
    // The event still carries the character as typed, 65 for A, while the box receives the small
    // letter. The conversion therefore does not show in the codes.
    QTest::newRow("lower case") << "<" << "Shift+A b Shift+C" << "abc" << "65 98 67";
    QTest::newRow("upper case") << ">" << "a Shift+B c" << "ABC" << "97 66 99";
    QTest::newRow("no filter") << "" << "a 1 ." << "a1." << "97 49 46";
}

void TestGridInput::inputFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, codes);
    Fixture f;
    f.g->SetAllowEdit(true);
    f.g->SetColInputFilter(3, filter);
    QStringList seen;
    QObject::connect(f.g, &ZereZive::EditKeyPress, [&](int col, int &k) {
        QCOMPARE(col, 3);
        seen << QString::number(k);
    });
    f.startAt(2, 3);
    // F2 opens the box with n2 selected, so one backspace is enough to empty it before the keys of
    // the row are typed.
    f.keys("F2 Bksp " + keys);
    QCOMPARE(f.g->txtEdit->text(), text);
    QCOMPARE(seen.mid(1).join(' '), codes); // the first is the backspace that emptied the box
    f.keys("Enter");
    QCOMPARE(f.g->CellText(2, 3), text);
}

void TestGridInput::enterMovesByEditMove()
{
    Fixture f;
    f.g->SetAllowEdit(true);
    // The edit move says where a committing key goes next: 2 is down, 1 is right. Here q is stored
    // in (1, 0) and row 2 becomes current.
    f.g->SetEditMove(2);
    f.startAt(1, 0);
    f.keys("q Enter");
    QCOMPARE(f.g->CellText(1, 0), QString("q"));
    QCOMPARE(f.g->Row(), 2);
    f.g->SetEditMove(1);
    f.keys("w Enter");
    QCOMPARE(f.g->CellText(2, 0), QString("w"));
    QCOMPARE(f.g->Col(), 1);
    QCOMPARE(f.selected(), QList<int>{2});
    // Right from the last column wraps to the first; down from the last row stays there, also
    // when the text is unchanged and when the host commits with a move.
    f.startAt(2, 3);
    f.keys("F2 Enter"); // nothing typed: the commit still moves
    QCOMPARE(f.g->Col(), 0);
    f.g->ForceCellEdit(2, 3);
    // A commit by the host with the move argument set behaves like Enter: from column 3 it wraps
    // to column 0 and stays on row 2.
    QVERIFY(f.g->UpdateCell(true));
    QCOMPARE(f.g->Col(), 0);
    QCOMPARE(f.g->Row(), 2);
    f.g->SetEditMove(2);
    f.startAt(5, 0);
    f.g->ForceCellEdit(); // on the current cell
    QVERIFY(f.g->EditPending());
    QCOMPARE(f.g->EditCol, 0);
    QVERIFY(f.g->UpdateCell(true));
    // Row 5 is the last of six, so moving down has nowhere to go; the commit still closes the
    // edit.
    QCOMPARE(f.g->Row(), 5);
    QCOMPARE(f.g->Col(), 0);
    QVERIFY(!f.g->EditPending());
}

void TestGridInput::boundControlEdits()
{
    Fixture f;
    f.g->SetAllowEdit(true);
    // The control is a child of the window and not of the grid, so the grid has to translate the
    // cell's position into the coordinates of the control's own parent. The position check below
    // does the same sum.
    auto *box = new QLineEdit(&f.window);
    box->hide();
    f.g->BindControl(3, box, 4 | 8 | 2); // left, top and width; the height stays the box's own
    // Read before the edit opens, to show later that a bound control keeps its height when height
    // is not among the flags.
    const int ownHeight = box->height();
    f.g->ForceCellEdit(2, 3);
    QVERIFY(f.g->EditPending());
    QVERIFY(box->isVisible());
    QVERIFY(!f.g->txtEdit->isVisible());
    GRect e;
    f.g->ColumnEdges(3, e);
    QCOMPARE(box->pos(), f.vp()->mapTo(&f.window, QPoint(e.left + 1, f.g->RowTop(2) + 1)));
    // The control starts one pixel inside the left edge of the cell and ends at its right edge: a
    // cell from 100 to 220 gives a left of 101 and a width of 119.
    QCOMPARE(box->width(), e.right - e.left - 1);
    QCOMPARE(box->height(), ownHeight);
    // The grid does not read the control: the host hands the value over in AfterEdit.
    QObject::connect(f.g, &ZereZive::AfterEdit, [&](int, int, QString &v, bool &) {
        // QCOMPARE inside a lambda returns from the lambda only. After a failure here the value is
        // not handed over and the test runs on to its next check.
        QCOMPARE(v, QString());
        v = box->text();
    });
    box->setText("from the host");
    QVERIFY(f.g->UpdateCell());
    QCOMPARE(f.g->CellText(2, 3), QString("from the host"));
    QVERIFY(!box->isVisible());
    // Unbound again, the column takes the grid's own box.
    f.g->BindControl(3, nullptr);
    f.g->ForceCellEdit(2, 3);
    QVERIFY(f.g->txtEdit->isVisible());
    try {
        // The columns run from 0 to 3, so 9 must raise the grid's error; reaching the line after
        // it means that no error came.
        f.g->BindControl(9, box);
        QFAIL("expected an error");
    } catch (const ZereZiveError &err) {
        QCOMPARE(err.number(), 9);
    }
}

void TestGridInput::clickAndDoubleClick()
{
    Fixture f;
    f.rec.attach(*f.g);
    int rowAtDblClick = -2;
    // Notes the current row at the moment of the event, because the host reads it inside its
    // handler: it must already be the row that was clicked.
    QObject::connect(f.g, &ZereZive::DblClick, [&] { rowAtDblClick = f.g->Row(); });
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.cell(3, 1));
    // The press moves the current cell and then raises MouseDown. The release raises the rest,
    // with ColumnClick before MouseUp and CellClick last.
    QCOMPARE(f.rec.text(), QString("RowColChanged SelectionChanged MouseDown ColumnClick(1) MouseUp Click CellClick(3,1)"));
    QCOMPARE(f.g->Row(), 3);
    QCOMPARE(f.g->Col(), 1);
    f.rec.log.clear();
    dblClick(f.vp(), f.cell(4, 0));
    // The second release raises ColumnClick and MouseUp but not another Click, so the host gets
    // one Click and one DblClick.
    QCOMPARE(f.rec.text(), QString("RowColChanged SelectionChanged MouseDown ColumnClick(0) MouseUp "
                                   "Click CellClick(4,0) DblClick ColumnClick(0) MouseUp"));
    QCOMPARE(rowAtDblClick, 4);
    // Presses in the header band or below the rows raise no Click or DblClick.
    f.rec.log.clear();
    // Three pixels above the bottom of the viewport lies below the six rows of the fixture, so no
    // cell is hit.
    dblClick(f.vp(), QPoint(f.cell(0, 0).x(), f.vp()->height() - 3));
    // The log is a list and contains compares whole entries, so a ColumnClick(0) does not count as
    // Click.
    QVERIFY(!f.rec.log.contains("Click"));
    QVERIFY(!f.rec.log.contains("DblClick"));
    // A locked row refuses the press: no MouseDown, and the current row stays.
    f.g->SetRowLocked(1, true);
    f.rec.log.clear();
    // Only pressed, so that the state is checked while the button is down; the release at the end
    // completes the click.
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.cell(1, 0));
    QCOMPARE(f.g->Row(), 4);
    QVERIFY(!f.rec.text().contains("MouseDown"));
    QVERIFY(f.g->RowLocked(3));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.cell(1, 0));
}

// The expected lists show the three modes: 0 keeps a single row, 1 uses Ctrl and Shift to add rows
// and to select a range, and 2 toggles with a plain click, which is why row 1 stays selected
// there.
void TestGridInput::clickSelection_data()
{
    QTest::addColumn<int>("multiSelect");
    QTest::addColumn<int>("modifiers"); // 1 shift, 2 ctrl
    QTest::addColumn<QList<int>>("selection");

    // Row 1 is current and selected; row 4 is clicked.
    QTest::newRow("plain click, single") << 0 << 0 << QList<int>{4};
    QTest::newRow("ctrl click, single: toggles alone") << 0 << 2 << QList<int>{4};
    QTest::newRow("plain click, multi 1") << 1 << 0 << QList<int>{4};
    QTest::newRow("ctrl click, multi 1: adds") << 1 << 2 << QList<int>{1, 4};
    QTest::newRow("shift click, multi 1: range") << 1 << 1 << QList<int>{1, 2, 3, 4};
    QTest::newRow("plain click, multi 2: toggles") << 2 << 0 << QList<int>{1, 4};
}

void TestGridInput::clickSelection()
{
    QFETCH(int, multiSelect);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, selection);
    Fixture f;
    f.g->SetMultiSelect(multiSelect);
    f.startAt(1, 0);
    Qt::KeyboardModifiers m;
    if (modifiers & 1)
        m |= Qt::ShiftModifier;
    if (modifiers & 2)
        m |= Qt::ControlModifier;
    QTest::mouseClick(f.vp(), Qt::LeftButton, m, f.cell(4, 0));
    QCOMPARE(f.selected(), selection);
    QCOMPARE(f.g->Row(), 4);
    // A press right of the last column selects the row with no current column.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(f.vp()->width() - 2, f.cell(2, 0).y()));
    QCOMPARE(f.g->Row(), 2);
    QCOMPARE(f.g->Col(), -1);
}

void TestGridInput::checkBoxes()
{
    Fixture f;
    f.g->SetAllowEdit(true);
    f.g->SetRowCheckBoxes(true);
    // The row check boxes take room at the left of the first column, so the grid is laid out again
    // before positions are read.
    f.g->Refresh();
    f.rec.attach(*f.g);
    f.startAt(0, 0);
    // The row check box zone: the row toggles, the current row stays.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(f.g->RowNumberWidth + 5, f.cell(3, 0).y()));
    QVERIFY(f.g->RowChecked(3));
    QCOMPARE(f.g->Row(), 0);
    // Only the start is compared, because the events of the mouse click itself follow.
    QVERIFY(f.rec.text().startsWith("RowCheckChanged(3)"));
    // A check-box cell: BeforeEdit and AfterEdit, then the box and the text change.
    GRect box;
    // Asks the grid where it puts the check box in this cell. A press elsewhere in the cell would
    // test an ordinary click, so the point is taken three pixels inside that rectangle.
    f.g->PlaceCellElement(2, 2, f.g->RowTop(2), box, 1);
    const QPoint inBox(box.left + 3, box.top + 3);
    f.rec.log.clear();
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, inBox);
    QVERIFY(f.g->CellChecked(2, 2));
    QCOMPARE(f.g->CellText(2, 2), QString("True"));
    QVERIFY(f.g->CellChanged(2, 2));
    QVERIFY(f.rec.text().startsWith("BeforeEdit(2,2) AfterEdit(2,2,True)"));
    // Cancelled in AfterEdit: nothing changes.
    QObject::connect(f.g, &ZereZive::AfterEdit, [](int, int, QString &, bool &c) { c = true; });
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, inBox);
    QVERIFY(f.g->CellChecked(2, 2));
    // A locked check-box column is not toggled.
    f.g->SetColLocked(2, true);
    f.g->PlaceCellElement(4, 2, f.g->RowTop(4), box, 1);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(box.left + 3, box.top + 3));
    QVERIFY(!f.g->CellChecked(4, 2));
}

void TestGridInput::columnResizeByDragging()
{
    Fixture f;
    f.rec.attach(*f.g);
    GRect e;
    f.g->ColumnEdges(0, e);
    const int border = e.right;
    const int y = f.g->Metrics.HeaderHeight / 2;
    // Two pixels left of the border is close enough to take hold of it: the pointer changes and
    // ColResizeCol names the column before any button is pressed.
    QTest::mouseMove(f.vp(), QPoint(border - 2, y));
    QCOMPARE(f.g->MousePointerValue, 9);
    QCOMPARE(f.g->ColResizeCol, 0);
    const int before = f.g->Columns[0].PixelWidth;
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, QPoint(border - 2, y));
    // Built by hand so that the event itself says the left button is held, which is what tells a
    // drag from plain hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + 28, y), f.vp()->mapToGlobal(QPointF(border + 28, y)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(f.vp(), &move);
    // The press was at border - 2 and the pointer is now at border + 28, so the column grows by 30
    // pixels. The new width applies during the drag, before the release.
    QCOMPARE(f.g->Columns[0].PixelWidth, before + 30);
    QVERIFY(f.rec.text().contains("ColumnSizeChanged(0)"));
    // A drag to under 5 pixels leaves the last width above 4.
    const int tinyX = f.g->ColResizeLeft + 3;
    QMouseEvent tiny(QEvent::MouseMove, QPointF(tinyX, y), f.vp()->mapToGlobal(QPointF(tinyX, y)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(f.vp(), &tiny);
    // A width of 3 pixels is refused outright and not raised to a minimum, so the column keeps the
    // width of the move before.
    QCOMPARE(f.g->Columns[0].PixelWidth, before + 30);
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, QPoint(border + 28, y));
    QCOMPARE(f.g->ColResizeCol, -1);
    // ColWidth counts 15 units to a pixel, so a column of 150 pixels reads 2250. The small
    // tolerance allows for the floating-point arithmetic.
    QVERIFY(std::abs(f.g->ColWidth(0) - (before + 30) * 15.0) < 0.01);
}

void TestGridInput::columnSwapAndDrag()
{
    // The same mouse path is run once for each mode on a fresh grid, so the only difference is the
    // setting and the order that comes out.
    for (const bool swap : {true, false}) {
        Fixture f;
        if (swap)
            f.g->SetAllowColumnSwap(true);
        else
            f.g->SetAllowColumnDrag(true);
        f.rec.attach(*f.g);
        const QPoint from = f.header(0), to = f.header(2);
        QTest::mousePress(f.vp(), Qt::LeftButton, {}, from);
        // A short step comes before the target, so that the grid sees the pointer leave the spot
        // of the press first, as in a real drag.
        for (const QPoint &p : {from + QPoint(5, 0), to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), f.vp()->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(f.vp(), &move);
        }
        QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, to);
        // Dragging the first header onto the third: a swap exchanges 0 and 2 and leaves 1 in
        // place, while a drag takes column 0 out and puts it behind 2, so 1 and 2 move up.
        const std::vector<int> expected = swap ? std::vector<int>{2, 1, 0, 3} : std::vector<int>{1, 2, 0, 3};
        QCOMPARE(f.g->ColumnOrder, expected);
        QVERIFY(f.rec.text().contains("ColumnOrderChanged(2,0)"));
        // Both source columns must be back at -1 after the release, or the next mouse move would
        // go on with a drag that is over.
        QCOMPARE(f.g->SwapSourceCol, -1);
        QCOMPARE(f.g->DragSourceCol, -1);
    }
}

void TestGridInput::headerClicksSort()
{
    Fixture f;
    f.g->SetAllowColumnSort(true);
    f.rec.attach(*f.g);
    f.startAt(0, 0);
    auto amounts = [&] {
        QStringList l;
        for (int r = 0; r < f.g->Rows(); ++r)
            l << f.g->CellText(r, 1);
        return l.join(',');
    };
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.header(1));
    QCOMPARE(amounts(), QString("10,20,30,40,50,60"));
    // The amounts were in ascending order from the start, so their order alone does not prove a
    // sort; the sort type and SortComplete do.
    QCOMPARE(f.g->Columns[1].SortType, 2);
    QVERIFY(f.rec.text().contains("SortComplete"));
    // The sort is finished before ColumnClick is raised, so a handler of that event reads the rows
    // in their new order.
    QVERIFY(f.rec.text().endsWith("ColumnClick(1) MouseUp"));
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.header(1));
    QCOMPARE(amounts(), QString("60,50,40,30,20,10"));
    // Apple was current on row 0 and is on row 5 after the descending sort; the current row has to
    // follow the record.
    QCOMPARE(f.g->CellText(f.g->Row(), 0), QString("Apple")); // the same record stays current
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.header(1));
    QCOMPARE(amounts(), QString("10,20,30,40,50,60"));
    // The third click takes the sort off again, so no sort column is left.
    QCOMPARE(f.g->SortColumn1, -1);
}

void TestGridInput::ctrlHeaderClickAfterColumnsMoved()
{
    Fixture f(0);
    for (const char *item : {"b\t2\t0\tz", "a\t2\t0\ty", "b\t1\t0\tx", "a\t1\t0\tw"})
        f.g->AddItem(item);
    f.g->SetAllowColumnSort(true);
    f.g->Refresh();
    // Shown order: Note, Amount, Name, Paid.
    f.g->ColumnOrder = {3, 1, 0, 2};
    // ColumnOrder was written directly, so the grid is refreshed before the headers are measured
    // and clicked.
    f.g->Refresh();
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.header(1)); // Amount
    QCOMPARE(f.g->SortColumn1, 1);
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::ControlModifier, f.header(2)); // then Name
    QCOMPARE(f.g->SortColumn1, 1);
    // The click was on position 2, but the sort remembers the column's index, 0. If position and
    // index were mixed up, the rows would be sorted by Paid instead of Name.
    QCOMPARE(f.g->SortColumn2, 0);
    QStringList order;
    for (int r = 0; r < f.g->Rows(); ++r)
        order << f.g->CellText(r, 1) + f.g->CellText(r, 0);
    // The amount decides first and the name orders equal amounts: both rows with 1 come before
    // those with 2, and a before b within each pair.
    QCOMPARE(order.join(','), QString("1a,1b,2a,2b"));
}

void TestGridInput::clickBesideTheColumnsRepaints_data()
{
    QTest::addColumn<bool>("sortFirst");
    QTest::addColumn<int>("row");
    QTest::newRow("same row") << false << 1;
    QTest::newRow("other row") << false << 3;
    QTest::newRow("after a two-column header sort, same row") << true << 1;
    QTest::newRow("after a two-column header sort, other row") << true << 3;
}

void TestGridInput::clickBesideTheColumnsRepaints()
{
    // A press in the empty band right of the last column makes the row current with no current
    // column; the picture must say so at once (no focus frame left on the column clicked before).
    QFETCH(bool, sortFirst);
    QFETCH(int, row);
    Fixture f;
    f.g->SetAllowColumnSort(true);
    f.g->SetMultiSelect(1);
    if (sortFirst) {
        QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.header(1));
        QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::ControlModifier, f.header(3));
    }
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.cell(1, 3));
    QCOMPARE(f.g->Col(), 3);
    GRect last;
    f.g->ColumnEdges(f.g->Cols() - 1, last);
    // The press below goes 20 pixels past the last column, so the window must really have an empty
    // band there.
    QVERIFY(last.right + 20 < f.vp()->width());
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(last.right + 20, f.cell(row, 0).y()));
    QCOMPARE(f.g->Row(), row);
    QCOMPARE(f.g->CurColPos, -1);
    QCOMPARE(f.selected(), QList<int>{row});
    // A copy of its own is needed, because the refresh draws the grid again. If the full redraw
    // gives the same picture, the click had already painted everything it changed.
    const QImage shown = f.g->SurfaceImage().copy();
    f.g->Refresh();
    QCOMPARE(shown, f.g->SurfaceImage());
}

void TestGridInput::droppedText()
{
    Fixture f;
    f.g->SetAllowEdit(true);
    f.g->ColumnOrder = {3, 1, 0, 2};
    f.g->Refresh();
    // Dropped on the first shown column (Note): the Note cell takes it.
    f.g->HandleTextDrop("dropped", f.cell(1, 0).x(), f.cell(1, 0).y());
    QCOMPARE(f.g->CellText(1, 3), QString("dropped"));
    // Column 0 would have been hit if the drop had taken the shown position for the column's
    // index, so it must still hold its old text.
    QCOMPARE(f.g->CellText(1, 0), QString("Banana"));
    // A number column takes the value; a locked row or column refuses.
    f.g->HandleTextDrop("12.5", f.cell(2, 1).x(), f.cell(2, 1).y());
    QCOMPARE(f.g->CellText(2, 1), QString("12.5"));
    f.g->SetRowLocked(3, true);
    f.g->HandleTextDrop("no", f.cell(3, 0).x(), f.cell(3, 0).y());
    QCOMPARE(f.g->CellText(3, 3), QString("n3"));
    f.g->SetColLocked(0, true);
    // With this order, position 2 shows column 0, the one just locked, so Elder must stay.
    f.g->HandleTextDrop("no", f.cell(4, 2).x(), f.cell(4, 2).y());
    QCOMPARE(f.g->CellText(4, 0), QString("Elder"));
    // Nothing is dropped while editing is not allowed.
    f.g->SetAllowEdit(false);
    f.g->HandleTextDrop("no", f.cell(0, 0).x(), f.cell(0, 0).y());
    QCOMPARE(f.g->CellText(0, 3), QString("n0"));
}

void TestGridInput::progressValueFollowsMovedColumns()
{
    Fixture f;
    const int progress = f.g->AddColumn("Done", 900, 4, 4);
    f.g->SetCellProgressValue(1, 4, 40);
    QCOMPARE(f.g->CellProgressValue(1, progress), 40);
    f.g->ColumnOrder = {4, 0, 1, 2, 3};
    // The value is read by shown position: column 4 now stands at position 0 and takes its 40
    // along, and position 4 shows the Note column, which has none.
    QCOMPARE(f.g->CellProgressValue(1, 0), 40);
    QCOMPARE(f.g->CellProgressValue(1, 4), 0);
}

void TestGridInput::wheelAndEnterLeave()
{
    Fixture f(40);
    QSignalSpy scroll(f.g, &ZereZive::Scroll), enter(f.g, &ZereZive::MouseEnter), leave(f.g, &ZereZive::MouseLeave);
    QWheelEvent down(QPointF(50, 80), f.vp()->mapToGlobal(QPointF(50, 80)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.vp(), &down);
    // One notch of the wheel, a delta of 120, scrolls three rows and raises Scroll once.
    QCOMPARE(f.g->ScrollValue(1), 3);
    QCOMPARE(scroll.count(), 1);
    // A small delta is one step all the same.
    QWheelEvent small(QPointF(50, 80), f.vp()->mapToGlobal(QPointF(50, 80)), QPoint(), QPoint(0, -15), Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.vp(), &small);
    QCOMPARE(f.g->ScrollValue(1), 6);
    // A wheel step commits a pending edit.
    f.g->SetAllowEdit(true);
    f.g->ForceCellEdit(7, 0);
    QVERIFY(f.g->EditPending());
    QWheelEvent up(QPointF(50, 80), f.vp()->mapToGlobal(QPointF(50, 80)), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.vp(), &up);
    QVERIFY(!f.g->EditPending());

    QTest::mouseMove(f.vp(), QPoint(40, 60));
    QTest::mouseMove(f.vp(), QPoint(45, 62));
    // Two moves inside the grid count as one entry; the event comes again only after a leave.
    QCOMPARE(enter.count(), 1);
    QEvent leaveEvent(QEvent::Leave);
    QApplication::sendEvent(f.vp(), &leaveEvent);
    // Sent twice on purpose: a second leave without an entry in between must raise nothing, so the
    // count stays 1.
    QApplication::sendEvent(f.vp(), &leaveEvent);
    QCOMPARE(leave.count(), 1);
    QTest::mouseMove(f.vp(), QPoint(40, 60));
    QCOMPARE(enter.count(), 2);
}

void TestGridInput::scrollBarArrowsStepOverHiddenRows()
{
    Fixture f(40);
    f.g->SetRowVisible(1, false);
    f.g->SetRowVisible(2, false);
    QSignalSpy scroll(f.g, &ZereZive::Scroll);
    QScrollBar *bar = f.g->verticalScrollBar();
    QVERIFY(bar->isVisible());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // From row 0 the step would land on row 1, but rows 1 and 2 are hidden, so it goes on to row
    // 3. The bar's own value has to be corrected to match, or the next step would start from the
    // wrong row.
    QCOMPARE(f.g->ScrollValue(1), 3);
    QCOMPARE(bar->value(), 3);
    QCOMPARE(scroll.count(), 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(f.g->ScrollValue(1), 0);
    // At the top a step up changes nothing and raises nothing.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // The count is still that of the one step down and the one step up.
    QCOMPARE(scroll.count(), 2);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(f.g->ScrollValue(1), bar->maximum());
    QCOMPARE(bar->value(), bar->maximum());
}

// Ctrl+End with the totals line shown goes to the bottom of the scroll range: the last row is
// wholly visible above the totals line; Shift+End the same; Ctrl+Home back to the top.
void TestGridInput::ctrlEndWithTotalsLine_data()
{
    QTest::addColumn<bool>("totals");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("totals, ctrl") << true << int(Qt::ControlModifier);
    QTest::newRow("totals, shift") << true << int(Qt::ShiftModifier);
    QTest::newRow("no totals, ctrl") << false << int(Qt::ControlModifier);
}

void TestGridInput::ctrlEndWithTotalsLine()
{
    QFETCH(bool, totals);
    QFETCH(int, modifiers);
    Fixture f(40);
    f.g->SetTotalsLineShow(totals);
    f.g->setFocus();
    QTest::keyClick(f.g, Qt::Key_End, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    QCOMPARE(f.g->CurRow, 39);
    // The totals line covers the bottom of the view. Scrolling only until the last row comes into
    // view could leave that row behind it, so the position must be the very end of the range.
    QCOMPARE(f.g->ScrollValue(1), f.g->verticalScrollBar()->maximum());
    QTest::keyClick(f.g, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(f.g->ScrollValue(1), 0);
}

void TestGridInput::tooltips()
{
    Fixture f;
    // With no delay the tip is decided as soon as the event loop runs, which QTRY_VERIFY lets
    // happen.
    f.g->ToolTipDelay = 0;
    f.g->SetCellText(1, 3, QStringLiteral("a note far too long to be shown whole in this narrow column"));
    const QPoint longCell = f.cell(1, 3), shortCell = f.cell(2, 3);
    QTest::mouseMove(f.vp(), longCell);
    // The wait ends whether or not a tip is shown, so it is the sign that the decision has been
    // made; visibility is checked separately afterwards.
    QTRY_VERIFY(!f.g->ToolTipWaiting);
    QVERIFY(f.g->picToolTip->isVisible());
    QCOMPARE(f.g->ToolTipText, f.g->CellText(1, 3));
    // The box is laid over the cell and is never lower than the row.
    GRect e;
    f.g->ColumnEdges(3, e);
    // The tip lies in screen coordinates, so the corner of the cell is mapped from the viewport
    // before the two are compared.
    QCOMPARE(f.g->picToolTip->geometry().topLeft(), f.vp()->mapToGlobal(QPoint(e.left, f.g->RowTop(1))));
    QVERIFY(f.g->picToolTip->height() >= int(f.g->RowHeight(1)));
    // A key hides it; a text that fits shows none.
    f.keys("Right");
    QVERIFY(!f.g->picToolTip->isVisible());
    QTest::mouseMove(f.vp(), shortCell);
    QTRY_VERIFY(!f.g->ToolTipWaiting);
    QVERIFY(!f.g->picToolTip->isVisible());
    // A press during the wait cancels it.
    f.g->ToolTipDelay = 50;
    QTest::mouseMove(f.vp(), longCell);
    // The delay is long enough to catch the waiting state here; with 0 the tip could be decided
    // before the press arrives.
    QVERIFY(f.g->ToolTipWaiting);
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, longCell);
    QTRY_VERIFY(!f.g->ToolTipWaiting);
    QVERIFY(!f.g->picToolTip->isVisible());
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, longCell);
    // No tip while editing, nor with the setting off.
    f.g->SetAutoToolTips(false);
    f.g->ToolTipDelay = 0;
    // Goes to another cell first, so that the move to the long text really enters a new cell.
    QTest::mouseMove(f.vp(), shortCell);
    QTest::mouseMove(f.vp(), longCell);
    QVERIFY(!f.g->ToolTipWaiting);
    QVERIFY(!f.g->picToolTip->isVisible());
}

void TestGridInput::tooltipOnlyForCutText_data()
{
    QTest::addColumn<int>("colPos");
    QTest::addColumn<bool>("rowCheckBoxes");
    QTest::addColumn<int>("spare");     // pixels of the column beyond the text and its two paddings
    QTest::addColumn<QString>("cell");  // what to do to the cell first
    QTest::addColumn<bool>("shown");
    QTest::newRow("fits exactly") << 3 << false << 0 << "" << false;
    QTest::newRow("one pixel short") << 3 << false << -1 << "" << true;
    QTest::newRow("first column, the indent counts, fits") << 0 << true << 0 << "" << false;
    QTest::newRow("first column, the indent counts, one pixel short") << 0 << true << -1 << "" << true;
    // This row and the two after it make the column 40 pixels too narrow, so the width alone would
    // call for a tip and only the kind or state of the cell keeps it away.
    QTest::newRow("check-box column never") << 2 << false << -40 << "" << false;
    QTest::newRow("empty cell never") << 3 << false << -40 << "empty" << false;
    QTest::newRow("cell under edit never") << 3 << false << -40 << "edit" << false;
}

void TestGridInput::tooltipOnlyForCutText()
{
    QFETCH(int, colPos);
    QFETCH(bool, rowCheckBoxes);
    QFETCH(int, spare);
    QFETCH(QString, cell);
    QFETCH(bool, shown);
    Fixture f;
    f.g->SetRowCheckBoxes(rowCheckBoxes);
    f.g->Refresh();
    // The table gives shown positions, while the cell texts and Columns are addressed by column
    // index.
    const int col = f.g->ColumnOrder[size_t(colPos)];
    if (cell == "empty")
        f.g->SetCellText(1, col, QString());
    if (cell == "edit") {
        f.g->SetAllowEdit(true);
        f.g->ForceCellEdit(1, colPos);
        QVERIFY(f.g->EditPending());
    }
    const QFontMetrics fm(f.g->Font());
    // The grid's padding on one side of a text, worked out here from the same font: an advance of
    // 56 pixels gives 4. It has to agree with the grid's own value to the pixel, as the table
    // tests a difference of one.
    const int pad = ZereZive::RoundEven(fm.horizontalAdvance("ABCDWXYZ") / 14.0);
    const int indent = colPos == 0 && f.g->Metrics.FirstColumnIndent >= 4 ? f.g->Metrics.FirstColumnIndent : 0;
    // Makes sure the row check boxes really indent the first column; without that indent the two
    // rows about it would test nothing new.
    QVERIFY(!rowCheckBoxes || indent >= 4);
    // The text, both paddings and the indent are what the cell needs, and spare is added to that.
    // For a text of 50 pixels with paddings of 4 and no indent the need is 58, so a spare of -1
    // gives 57 and the tip must show.
    f.g->Columns[size_t(col)].PixelWidth = fm.horizontalAdvance(f.g->CellText(1, col)) + 2 * pad + indent + spare;
    // Called directly, so neither the mouse nor the delay plays a part and the answer is there at
    // once.
    f.g->ShowCellTip(1, colPos);
    QCOMPARE(f.g->picToolTip->isVisible(), shown);
    if (shown) {
        QCOMPARE(f.g->ToolTipText, f.g->CellText(1, col));
        // One line is lower than the row: the box takes exactly the row's height.
        QCOMPARE(f.g->picToolTip->height(), int(f.g->RowHeight(1)));
    }
}

// Makes the application object that widgets, focus and clipboard need, then runs the test slots.
// The moc include after it is required because the class with Q_OBJECT is defined in a source
// file.
QTEST_MAIN(TestGridInput)
#include "tst_grid_input.moc"
