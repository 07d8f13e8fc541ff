/*
 * Builds five windows that list fees due or received and hand the lists on. Each follows one path:
 * OK copies the choices out of the widgets, a builder from Dues runs inside readRows on the
 * Database it is given, and the result goes into m_list and then onto the screen through
 * showDuesList. Print works from m_list, never from the database rows afresh, so it gives what the
 * last OK listed. An empty result from readRows means the read was stopped, and the earlier list
 * is then kept. In four windows a trapped call guards the read; the balance window uses
 * searchTrapped.
 */
#include "DuesWindows.h"
#include "SearchTrapped.h"
#include "FeeArithmetic.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "ProgressBar.h"
#include "ReportHandOff.h"
#include "FormKit.h"
#include "dues/DuesExport.h"
#include "export/ExportAndOpen.h"
#include "dues/DuesTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace DuesReports {

// Sets the columns before the rows. The rows are not turned into widgets here: the list gets two
// functions, one for the text of a cell and one for the record id of a row.
void showDuesList(ReportList *list, const Dues::ListTable &table)
{
    QVector<ListColumn> columns;
    // A negative width means none was given and becomes 1440 twips, one inch. A width of 0 is kept
    // as it is, so a column can still be hidden.
    for (const Dues::Column &c : table.columns)
        columns.push_back({c.header, c.widthTwips < 0 ? 1440 : c.widthTwips, c.rightAligned ? Qt::AlignRight : Qt::AlignLeft});
    list->setColumns(columns);
    // Both functions hold their own share of the rows, so the list stays readable after the caller
    // replaces its table. The id is the number in column 0; a row whose first cell is empty or not
    // a number, such as a totals row, gets 0. A row shorter than the columns gives empty cells.
    ReportWindowFrame::fillList(list, int(table.rows.size()), [rows = table.rows](int row, int column) { return rows[row].value(column); },
                                [rows = table.rows](int row) { return rows[row].value(0).toLongLong(); });
}

} // namespace DuesReports

namespace {

using DuesReports::showDuesList;

// A check list: report view with a check box per row, a visible text column and a hidden id column.
void fillCheckList(QTreeWidget *list, const QString &caption, const QVector<QPair<QString, qint64>> &items)
{
    // The id column has width 0. The same id is also given to addListRow as the record of the row,
    // and that is where ticked reads it back.
    ReportWindowFrame::setListColumns(list, {{caption, 1200}, {QStringLiteral("ID"), 0}});
    for (const auto &[text, id] : items) {
        QTreeWidgetItem *row = ReportWindowFrame::addListRow(list, {text, QString::number(id)}, id);
        // Qt draws a check box only once an item has a check state, so the state is set as well as
        // the flag. Every row starts unticked.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
    }
}

// The ids and texts of the ticked rows, in list order.
QVector<QPair<QString, qint64>> ticked(const QTreeWidget *list)
{
    // Walks the top-level rows from first to last, so the result keeps the order in which
    // fillCheckList added them. With nothing ticked it is empty.
    QVector<QPair<QString, qint64>> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            out.push_back({row->text(0), ReportWindowFrame::rowId(row).toLongLong()});
    }
    return out;
}

// Pairs each month's name with its number in the order given. The array must hold 12 month
// numbers, as its length is not passed. The number travels as the id, so a ticked row yields the
// calendar month wherever it stands in the list.
QVector<QPair<QString, qint64>> monthItems(const int *order)
{
    QVector<QPair<QString, qint64>> out;
    for (int i = 0; i < 12; ++i)
        out.push_back({FeeMonths::name(order[i]), order[i]});
    return out;
}

// January to December, for the defaulters window; the class-wise window takes its order from
// FeeMonths::feeYearOrder instead.
const int kCalendarOrder[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A label without an object name, for texts on the filter panel that no code looks up later. The
// height is fixed at 255 twips.
QLabel *caption(QWidget *parent, const QString &text, int left, int top, int width)
{
    return Form::label(parent, QString(), text, left, top, width, 255);
}

} // namespace

// --- Fees dues - class wise --------------------------------------------------------------------------

frmFeesDues::frmFeesDues() : ReportWindowFrame(QStringLiteral("frmFeesDues"), QStringLiteral("FEES DUES - CLASS WISE"))
{
    resize(tw(15300), tw(8400));
    // The result view: header band with Print, the list below it.
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), 7000, 60, 1100, 400);
    lv1 = makeRowList(QStringLiteral("lv1"), 60, 600, 15120, 7600);

    // The filter panel covers everything but the close button.
    fraDetails = new QFrame(this);
    fraDetails->setObjectName(QStringLiteral("fraDetails"));
    // The panel lies over the result list and the Print button. Without a filled background they
    // would show through it.
    fraDetails->setAutoFillBackground(true);
    QPalette p = fraDetails->palette();
    p.setColor(QPalette::Window, QColor(224, 224, 224));
    fraDetails->setPalette(p);
    fraDetails->setGeometry(rect());
    auto *heading = Form::label(fraDetails, QString(), QStringLiteral("FEES DUES - CLASS WISE"), 2400, 360, 6000, 420);
    heading->setFont(lblHeader->font());
    heading->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192);"));

    // Moves a control from the window onto the filter panel, so that it is hidden and shown with
    // it. Qt hides a widget when its parent changes, hence the show afterwards.
    const auto place = [&](QWidget *w) {
        w->setParent(fraDetails);
        w->show();
    };
    caption(fraDetails, QStringLiteral("Select Class"), 2400, 1200, 3000);
    cboClassName = makeComboList(QStringLiteral("cboClassName"), {}, 2400, 1460, 3600, 315);
    caption(fraDetails, QStringLiteral("Section"), 2400, 2100, 3000);
    cboSectionName = makeComboList(QStringLiteral("cboSectionName"), {}, 2400, 2360, 3600, 315);
    caption(fraDetails, QStringLiteral("Select Route"), 2400, 3000, 3000);
    cboRouteName = makeComboList(QStringLiteral("cboRouteName"), {}, 2400, 3260, 3600, 315);
    ProgressBar1 = new ProgressBar(fraDetails);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twRect(2400, 3900, 3600, 300));
    ProgressBar1->hide();
    caption(fraDetails, QStringLiteral("Month(s)"), 6600, 1200, 2000);
    lv2 = makeList(QStringLiteral("lv2"), 6600, 1460, 2400, 3400);
    chkShowOldBalance = makeCheckBox(QStringLiteral("chkShowOldBalance"), QStringLiteral("Show Old &Balance"), 6600, 5000, 2400, 300);
    caption(fraDetails, QStringLiteral("Minimum Value"), 6600, 5450, 1300);
    caption(fraDetails, QStringLiteral("Maximum Value"), 7950, 5450, 1300);
    txtMin = makeTextBox(QStringLiteral("txtMin"), 6600, 5700, 1200, 315);
    txtMax = makeTextBox(QStringLiteral("txtMax"), 7950, 5700, 1200, 315);
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), 6600, 6250, 1100, 400);
    for (QWidget *w : std::initializer_list<QWidget *>{cboClassName, cboSectionName, cboRouteName, lv2, chkShowOldBalance, txtMin, txtMax, cmdOK})
        place(w);
    cmdClose = makeCloseButton(14600, 60, 500, 400);
    // The button first loses the connections it has to this window, then gets runClose. Otherwise
    // a click would also run the handler it came with, and the step back to the filter could not
    // work.
    disconnect(cmdClose, &CommandButton::clicked, this, nullptr);
    connect(cmdClose, &CommandButton::clicked, this, [this] { runClose(); });
    // The button belongs to the window, not to the panel, which covers the whole window. It has to
    // be raised above the panel to be seen and clicked.
    cmdClose->raise();
    // The tab chain runs through the filter controls, then the list, Print and Close. It is set
    // after the controls have moved to the panel, so that it is built on their final parents.
    setTabOrder(cboClassName, cboSectionName);
    setTabOrder(cboSectionName, cboRouteName);
    setTabOrder(cboRouteName, lv2);
    setTabOrder(lv2, chkShowOldBalance);
    setTabOrder(chkShowOldBalance, txtMin);
    setTabOrder(txtMin, txtMax);
    setTabOrder(txtMax, cmdOK);
    setTabOrder(cmdOK, lv1);
    setTabOrder(lv1, cmdPrint);
    setTabOrder(cmdPrint, cmdClose);

    trappedShort([&] {
        FillCombo(cboClassName, PickLists::classes, true, QStringLiteral("<All Classes>"));
        FillCombo(cboSectionName, PickLists::sections, true, QStringLiteral("<All Sections>"));
        FillCombo(cboRouteName, PickLists::routes, true, QStringLiteral("<All Routes>"));
        for (QComboBox *c : {cboClassName, cboSectionName, cboRouteName}) {
            // Starts with no choice at all, not even the "<All Classes>" entry. runOK relies on
            // telling this state apart when it makes the class text.
            c->setCurrentIndex(-1);
            installDropDownOnFocus(c);
        }
        fillCheckList(lv2, QStringLiteral("Month"), monthItems(FeeMonths::feeYearOrder()));
    });
    connect(cmdOK, &CommandButton::clicked, this, [this] { runOK(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { runPrint(); });
    finishLoading(InputColours::Yes, Dates::None);
    cboClassName->setFocus();
}

// Asks isHidden and not isVisible: isVisible would also be false while the window itself is not on
// screen, though the filter is the view in force.
bool frmFeesDues::filterViewShown() const { return !fraDetails->isHidden(); }

// Keeps the panel as large as the window and stretches the list. The list leaves 60 twips at the
// left, right and bottom and 600 at the top, which is why 120 comes off the width and 660 off the
// height.
void frmFeesDues::resizeEvent(QResizeEvent *e)
{
    ReportWindowFrame::resizeEvent(e);
    fraDetails->setGeometry(rect());
    lv1->setGeometry(QRect(tw(60), tw(600), width() - tw(120), height() - tw(660)));
    cmdClose->raise();
}

// Copies the filter, reads the list, shows it and uncovers it by hiding the panel. The returns
// inside the trapped block leave only that block, so OK is enabled again and the panel hidden
// after a stopped read too.
void frmFeesDues::runOK()
{
    cmdOK->setEnabled(false);
    Dues::FeesDuesFilter f;
    f.classId = GetComboID(cboClassName);
    f.sectionId = GetComboID(cboSectionName);
    f.routeId = GetComboID(cboRouteName);
    // The month names are collected beside the month numbers, in the same order, because the
    // printed sheet needs the names. They are cleared first, or a second OK would add to those of
    // the first.
    m_tickedMonths.clear();
    for (const auto &[text, month] : ticked(lv2)) {
        f.months.push_back(int(month));
        m_tickedMonths << text;
    }
    // The limits go on as typed text; nothing is converted or checked here.
    f.minText = txtMin->text();
    f.maxText = txtMax->text();
    f.includeOldBalance = chkShowOldBalance->isChecked();
    // No class chosen lists every class: the title says so.
    m_classText = cboClassName->currentIndex() < 0 ? cboClassName->itemText(0) : cboClassName->currentText();
    // Without ticked months the progress bar is not shown at all. With them it goes from 0 to 12
    // in one step, once the list is in.
    if (!f.months.isEmpty()) {
        ProgressBar1->setRange(0, 12);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    }
    trappedShort([&] {
        // The filter is captured by value, so the read touches neither the widgets nor the locals
        // of this function.
        std::optional<Dues::ListTable> list = readRows([f](Database &school) { return Dues::feesDuesList(school, f); });
        if (!list) {
            ProgressBar1->hide();   // stopped: the list stays as it was
            return;
        }
        // The exchange puts the new list into m_list and gives the old one to releaseAway. The
        // report list still holds its share of the old rows until the next line gives it the new
        // ones.
        releaseAway(std::exchange(m_list, std::move(*list)));
        showDuesList(lv1, m_list);
        if (!f.months.isEmpty())
            ProgressBar1->setValue(12);
        ProgressBar1->hide();
    });
    cmdOK->setEnabled(true);
    fraDetails->hide();
}

// Close has two steps. From the result list it goes back to the filter, with the choices still in
// place; from the filter it closes the window.
void frmFeesDues::runClose()
{
    if (fraDetails->isHidden()) {
        fraDetails->show();
        // Keeps the button above the panel, which now covers the window again.
        cmdClose->raise();
        return;
    }
    close();
}

void frmFeesDues::runPrint()
{
    // The list as the last OK left it, in the fees dues form; before any OK, the form without rows.
    trappedVendor([&] {
        // A table without columns marks that no list has been taken over yet; a list that found
        // nothing still has its columns. The column set is asked of the company database, so this
        // is done inside the trapped block.
        const Dues::ListTable shown =
            m_list.columns.isEmpty() ? Dues::ListTable{Dues::feesDuesColumns(App::CompanyDatabase(), false), {}, false} : m_list;
        // Goes with the choice above: the class text stored by OK belongs to the listed rows,
        // whereas the combo may have been changed since.
        const QString classText = m_list.columns.isEmpty() ? cboClassName->currentText() : m_classText;
        // The export gets copies of the table, the class text and the months, so a later OK cannot
        // change a sheet being made.
        SpreadsheetExport::exportAndOpen([shown, classText, months = m_tickedMonths](const Reports::Progress &p) {
            return Dues::feesDuesSheet(shown, classText, months, p);
        },
                                         QStringLiteral("Fees Dues"));
    });
}

// --- Defaulters list ---------------------------------------------------------------------------------

frmDefaultersList::frmDefaultersList() : ReportWindowFrame(QStringLiteral("frmDefaultersList"), QStringLiteral("DEFAULTERS LIST"))
{
    resize(tw(15300), tw(8400));
    auto *photoFrame = new QFrame(this);
    photoFrame->setObjectName(QStringLiteral("fraPhoto"));
    photoFrame->setFrameShape(QFrame::Box);
    photoFrame->setGeometry(twRect(120, 600, 1500, 1800));
    imgPhoto = new QLabel(photoFrame);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setGeometry(twRect(30, 30, 1440, 1740));
    // The picture is stretched to the label, so a photo of any size fills the frame, at the cost
    // of its proportions.
    imgPhoto->setScaledContents(true);
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setText(QStringLiteral("Photo"));

    makeLabel(QStringLiteral("lblClass"), QStringLiteral("Class"), 1800, 600, 2200, 255);
    lv3 = makeList(QStringLiteral("lv3"), 1800, 860, 2200, 1600);
    makeLabel(QStringLiteral("lblMonths"), QStringLiteral("Month(s)"), 4200, 600, 1800, 255);
    lv2 = makeList(QStringLiteral("lv2"), 4200, 860, 1800, 1600);
    chkShowOldBalance = makeCheckBox(QStringLiteral("chkShowOldBalance"), QStringLiteral("Consider Old Balance"), 6200, 860, 2400, 300);
    makeLabel(QStringLiteral("lblMin"), QStringLiteral("Minimum Value"), 6200, 1300, 1300, 255);
    makeLabel(QStringLiteral("lblMax"), QStringLiteral("Maximum Value"), 7600, 1300, 1300, 255);
    txtMin = makeTextBox(QStringLiteral("txtMin"), 6200, 1560, 1200, 315);
    txtMax = makeTextBox(QStringLiteral("txtMax"), 7600, 1560, 1200, 315);
    makeStandardButtons(6200, 2060);
    cmdClose->move(width() - cmdClose->width() - tw(120), tw(60));
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 2600, 15060, 5600);
    // Lets eventFilter see the keys of the list without a list class of its own.
    lv1->installEventFilter(this);

    trappedShort([&] {
        fillCheckList(lv2, QStringLiteral("Month"), monthItems(kCalendarOrder));
        QVector<QPair<QString, qint64>> classes;
        // The classes are read from the company database while the window is built, so a class
        // added later appears only when the window is made anew.
        for (const PickItem &c : PickLists::everyClass(App::CompanyDatabase()))
            classes.push_back({c.name, c.id});
        fillCheckList(lv3, QStringLiteral("Class"), classes);
    });
    connect(cmdOK, &CommandButton::clicked, this, [this] { runOK(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { runPrint(); });
    finishLoading(InputColours::Yes, Dates::None);
}

// Ends in one of three ways. A finished read shows its list, a stopped one changes nothing, and a
// failed one goes on with a merge of no rows. The last two both leave build empty, so they are
// told apart by the result of trappedShort and the stopped flag.
void frmDefaultersList::runOK()
{
    QVector<qint64> classIds;
    for (const auto &c : ticked(lv3))
        classIds.push_back(c.second);
    QVector<int> months;
    for (const auto &m : ticked(lv2))
        months.push_back(int(m.second));
    const bool old = chkShowOldBalance->isChecked();
    const QString minText = txtMin->text(), maxText = txtMax->text();
    // The unpaid months are found and merged, and the merged rows written into a Printing2 of their own, in the
    // list's task; here, where the list is shown, that Printing2 becomes this connection's own at once.
    struct Build {
        Dues::ListTable list;
        std::shared_ptr<Reports::PrintFile> printing2;
    };
    std::optional<Build> build;
    // Set inside the trapped block, where an empty result without an error can only mean a stop.
    bool stopped = false;
    if (!trappedShort([&] {
            build = readRows([classIds, months, old, minText, maxText](Database &school) {
                Dues::DefaulterMerge merge = Dues::mergeDefaulters(Dues::unpaidMonthRows(school, classIds, months, old), minText, maxText);
                return Build{std::move(merge.list), Dues::makeDefaulterRows(merge.merged)};
            });
            stopped = !build;
        }))
        build = Build{Dues::mergeDefaulters({}, minText, maxText).list, {}};   // told: the merge goes on without working rows
    else if (stopped)
        return;   // the list and Printing2 stay as they were
    // From here on the old list is given up. m_list first becomes a table with columns only, so if
    // writing Printing2 fails, the window shows no rows rather than rows that do not match it.
    lv1->clear();
    releaseAway(std::exchange(m_list, Dues::ListTable{Dues::defaulterColumns(), {}, false}));
    trappedShort([&] {
        // With no prepared rows, as after a failed read, an empty set is written instead, so that
        // Printing2 does not keep the rows of an earlier list.
        if (build->printing2)
            Reports::PrintFile::putInPlace(std::exchange(build->printing2, {}), App::CompanyDatabase());
        else
            Dues::writeDefaulterRows(App::CompanyDatabase(), {});
        // Comes after Printing2 has been dealt with: the list is taken over only when that step
        // raised no error.
        releaseAway(std::exchange(m_list, std::move(build->list)));
    });
    // Stands outside the trapped block so that it runs either way, with the new list or with the
    // bare columns.
    showDuesList(lv1, m_list);
}

void frmDefaultersList::runPrint()
{
    if (m_list.rows.isEmpty())
        return;   // nothing to export: no workbook, no message
    SpreadsheetExport::exportAndOpen([list = m_list](const Reports::Progress &p) { return Dues::defaultersSheet(list, p); },
                                     QStringLiteral("Defaulters List"));
}

// Acts on the release of a key, not the press: by then the list has moved its current row, so the
// photo is that of the row arrived at. The event is passed on to the base class and not used up
// here.
bool frmDefaultersList::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lv1 && e->type() == QEvent::KeyRelease)
        showPhoto();
    return ReportWindowFrame::eventFilter(watched, e);
}

void frmDefaultersList::showPhoto()
{
    // With no current row, as in an empty list, there is no record to ask for and the last picture
    // stays.
    if (!lv1->currentIndex().isValid())
        return;
    // The totals row has no student: it shows the picture of a student without a photo.
    LoadStudentPhoto(currentRecord(lv1), imgPhoto);
}

// --- Demand register ---------------------------------------------------------------------------------

frmDemandRegister::frmDemandRegister() : ReportWindowFrame(QStringLiteral("frmDemandRegister"), QStringLiteral("DEMAND REGISTER"))
{
    resize(tw(15300), tw(8400));
    makeLabel(QStringLiteral("Label22"), QStringLiteral("Show Demand Register for the month of"), 120, 600, 3400, 255);
    QStringList months;
    // The names are added from month 1 to 12, so the index in the combo is the month number less
    // one. runOK depends on this order.
    for (int m = 1; m <= 12; ++m)
        months << FeeMonths::name(m);
    cboMonth = makeComboList(QStringLiteral("cboMonth"), months, 3600, 560, 1200, 315);
    cboMonth->setCurrentIndex(0);
    makeStandardButtons(5100, 520);
    cmdClose->move(width() - cmdClose->width() - tw(120), tw(60));
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1100, 15060, 7100);
    // The columns come from the database, so even the empty list at the start needs the trapped
    // block.
    trappedShort([&] { showDuesList(lv1, Dues::ListTable{Dues::demandRegisterColumns(App::CompanyDatabase()), {}, false}); });
    connect(cmdOK, &CommandButton::clicked, this, [this] { runOK(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { runPrint(); });
    finishLoading(InputColours::Yes, Dates::None);
}

void frmDemandRegister::runOK()
{
    // Index 0 is month 1 and index 11 is month 12. The constructor selects index 0, so there is a
    // valid month from the start.
    const int month = cboMonth->currentIndex() + 1;
    bool stopped = false;
    // False when the block ended in an error. A stop returns normally and sets stopped, so the
    // clearing further down happens after an error only.
    const bool listed = trappedShort([&] {
        std::optional<Dues::ListTable> list = readRows([month](Database &school) { return Dues::demandRegister(school, month); });
        if (!list) {
            stopped = true;   // the list stays as it was
            return;
        }
        releaseAway(std::exchange(m_list, std::move(*list)));
        // Stored together with the list, so the sheet and its name carry the month that was listed
        // even if the combo has been changed since.
        m_monthText = cboMonth->currentText();
        showDuesList(lv1, m_list);
    });
    if (!listed && !stopped) {
        lv1->clear();
        // A table without rows makes runPrint return at once, so after an error the register of an
        // earlier month cannot be exported.
        releaseAway(std::exchange(m_list, Dues::ListTable{}));
        m_monthText = cboMonth->currentText();
    }
}

void frmDemandRegister::runPrint()
{
    if (m_list.rows.isEmpty())
        return;
    SpreadsheetExport::exportAndOpen([list = m_list, month = m_monthText](const Reports::Progress &p) {
        return Dues::demandRegisterSheet(list, month, p);
    },
                                     QStringLiteral("Demand Register ") + m_monthText);
}

// --- Yearly fees receivable ----------------------------------------------------------------------------

frmFeesReceivable::frmFeesReceivable() : ReportWindowFrame(QStringLiteral("frmFeesReceivable"), QStringLiteral("YEARLY FEES RECEIVABLE "))
{
    resize(tw(15300), tw(8400));
    makeLabel(QStringLiteral("lblSubtitle"), QStringLiteral("Total of Fees Due, Received and Balance for whole session"), 120, 480, 6000,
              255);
    makeLabel(QStringLiteral("lblClass"), QStringLiteral("Class"), 120, 840, 2400, 255);
    cboClassName = makeComboList(QStringLiteral("cboClassName"), {}, 120, 1100, 2400, 315);
    makeLabel(QStringLiteral("lblCategory"), QStringLiteral("Category"), 2700, 840, 2400, 255);
    cboCategoryName = makeComboList(QStringLiteral("cboCategoryName"), {}, 2700, 1100, 2400, 315);
    makeStandardButtons(5400, 1060);
    cmdClose->move(width() - cmdClose->width() - tw(120), tw(60));
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1640, 15060, 6560);
    // These columns need no database, so the empty list can be shown outside the trapped block.
    showDuesList(lv1, Dues::ListTable{Dues::receivableColumns(), {}, false});
    setTabOrder(cboClassName, cboCategoryName);
    setTabOrder(cboCategoryName, cmdOK);
    setTabOrder(cmdOK, lv1);
    setTabOrder(lv1, cmdPrint);
    setTabOrder(cmdPrint, cmdClose);
    trappedShort([&] {
        FillCombo(cboClassName, PickLists::classes);
        FillCombo(cboCategoryName, PickLists::categories);
        for (QComboBox *c : {cboClassName, cboCategoryName}) {
            c->setCurrentIndex(-1);
            installDropDownOnFocus(c);
        }
    });
    connect(cmdOK, &CommandButton::clicked, this, [this] { runOK(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { runPrint(); });
    finishLoading(InputColours::Yes, Dates::None);
    cboClassName->setFocus();
}

void frmFeesReceivable::runOK()
{
    // The class text is taken with the ids before the read, so that the stored text names the
    // class the rows were read for.
    const QString classText = cboClassName->currentText();
    const qint64 classId = GetComboID(cboClassName), categoryId = GetComboID(cboCategoryName);
    bool stopped = false;
    const bool listed = trappedShort([&] {
        std::optional<Dues::ListTable> list = readRows([classId, categoryId](Database &school) { return Dues::feesReceivableList(school, classId, categoryId); });
        if (!list) {
            stopped = true;   // the list stays as it was
            return;
        }
        releaseAway(std::exchange(m_list, std::move(*list)));
        m_classText = classText;
        showDuesList(lv1, m_list);
    });
    // An error, as opposed to a stop. The list on screen and m_list are both replaced, so that
    // Print agrees with what is seen.
    if (!listed && !stopped) {
        // Told: the columns without rows, never the list of another choice.
        releaseAway(std::exchange(m_list, Dues::ListTable{Dues::receivableColumns(), {}, false}));
        m_classText = classText;
        showDuesList(lv1, m_list);
    }
}

void frmFeesReceivable::runPrint()
{
    // The first missing choice ends the print, and Category is then not checked. Both are required
    // even when a list is already shown.
    if (!hasChoice(cboClassName, QStringLiteral("Class")) || !hasChoice(cboCategoryName, QStringLiteral("Category")))
        return;
    // Before the first OK there are no columns in m_list, and the sheet is made with headings only
    // and the class now chosen. Afterwards the stored list and its own class text are used.
    const Dues::ListTable shown = m_list.columns.isEmpty() ? Dues::ListTable{Dues::receivableColumns(), {}, false} : m_list;
    const QString classText = m_list.columns.isEmpty() ? cboClassName->currentText() : m_classText;
    SpreadsheetExport::exportAndOpen([shown, classText](const Reports::Progress &p) { return Dues::receivableSheet(shown, classText, p); },
                                     QStringLiteral("Fees Receivable"));
}

// --- Balance fees report -------------------------------------------------------------------------------

frmBalanceFeesReport::frmBalanceFeesReport()
    : ReportWindowFrame(QStringLiteral("frmBalanceFeesReport"), QStringLiteral("BALANCE FEES REPORT"))
{
    resize(tw(15300), tw(8400));
    // Makes a search box with its label above it. The box starts 260 twips below the label's top,
    // just clear of the label's 255: a top of 480 puts the box at 740.
    const auto box = [&](const QString &name, const QString &text, int left, int top) {
        makeLabel(QStringLiteral("lbl") + name, text, left, top, 2400, 255);
        return makeTextBox(name, left, top + 260, 2400, 315, 50);
    };
    txtSearch = box(QStringLiteral("txtSearch"), QStringLiteral("Class"), 2400, 480);
    txtSearch5 = box(QStringLiteral("txtSearch5"), QStringLiteral("Section"), 5000, 480);
    txtSearch4 = box(QStringLiteral("txtSearch4"), QStringLiteral("Roll No."), 7600, 480);
    txtSearch1 = box(QStringLiteral("txtSearch1"), QStringLiteral("Admission No."), 2400, 1180);
    txtSearch2 = box(QStringLiteral("txtSearch2"), QStringLiteral("Route"), 5000, 1180);
    txtSearch3 = box(QStringLiteral("txtSearch3"), QStringLiteral("Name"), 7600, 1180);
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), 10300, 660, 1100, 400);
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), 10300, 1160, 1100, 400);
    cmdClose = makeCloseButton(14600, 60, 500, 400);
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1900, 15060, 5700);
    makeLabel(QStringLiteral("Label5"),
              QStringLiteral("* If fees received is less than the due fees amount, then remaining balance amount is shown in this report."),
              120, 7720, 9600, 255);
    makeLabel(QStringLiteral("Label1"), QStringLiteral("Balance Amt."), 11000, 7720, 1300, 255);
    txtTotalCr = makeTextBox(QStringLiteral("txtTotalCr"), 12400, 7680, 2780, 315, 0);
    // The total is only for display: it cannot be typed into, and with no focus policy neither Tab
    // nor a click stops at it.
    txtTotalCr->setReadOnly(true);
    txtTotalCr->setAlignment(Qt::AlignRight);
    txtTotalCr->setFocusPolicy(Qt::NoFocus);
    showDuesList(lv1, Dues::ListTable{Dues::balanceColumns(), {}, false});
    setTabOrder(txtSearch, txtSearch5);
    setTabOrder(txtSearch5, txtSearch4);
    setTabOrder(txtSearch4, txtSearch1);
    setTabOrder(txtSearch1, txtSearch2);
    setTabOrder(txtSearch2, txtSearch3);
    setTabOrder(txtSearch3, cmdOK);
    setTabOrder(cmdOK, lv1);
    setTabOrder(lv1, cmdPrint);
    setTabOrder(cmdPrint, cmdClose);
    connect(cmdOK, &CommandButton::clicked, this, [this] { runOK(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { runPrint(); });
    finishLoading(InputColours::Yes, Dates::None);
    txtSearch->setFocus();
}

void frmBalanceFeesReport::runOK()
{
    // The values are matched to the fields by position: class, section, roll number, admission
    // number, route, name. The numbers in the box names do not follow that order, so go by the
    // labels when changing this.
    const Dues::BalanceSearch s{txtSearch->text(), txtSearch5->text(), txtSearch4->text(),
                                txtSearch1->text(), txtSearch2->text(), txtSearch3->text()};
    // A failed search keeps the list and the total as they were.
    searchTrapped(this, {txtSearch, txtSearch5, txtSearch4, txtSearch1, txtSearch2, txtSearch3}, ErrorForm::VendorTrailing, [&] {
        // The search texts are captured by value, so typing in the boxes does not affect a search
        // already begun.
        std::optional<Dues::BalanceList> found = readRows([s](Database &school) { return Dues::balanceFeesList(school, s); });
        if (!found)
            return;
        releaseAway(std::exchange(m_list, std::move(*found)));
        showDuesList(lv1, m_list.table);
        // Set in the same step as the list, from the same result, so the total shown belongs to
        // the rows shown.
        txtTotalCr->setText(m_list.totalText);
    });
}

// Static and fed only by its argument, so it can run in the print's task without touching the
// window.
Reports::PrintLines frmBalanceFeesReport::printLines(const Dues::BalanceList &list)
{
    Reports::PrintLines lines;
    for (const QStringList &r : list.table.rows) {
        Reports::PrintLine line;
        // Column 0 holds the record id and is left out, so column 1 becomes T1 and column 8
        // becomes T8. A cell missing from a short row prints empty.
        for (int c = 1; c <= 8; ++c)
            line.set(QStringLiteral("T%1").arg(c), r.value(c));
        // The total is repeated on each line, since a print line carries all its own fields.
        line.set(QStringLiteral("T11"), list.totalText);
        lines.push_back(line);
    }
    return lines;
}

void frmBalanceFeesReport::runPrint()
{
    trappedVendor([&] {
        // The lines made in the print's task, from a copy of the list shown.
        ShowCompiledReport(rptBalanceFeesReport, Reports::linesOf(m_list, [](const Dues::BalanceList &list) {
                               // A list without rows gives no lines, and so nowhere to put the
                               // total; the single line added below carries it. Before any search
                               // the total text is empty as well and 0.00 stands in.
                               Reports::PrintLines lines = printLines(list);
                               // An empty list prints an empty balance report: one line without a student, the total 0.00.
                               if (lines.isEmpty())
                                   lines.push_back(Reports::PrintLine().set(QStringLiteral("T11"),
                                                                            list.totalText.isEmpty() ? QStringLiteral("0.00") : list.totalText));
                               return lines;
                           }),
                           QStringLiteral("BALANCE FEES REPORT"), Reports::Heading::CompanyWithDealsIn);
    });
}

// --- Registration ------------------------------------------------------------------------------------

namespace DuesReports {

// Gives the registrar the name, description, reuse mode and a function that makes the window. The
// name is the same one the window's constructor passes to ReportWindowFrame, so the two must be
// changed together.
void registerWindows(const Registrar &reg)
{
    reg({QStringLiteral("frmFeesDues"), QStringLiteral("The class-wise fees dues"), Workspace::Reuse::Single, [] { return new frmFeesDues; }});
    reg({QStringLiteral("frmDefaultersList"), QStringLiteral("The list of defaulters"), Workspace::Reuse::Single, [] { return new frmDefaultersList; }});
    reg({QStringLiteral("frmDemandRegister"), QStringLiteral("The demand register"), Workspace::Reuse::Single, [] { return new frmDemandRegister; }});
    reg({QStringLiteral("frmFeesReceivable"), QStringLiteral("The yearly fees receivable"), Workspace::Reuse::Single, [] { return new frmFeesReceivable; }});
    reg({QStringLiteral("frmBalanceFeesReport"), QStringLiteral("The balance fees report"), Workspace::Reuse::Single, [] { return new frmBalanceFeesReport; }});
}

} // namespace DuesReports
