// The class report: which students a choice lists, the texts of the rows, the window's listing
// and count, and its print rows.
#include "CollectionFixture.h"
#include "ReportHandOff.h"
#include "collection/ClassReport.h"
#include "collection/CollectionPrint.h"
#include "collection/frmClassReport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace CollectionFixture;

namespace {
// Seven students:
//   1 Asha Rao        I   A   roll 2  Active
//   2 Ravi (no last)  I   A   roll 1  Active
//   3 Neha Das        I   AB  roll 3  Active
//   4 Mary D'Souza    II  B   roll 1  Active   (father "D'Souza")
//   5 Old Boy         I   A   roll 4  Discontinued
//   6 Null section    II  NULL roll 2 Active
//   7 Star*           II  B   roll 3  Active   (first name with a star)
void fillSchool(Database &d)
{
    // One transaction holds all seven students. The values run: id, admission number, first and
    // last name, father, mother, class, section, category, roll number, status.
    Transaction tx(d);
    addStudent(d, {1, "A101", "Asha", "Rao", "Mohan Rao", "Sita", "I", "A", "General", "2", "Active"});
    addStudent(d, {2, "A102", "Ravi", QVariant(), "Kumar", "Lata", "I", "A", "General", "1", "Active"});
    addStudent(d, {3, "A103", "Neha", "Das", "Ajit", "Rina", "I", "AB", "OBC", "3", "Active"});
    addStudent(d, {4, "B201", "Mary", "D'Souza", "Peter D'Souza", "Anne", "II", "B", "General", "1", "Active"});
    addStudent(d, {5, "A104", "Old", "Boy", "F", "M", "I", "A", "General", "4", "Discontinued"});
    addStudent(d, {6, "B202", "Null", "Section", "F", "M", "II", QVariant(), "General", "2", "Active"});
    // The Null is the mother's name. The "third chooser" row and rowTextsAndNulls depend on it.
    addStudent(d, {7, "B203", "Star*", "Gazer", "F", QVariant(), "II", "B", "General", "3", "Active"});
    tx.commit();
}

// Keeps the order of the rows, so comparing with an expected list checks the sorting as well as
// the choice.
QList<qint64> ids(const QVector<ClassReport::StudentRow> &rows)
{
    QList<qint64> out;
    for (const auto &r : rows)
        out << r.studentId;
    return out;
}
} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row of
// choices(), so no test sees what another did to the database. The tests go from the listing
// itself through the row texts and print rows to the window that puts them together.
class tst_classreport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The company must be open before fillSchool(), which writes to the company database. A
        // new one each time also lets failedQueryEmptiesTheList rename a table without harm to
        // later tests.
        m_pf = std::make_unique<TestSupport::ProgramFolder>();
        m_pf->openCompany();
        fillSchool(App::CompanyDatabase());
    }
    void cleanup() { m_pf.reset(); }

    void choices_data();
    void choices();
    void rowTextsAndNulls();
    void columnsOutsideTheFixedListAreRefused();
    void windowListsCountsAndRelistsOnTyping();
    void printRowsCarryTheListAndCount();
    void windowPrintsTheListShown();
    void failedQueryEmptiesTheList();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
};

void tst_classreport::choices_data()
{
    QTest::addColumn<QString>("col1");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("col2");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<qint64>>("expected");
    // Defaults: class, section, category. Student 6 has no section: never matches, even an empty box.
    // Order: class, then roll number.
    QTest::newRow("everything") << "ClassName" << "" << "SectionName" << "" << "-Select Status-"
                                << QList<qint64>{2, 1, 3, 4, 7};
    // A prefix: "I" also matches class "II".
    QTest::newRow("class prefix") << "ClassName" << "I" << "SectionName" << "" << "-Select Status-" << QList<qint64>{2, 1, 3, 4, 7};
    // Student 6 is in class II too but drops out through the section box, which leaves 4 (roll 1)
    // and 7 (roll 3).
    QTest::newRow("class II") << "ClassName" << "II" << "SectionName" << "" << "-Select Status-" << QList<qint64>{4, 7};
    QTest::newRow("section prefix") << "ClassName" << "" << "SectionName" << "A" << "-Select Status-" << QList<qint64>{2, 1, 3};
    // The text is matched from the beginning and without regard to case: "ra" finds "Ravi".
    QTest::newRow("case blind") << "FirstName" << "ra" << "SectionName" << "" << "-Select Status-" << QList<qint64>{2};
    QTest::newRow("apostrophe matches") << "FName" << "Peter D'S" << "SectionName" << "" << "-Select Status-" << QList<qint64>{4};
    QTest::newRow("star after a beginning") << "FirstName" << "Star*" << "SectionName" << "" << "-Select Status-" << QList<qint64>{7};
    QTest::newRow("star is any run") << "FirstName" << "*" << "SectionName" << "" << "-Select Status-" << QList<qint64>{2, 1, 3, 4, 7};
    QTest::newRow("question mark is one character") << "FirstName" << "R?vi" << "SectionName" << "" << "-Select Status-" << QList<qint64>{2};
    // No first name begins with a percent sign, so the empty list shows that it does not act as a
    // wildcard the way the star does.
    QTest::newRow("percent literal") << "FirstName" << "%" << "SectionName" << "" << "-Select Status-" << QList<qint64>{};
    QTest::newRow("null last name never matches") << "LastName" << "" << "SectionName" << "" << "-Select Status-"
                                                  << QList<qint64>{1, 3, 4, 7};
    // Both conditions apply to the class: "II" meets the prefix "I" as well as "II". As no box is
    // on the section here, student 6 with its Null section is listed, between rolls 1 and 3.
    QTest::newRow("same column twice") << "ClassName" << "I" << "ClassName" << "II" << "-Select Status-" << QList<qint64>{4, 6, 7};
    QTest::newRow("active") << "ClassName" << "" << "SectionName" << "" << "Active" << QList<qint64>{2, 1, 3, 4, 7};
    // With "-Select Status-" student 5 is left out, as the first row shows; only this status
    // brings it up.
    QTest::newRow("discontinued lists them") << "ClassName" << "" << "SectionName" << "" << "Discontinued" << QList<qint64>{5};
    // The third chooser is on the mother: student 7 has none.
    QTest::newRow("third chooser") << "ClassName" << "II" << "SectionName" << "B" << "-Select Status-" << QList<qint64>{4};
}

void tst_classreport::choices()
{
    QFETCH(QString, col1);
    QFETCH(QString, text1);
    QFETCH(QString, col2);
    QFETCH(QString, text2);
    QFETCH(QString, status);
    QFETCH(QList<qint64>, expected);
    ClassReport::Choice c;
    c.column1 = col1;
    c.text1 = text1;
    c.column2 = col2;
    c.text2 = text2;
    c.status = status;
    // The table has no field for the third column, so this one row is known by its name. If it
    // were renamed here or there, the third box would stay on the category, and student 7 would be
    // listed beside student 4.
    if (QByteArray(QTest::currentDataTag()) == "third chooser")
        c.column3 = QStringLiteral("MName");
    QCOMPARE(ids(ClassReport::listStudents(App::CompanyDatabase(), c)), expected);
}

void tst_classreport::rowTextsAndNulls()
{
    ClassReport::Choice c;
    c.text2 = QStringLiteral("A");
    const auto rows = ClassReport::listStudents(App::CompanyDatabase(), c);
    QCOMPARE(rows.size(), 3);
    // Section "A" also takes in "AB", giving Ravi (roll 1), Asha (roll 2) and Neha (roll 3), so
    // rows[1] is Asha. "City Loop" and the texts after it are not among the values in
    // fillSchool(); they come from addStudent().
    QCOMPARE(ClassReport::rowTexts(rows[1]), (QStringList{"1", "I", "A", "A101", "Asha Rao", "Mohan Rao", "Sita", "City Loop", "09-07-2016",
                                         "01-04-2022", "Red", "0135-22", "98970"}));
    // No last name: the first name and one blank.
    QCOMPARE(ClassReport::rowTexts(rows[0])[4], QStringLiteral("Ravi "));
    // A Null text shows empty and the list goes on.
    c.text1 = QStringLiteral("II");
    // The section box is emptied but stays on SectionName, so student 6 is still missing. The
    // third box has no text and its column, the class, is filled for everyone, so it drops nobody.
    // Index 6 is the mother, Null for student 7.
    c.text2.clear();
    c.column3 = QStringLiteral("ClassName");
    const auto second = ClassReport::listStudents(App::CompanyDatabase(), c);
    QCOMPARE(ids(second), (QList<qint64>{4, 7}));
    QCOMPARE(ClassReport::rowTexts(second[1])[6], QString());
}

void tst_classreport::columnsOutsideTheFixedListAreRefused()
{
    ClassReport::Choice c;
    // SQL cannot bind a column name as a value, so a name must come from the fixed list. One that
    // brings its own condition has to end in an exception, not in a list of students.
    c.column2 = QStringLiteral("SectionName = '' OR 1=1 --");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClassReport::listStudents(App::CompanyDatabase(), c));
}

void tst_classreport::windowListsCountsAndRelistsOnTyping()
{
    // Keeps the message boxes shown during the test, so the end can check that there were none.
    Msg::ScriptGuard boxes;
    frmClassReport w;
    w.show();
    auto *lv1 = w.findChild<QTreeWidget *>(QStringLiteral("lv1"));
    auto *count = w.findChild<QLineEdit *>(QStringLiteral("txtNetFees"));
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cboSearch"))->currentText(), QStringLiteral("ClassName"));
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cboSearch1"))->currentText(), QStringLiteral("SectionName"));
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cboSearch2"))->currentText(), QStringLiteral("CategoryName"));
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cboSearch3"))->currentText(), QStringLiteral("-Select Status-"));
    // Opening the window lists nothing; the first listing comes with OK.
    QCOMPARE(lv1->topLevelItemCount(), 0);

    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(lv1->topLevelItemCount(), 5);
    QCOMPARE(count->text(), QStringLiteral("5"));
    // Ravi comes first with roll 1. The row carries his student id, while column 0 is hidden from
    // the user.
    QCOMPARE(ReportWindowFrame::rowId(lv1->topLevelItem(0)).toLongLong(), qint64(2));
    QVERIFY(lv1->isColumnHidden(0));

    // Typing in the first box lists again at once; the third box waits for OK.
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtSearch")), QStringLiteral("ii"));
    // Each key lists anew: "i" still fits all five students, "ii" leaves Mary and Star*.
    QCOMPARE(count->text(), QStringLiteral("2"));
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtSearch2")), QStringLiteral("OBC"));
    // "OBC" fits only Neha in class I, so a new listing would have given 0. The 2 shows that this
    // box did not list by itself.
    QCOMPARE(count->text(), QStringLiteral("2"));
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtSearch1")), QStringLiteral("Z"));
    QCOMPARE(lv1->topLevelItemCount(), 0);
    // No section begins with "Z". An empty result shows "0", unlike a failed query, which leaves
    // the count blank.
    QCOMPARE(count->text(), QStringLiteral("0"));
    QVERIFY(boxes.shown().isEmpty());
}

void tst_classreport::printRowsCarryTheListAndCount()
{
    ClassReport::Choice c;
    c.text2 = QStringLiteral("A");
    const auto rows = CollectionPrint::classReportRows(ClassReport::listStudents(App::CompanyDatabase(), c));
    QCOMPARE(rows.size(), 3);
    // A print row is a list of field names and values; the map lets the fields be looked up by
    // name.
    QMap<QString, QVariant> second;
    for (const auto &cell : rows[1])
        second.insert(cell.first, cell.second);
    // N1 is the student's id. T1 and T3 match the index of the text in rowTexts(), but T4 stays
    // unset, so from T5 on the number is one higher: the name at index 4 goes to T5, and "98970"
    // at index 12 to T13.
    QCOMPARE(second.value("N1").toDouble(), 1.0);
    QCOMPARE(second.value("T1").toString(), QStringLiteral("I"));
    QCOMPARE(second.value("T3").toString(), QStringLiteral("A101"));
    QCOMPARE(second.value("T5").toString(), QStringLiteral("Asha Rao"));
    QCOMPARE(second.value("T9").toString(), QStringLiteral("09-07-2016"));
    QCOMPARE(second.value("T13").toString(), QStringLiteral("98970"));
    // The number of students listed, carried in the row as text.
    QCOMPARE(second.value("T15").toString(), QStringLiteral("3"));
    QVERIFY(!second.contains("T4") && !second.contains("T14") && !second.contains("T16"));
    QVERIFY(CollectionPrint::classReportRows({}).isEmpty());
}

void tst_classreport::windowPrintsTheListShown()
{
    int viewers = 0;
    Reports::setViewerOpener([&] { ++viewers; });
    Msg::ScriptGuard boxes;
    frmClassReport w;
    w.show();
    auto *print = w.findChild<CommandButton *>(QStringLiteral("cmdPrint"));
    // Nothing listed yet: nothing printed.
    App::ReportCode = rptFeesRegister;
    // The report code was set to another report beforehand, so finding it unchanged proves that
    // the click on an empty list did not get as far as choosing a report.
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(viewers, 0);
    QCOMPARE(App::ReportCode, rptFeesRegister);

    // Typing alone fills the list, so no click on OK is needed before printing.
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtSearch")), QStringLiteral("II"));
    QTest::mouseClick(print, Qt::LeftButton);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));
    QCOMPARE(viewers, 1);
    QCOMPARE(App::ReportCode, rptClassReport);
    // The window hands its rows over in the Printing table. Ordering by rowid gives them back as
    // they were inserted: Mary (4), then Star* (7).
    const Rows rows = App::CompanyDatabase().query(QStringLiteral("SELECT N1, T1, T5, T15, T16, C1 FROM Printing ORDER BY rowid"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("N1").toDouble(), 4.0);
    QCOMPARE(rows[0].text("T5"), QStringLiteral("Mary D'Souza"));
    QCOMPARE(rows[1].text("T15"), QStringLiteral("2"));
    QVERIFY(rows[1].isNull("T16"));
    QCOMPARE(rows[1].text("C1"), QStringLiteral("Test School"));
    // The printed page.
    const QString pdf = printedText(rptClassReport);
    for (const char *t : {"Test School", "Class", "Adm. No.", "Mary D'Souza", "Peter D'Souza", "B201", "Star* Gazer",
                          "09-07-2016", "Students: 2", "Page 1 of 1"})
        QVERIFY2(pdf.contains(QString::fromUtf8(t)), t);
    // The opener refers to the local counter above, so it must not stay set once this function has
    // ended.
    Reports::setViewerOpener({});
}

void tst_classreport::failedQueryEmptiesTheList()
{
    Msg::ScriptGuard boxes;
    frmClassReport w;
    w.show();
    // A full list first, so that the emptying after the failure can be seen.
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(w.findChild<QTreeWidget *>(QStringLiteral("lv1"))->topLevelItemCount(), 5);
    // Without its table the next query fails. The window has to report this in one box and clear
    // both list and count, so that the old five students do not pass for the new result.
    App::CompanyDatabase().exec(QStringLiteral("ALTER TABLE Student RENAME TO StudentGone"));
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Error No. : ")));
    QCOMPARE(w.findChild<QTreeWidget *>(QStringLiteral("lv1"))->topLevelItemCount(), 0);
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtNetFees"))->text(), QString());
}

// The tests open real windows, which need the QApplication this main makes. The moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_classreport)
#include "tst_classreport.moc"
