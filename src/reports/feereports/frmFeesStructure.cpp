/*
 * Two windows that fill a list from combo box choices and print it: the yearly charges of a class,
 * category and route, and the receipts of one category. Nothing is loaded until OK is pressed. A
 * load stores the rows together with the title of the choice, and printing uses that stored pair
 * without querying again.
 */
#include "frmFeesStructure.h"
#include "AppState.h"
#include "FormKit.h"
#include "Database.h"
#include "FeeReports.h"
#include "InputHelpers.h"
#include "registers/RegisterPrints.h"

#include <QComboBox>

using namespace Registers;

frmFeesStructure::frmFeesStructure() : ReportWindowFrame(QStringLiteral("frmFeesStructure"), QStringLiteral("FEES STRUCTURE"))
{
    // The combo boxes are created, placed and filled before the signals are connected, so filling
    // them loads nothing.
    resize(tw(15210), tw(8115));
    makeLabel(QStringLiteral("lblClass"), QStringLiteral("Display Fees Structure for Class"), 120, 640, 2600, 285);
    cboClassName = new QComboBox(this);
    cboClassName->setObjectName(QStringLiteral("cboClassName"));
    cboClassName->setGeometry(twRect(2750, 600, 1800, 330));
    makeLabel(QStringLiteral("lblCategory"), QStringLiteral("Select Category "), 4700, 640, 1400, 285);
    cboCategoryName = new QComboBox(this);
    cboCategoryName->setObjectName(QStringLiteral("cboCategoryName"));
    cboCategoryName->setGeometry(twRect(6100, 600, 1800, 330));
    makeLabel(QStringLiteral("lblRoute"), QStringLiteral("Select Route"), 8050, 640, 1100, 285);
    cboRouteName = new QComboBox(this);
    cboRouteName->setObjectName(QStringLiteral("cboRouteName"));
    cboRouteName->setGeometry(twRect(9150, 600, 2000, 330));
    makeStandardButtons(11400, 560);
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1100, 14970, 6800);
    showTable(lv1, FeeReports::feesStructureColumns());
    trappedShort([this] {
        FillCombo(cboClassName, PickLists::classes);
        FillCombo(cboCategoryName, PickLists::categories);
        FillCombo(cboRouteName, PickLists::routes);
    });
    // A combo box selects its first entry by itself when it is filled. Clearing the selection
    // makes the window open with no choice made.
    for (QComboBox *c : {cboClassName, cboCategoryName, cboRouteName})
        c->setCurrentIndex(-1);
    finishLoading(InputColours::Yes, Dates::None);
    connect(cmdOK, &CommandButton::clicked, this, [this] { LoadStructure(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { PrintStructure(); });
}

void frmFeesStructure::LoadStructure()
{
    trappedShort([this] {
        // The three ids are read from the combo boxes as the lambda is built, so the query
        // receives plain numbers and touches no widget.
        std::optional<ListTable> t = readRows(
            [classId = GetComboID(cboClassName), categoryId = GetComboID(cboCategoryName), routeId = GetComboID(cboRouteName)](Database &school) {
                return FeeReports::queryFeesStructure(school, classId, categoryId, routeId);
            });
        // Without a result the list, the stored rows and the title all keep their earlier state
        // and still belong together.
        if (!t)
            return;
        showTable(lv1, *t);
        m_shown = std::move(*t);
        // Set along with the rows, so changing a combo box without pressing OK does not alter the
        // title of the print.
        m_title = FeeReports::feesStructureTitle(cboClassName->currentText(), cboCategoryName->currentText(), cboRouteName->currentText());
    });
}

void frmFeesStructure::PrintStructure()
{
    // Needs no check of the combo boxes, as it prints only what the last load stored.
    trappedVendor([this] { FeeReports::printFeesStructure(m_shown, m_title); });
}

frmFeesCategoryWiseDetails::frmFeesCategoryWiseDetails()
    : ReportWindowFrame(QStringLiteral("frmFeesCategoryWiseDetails"), QStringLiteral("FEES CATEGORY WISE DETAILS"))
{
    // Same build order as the fees structure window, with a single combo box.
    resize(tw(15210), tw(8115));
    makeLabel(QStringLiteral("lblCategory"), QStringLiteral("Select Category "), 120, 640, 1400, 285);
    cboCategoryName = new QComboBox(this);
    cboCategoryName->setObjectName(QStringLiteral("cboCategoryName"));
    cboCategoryName->setGeometry(twRect(1550, 600, 2400, 330));
    makeStandardButtons(4200, 560);
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1100, 14970, 6800);
    showTable(lv1, FeeReports::categoryWiseColumns());
    trappedShort([this] {
        FillCombo(cboCategoryName, PickLists::categories);
    });
    // Undoes the automatic selection of the first category, so hasChoice can tell whether the user
    // picked one.
    cboCategoryName->setCurrentIndex(-1);
    finishLoading(InputColours::Yes, Dates::None);
    connect(cmdOK, &CommandButton::clicked, this, [this] { LoadDetails(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { PrintDetails(); });
}

// Reads the receipts of the chosen category and replaces list, rows and title together, or leaves
// all three alone when no result comes back.
void frmFeesCategoryWiseDetails::LoadDetails()
{
    trappedShort([this] {
        std::optional<ListTable> t =
            readRows([categoryId = GetComboID(cboCategoryName)](Database &school) { return FeeReports::queryCategoryWise(school, categoryId); });
        if (!t)
            return;
        showTable(lv1, *t);
        m_shown = std::move(*t);
        m_title = FeeReports::categoryWiseTitle(cboCategoryName->currentText());
    });
}

void frmFeesCategoryWiseDetails::PrintDetails()
{
    // Stops the print when no category is selected. The test looks at the combo box only; the rows
    // and title printed are those of the last load.
    if (!hasChoice(cboCategoryName, QStringLiteral("Category")))
        return;
    trappedVendor([this] { FeeReports::printCategoryWise(m_shown, m_title); });
}
