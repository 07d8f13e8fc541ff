/*
 * Lets the user choose students by three fields and a status, lists and counts them, and prints
 * the list. A listing takes two steps that must run in order: BuildStudentQuery reads the choice
 * into m_rows and m_queryFailed, then FillStudentList draws the list from those two members.
 * Printing works from m_rows as well, so paper and list come from the same read.
 */
#include "frmClassReport.h"
#include "AppState.h"
#include "CollectionPrint.h"
#include "InputHelpers.h"
#include "FormKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

frmClassReport::frmClassReport(QWidget *parent) : ReportWindowFrame(QStringLiteral("frmClassReport"), QStringLiteral("CLASS REPORT"), parent)
{
    const QStringList &cols = ClassReport::searchColumns();
    int left = 120;
    // Addresses of the member pointers, so that one loop can create the three pairs and store each
    // widget in its own member.
    QComboBox **choosers[] = {&cboSearch, &cboSearch1, &cboSearch2};
    QLineEdit **boxes[] = {&txtSearch, &txtSearch1, &txtSearch2};
    const char *chooserNames[] = {"cboSearch", "cboSearch1", "cboSearch2"};
    const char *boxNames[] = {"txtSearch", "txtSearch1", "txtSearch2"};
    for (int i = 0; i < 3; ++i) {
        *choosers[i] = makeComboList(QString::fromLatin1(chooserNames[i]), cols, left, 660, 1700, 315);
        *boxes[i] = makeTextBox(QString::fromLatin1(boxNames[i]), left + 1760, 660, 2000, 315, 50);
        left += 3960;
    }
    cboSearch3 = makeComboList(QStringLiteral("cboSearch3"), ClassReport::statusItems(), left, 660, 1900, 315);

    lv1 = makeList(QStringLiteral("lv1"), 120, 1110, 15000, 5700);
    QVector<ListColumn> columns;
    for (const auto &c : ClassReport::listColumns())
        columns.push_back({c.caption, c.widthTwips, Qt::AlignLeft});
    setListColumns(lv1, columns);

    makeLabel(QStringLiteral("lblCount"), QStringLiteral("No. of Students"), 120, 6975, 1300, 255);
    txtNetFees = makeTextBox(QStringLiteral("txtNetFees"), 1440, 6930, 1200, 315, 0);
    txtNetFees->setReadOnly(true);
    txtNetFees->setAlignment(Qt::AlignRight);
    makeStandardButtons(11820, 6880);
    setFormSize(15240, 7480);

    // The starting choices are set before the signals are connected below, so opening the window
    // does not run relist.
    finishLoading(InputColours::Yes, Dates::None);
    cboSearch->setCurrentText(QStringLiteral("ClassName"));
    cboSearch1->setCurrentText(QStringLiteral("SectionName"));
    cboSearch2->setCurrentText(QStringLiteral("CategoryName"));
    cboSearch3->setCurrentIndex(0);

    // A stopped read skips the fill, which leaves both the rows and the list of the previous
    // choice in place.
    const auto relist = [this] {
        if (BuildStudentQuery())
            FillStudentList();
    };
    // OK and typing in the first two boxes list afresh. The choosers and the third box are not
    // connected here; their values count at the next listing.
    connect(cmdOK, &CommandButton::clicked, this, relist);
    connect(txtSearch, &QLineEdit::textChanged, this, relist);
    connect(txtSearch1, &QLineEdit::textChanged, this, relist);
    connect(cmdPrint, &CommandButton::clicked, this, [this] { printReport(); });
}

ClassReport::Choice frmClassReport::currentChoice() const
{
    ClassReport::Choice c;
    c.column1 = cboSearch->currentText();
    c.column2 = cboSearch1->currentText();
    c.column3 = cboSearch2->currentText();
    c.text1 = txtSearch->text();
    c.text2 = txtSearch1->text();
    c.text3 = txtSearch2->text();
    c.status = cboSearch3->currentText();
    return c;
}

// The read has three outcomes. Rows read and a failed query both return true, because the list
// must be redrawn for either; a stopped read returns false before any member changes.
bool frmClassReport::BuildStudentQuery()
{
    bool stopped = false;
    QVector<ClassReport::StudentRow> rows;
    const bool listed = trappedSearch({txtSearch, txtSearch1, txtSearch2}, [&] {
        // The choice is copied into the task before it starts, so the read itself uses no widgets.
        std::optional<QVector<ClassReport::StudentRow>> read =
            readRows([choice = currentChoice()](Database &school) { return ClassReport::listStudents(school, choice); });
        if (read)
            rows = std::move(*read);
        else
            stopped = true;
    });
    if (stopped)
        return false;
    // After a failure the local rows are still empty, so the previous students are dropped here
    // and cannot be printed under a new choice.
    m_rows = std::move(rows);
    m_queryFailed = !listed;
    return true;
}

void frmClassReport::FillStudentList()
{
    lv1->clear();
    if (m_queryFailed) {
        // A failed query leaves nothing that could pass for a result.
        txtNetFees->clear();
        return;
    }
    QList<QTreeWidgetItem *> rows;
    rows.reserve(m_rows.size());
    // Each row carries its student id next to its texts.
    for (const auto &r : m_rows)
        rows << newListRow(lv1, ClassReport::rowTexts(r), r.studentId);
    fillList(lv1, rows);
    // Despite its name, this box holds the number of students, not an amount.
    txtNetFees->setText(QString::number(m_rows.size()));
}

// Prints without reading again, so a choice changed since the last listing has no effect on the
// paper.
void frmClassReport::printReport()
{
    // The students listed, as the list shows them.
    trappedVendor([&] { CollectionPrint::printClassReport(m_rows); });
}
