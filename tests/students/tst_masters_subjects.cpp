// The lookup lists and the subjects on their plain functions: keys, duplicates, renames carried
// into the register, deletions refused while in use, each change whole or not at all.
#include "Masters.h"
#include "StudentFixture.h"
#include "Subjects.h"

#include <QTest>

using namespace Masters;

// Exercises the lookup-list and subject functions directly, with no window involved. Each test
// function, and each row of a data-driven one, starts from a SmallSchool made in init(), so keys
// such as 1 or 41 can be written down as constants. A test calls the function, then reads the
// tables back with its own SQL, so that a wrong write cannot hide behind a matching wrong read.
// Failures come in two kinds: a refusal or a plain return value for what a user may cause, and a
// DbError for what the database rejects.
class TestMastersSubjects : public QObject {
    Q_OBJECT
private slots:
    void init() { s = std::make_unique<SmallSchool>(); }
    // Qt calls this even when a check failed and left the test early, so no data carries over into
    // the next test.
    void cleanup() { s.reset(); }

    void masterKeys();
    void masterDuplicates();
    void renameCarriedIntoRegister_data();
    void renameCarriedIntoRegister();
    void renameFailureWritesNothing();
    void deleteOnlyUnused();
    void listByPrefix_data();
    void listByPrefix();

    void subjectKeysAndLines();
    void rewriteKeepsActivityIds();
    void subjectDuplicateRefusedAtSave();
    void subjectWithoutActivitiesListed();
    void subjectListSearch();
    void subjectDeleteRules();
    void subjectSaveWholeOrNothing();

private:
    std::unique_ptr<SmallSchool> s;
};

void TestMastersSubjects::masterKeys()
{
    Database &db = s->db();
    // The list has to be empty here, because the first check is that numbering begins at 1 when
    // there is no highest key.
    db.exec(QStringLiteral("DELETE FROM House"));
    qint64 id = 0;
    // add() returns an optional refusal, so an empty result means the entry was stored. The new
    // key comes back through the pointer.
    QVERIFY(!add(db, Kind::House, QStringLiteral("Blue"), &id));
    QCOMPARE(id, 1);
    // Leaves a gap: the keys are now 1, 2 and 5. The next key is the highest plus one, 6, and
    // neither the free 3 nor the row count plus one, 4.
    db.exec(QStringLiteral("INSERT INTO House VALUES (2, 'Red'), (5, 'Gold')"));
    QVERIFY(!add(db, Kind::House, QStringLiteral("Green"), &id));
    QCOMPARE(id, 6);
    // Removing the highest entry brings the maximum back to 5, so Violet gets 6 again. A key is
    // not retired when its entry goes.
    QVERIFY(!remove(db, Kind::House, 6));
    QVERIFY(!add(db, Kind::House, QStringLiteral("Violet"), &id));
    QCOMPARE(id, 6);
}

void TestMastersSubjects::masterDuplicates()
{
    Database &db = s->db();
    // Upper and lower case count as the same name. The key pointer may be null when the caller has
    // no use for the key.
    const std::optional<Refusal> taken = add(db, Kind::Class, QStringLiteral("x"), nullptr);   // "X" is stored
    // QVERIFY leaves the test on failure, so the refusal is only dereferenced below when there is
    // one.
    QVERIFY(taken);
    QCOMPARE(taken->message, QStringLiteral("Class Name already exists"));
    QCOMPARE(taken->field, QStringLiteral("ClassName"));
    QCOMPARE(taken->ownTitle, QStringLiteral("Duplicate Class Name"));
    // The school starts with the three classes I, II and X. An unchanged count shows that the
    // refused entry was not written.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Class")).toInt(), 3);
    // A rename to another entry's name is refused; to its own name in other letters it is not.
    QCOMPARE(rename(db, Kind::Class, 1, QStringLiteral("ii"))->field, QStringLiteral("ClassName"));
    QCOMPARE(find(db, Kind::Class, 1)->name, QStringLiteral("I"));
    // Entry 3 is "X" itself, so the duplicate check has to leave out the entry being renamed.
    QVERIFY(!rename(db, Kind::Class, 3, QStringLiteral("x")));
    // Renaming a key that does not exist throws, whereas removing one is silently accepted, as
    // deleteOnlyUnused() checks.
    QVERIFY_THROWS_EXCEPTION(DbError, rename(db, Kind::Class, 42, QStringLiteral("New")));
}

void TestMastersSubjects::renameCarriedIntoRegister_data()
{
    QTest::addColumn<int>("kind");
    // The Student column that holds a copy of the entry's name and so has to follow the rename.
    QTest::addColumn<QString>("column");
    QTest::newRow("class") << int(Kind::Class) << "ClassName";
    QTest::newRow("section") << int(Kind::Section) << "SectionName";
    QTest::newRow("category") << int(Kind::Category) << "CategoryName";
}

void TestMastersSubjects::renameCarriedIntoRegister()
{
    QFETCH(int, kind);
    QFETCH(QString, column);
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));   // class I, section A, General: all id 1
    // Bina uses entry 2 of all three lists, so whichever kind is renamed, her row has to stay as
    // it was.
    Students::StudentEntry e = SmallSchool::entry(QStringLiteral("Bina"), QStringLiteral("2"));
    e.set(QStringLiteral("ClassID"), 2);
    e.set(QStringLiteral("SectionID"), 2);
    e.set(QStringLiteral("CategoryID"), 2);
    const qint64 b = Students::addStudent(s->db(), e);
    // The fee plan refers to the same class and category and holds its own copies of the names. It
    // is there to show that a rename does not reach it.
    s->db().exec(QStringLiteral("INSERT INTO FeesPlan (FeesPlanID, ClassID, ClassName, CategoryID, CategoryName) VALUES (1, 1, 'I', 1, 'General')"));
    // The apostrophe would end a quoted SQL text early, and the accented letters show that the
    // name is not narrowed to ASCII on its way.
    const QString name = QStringLiteral("O'Neil [#1] Ünïcode");
    QVERIFY(!rename(s->db(), Kind(kind), 1, name));
    QCOMPARE(s->column(a, column).toString(), name);
    // Compared with the new name and not with a fixed text, because the column differs from one
    // data row to the next.
    QVERIFY(s->column(b, column).toString() != name);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT ClassName FROM FeesPlan")).toString(), QStringLiteral("I"));
}

void TestMastersSubjects::renameFailureWritesNothing()
{
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    // The rename touches both the list and the students. This trigger makes the student half fail
    // while the list half could succeed by itself.
    s->db().exec(QStringLiteral("CREATE TRIGGER no_student BEFORE UPDATE ON Student BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // A database failure arrives as an exception and not as a refusal, which is kept for things
    // the user can correct.
    QVERIFY_THROWS_EXCEPTION(DbError, rename(s->db(), Kind::Class, 1, QStringLiteral("One")));
    // Both places are read: with the two writes not undone together, the list would say "One"
    // while the register still said "I".
    QCOMPARE(find(s->db(), Kind::Class, 1)->name, QStringLiteral("I"));
    QCOMPARE(s->column(a, "ClassName").toString(), QStringLiteral("I"));
}

void TestMastersSubjects::deleteOnlyUnused()
{
    Database &db = s->db();
    s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    // Class 1 is used by a student and class 2 by a fee plan alone, which separates the use that
    // blocks a deletion from the one that does not.
    db.exec(QStringLiteral("INSERT INTO FeesPlan (FeesPlanID, ClassID, CategoryID) VALUES (1, 2, 2)"));
    QVERIFY(inUse(db, Kind::Class, 1));
    QCOMPARE(remove(db, Kind::Class, 1)->message, QStringLiteral("This Class has been used in Student Entry and can not be deleted"));
    QVERIFY(find(db, Kind::Class, 1));
    QVERIFY(!remove(db, Kind::Class, 2));   // used only by a fee plan
    QVERIFY(!find(db, Kind::Class, 2));
    QVERIFY(!remove(db, Kind::Class, 2));   // already gone: nothing to refuse
}

void TestMastersSubjects::listByPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("names");
    // The expected order is by name. The three names added by the test have higher keys than I, II
    // and X, yet two of them come first.
    QTest::newRow("empty") << "" << QStringList{"100%", "1_A", "I", "II", "Isha's", "X"};
    QTest::newRow("letter, other case") << "i" << QStringList{"I", "II", "Isha's"};
    QTest::newRow("percent is a character") << "100%" << QStringList{"100%"};
    // Taken as a wildcard, the underscore would let "1_" match "100%" as well.
    QTest::newRow("underscore is a character") << "1_" << QStringList{"1_A"};
    QTest::newRow("apostrophe") << "Isha'" << QStringList{"Isha's"};
    // The typed text is a pattern that may be followed by anything. "*A" therefore finds the A at
    // the end of "1_A" and, since case is ignored, the a inside "Isha's".
    QTest::newRow("star is any run") << "*A" << QStringList{"1_A", "Isha's"};
    // Exactly one character has to stand before the I, so "I" alone is too short and only "II" is
    // left.
    QTest::newRow("question mark is one character") << "?I" << QStringList{"II"};
    // The brackets stand for one character out of the set, here a name beginning with 1 or X.
    QTest::newRow("set") << "[1X]" << QStringList{"100%", "1_A", "X"};
}

void TestMastersSubjects::listByPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, names);
    for (const char *n : {"100%", "1_A", "Isha's"})
        QVERIFY(!add(s->db(), Kind::Class, QString::fromLatin1(n), nullptr));
    QStringList got;
    for (const Entry &e : list(s->db(), Kind::Class, prefix))
        got << e.name;
    QCOMPARE(got, names);
}

void TestMastersSubjects::subjectKeysAndLines()
{
    Database &db = s->db();
    // A left-over activity of a subject that has no Subject row. Activity keys are counted over
    // the whole table, so the next one is 41, while the subject key is counted in Subject and
    // still begins at 1.
    db.exec(QStringLiteral("INSERT INTO Activity (SubjectID, SubjectName, ActivityName, ActivityID) VALUES (99, 'Old', 'Old', 40)"));
    // Marks are handed over as typed text. The Oral line has none, to show that an empty box does
    // not stop the save.
    const qint64 id = Subjects::addSubject(db, QStringLiteral("Maths"), QStringLiteral("100"),
                                           {{QStringLiteral("Quiz"), QStringLiteral("10")}, {QStringLiteral("Project"), QStringLiteral("20")},
                                            {QStringLiteral("Oral"), QString()}});
    QCOMPARE(id, 1);
    // Sorted by key, the rows come back in the order the lines were given, because the keys are
    // dealt out in that order.
    const auto rows = db.query(QStringLiteral("SELECT ActivityID, ActivityName, ActivityMaxMarks, MaxMarks, SubjectName FROM Activity "
                                              "WHERE SubjectID = 1 ORDER BY ActivityID"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].id("ActivityID"), 41);
    QCOMPARE(rows[1].id("ActivityID"), 42);
    QCOMPARE(rows[2].id("ActivityID"), 43);
    QCOMPARE(rows[2].amount("ActivityMaxMarks"), 0.0);
    // The subject's maximum is repeated on its activity rows, so a change of it has to reach them
    // too.
    QCOMPARE(rows[0].amount("MaxMarks"), 100.0);
    // MaxMarks is stored as a number.
    QCOMPARE(db.scalar(QStringLiteral("SELECT typeof(MaxMarks) FROM Subject WHERE SubjectID = 1")).toString(), QStringLiteral("real"));
    // Text that is not a number is stored as 0 and not refused, and a subject may be saved without
    // any activity line.
    QCOMPARE(Subjects::addSubject(db, QStringLiteral("Science"), QStringLiteral("abc"), {}), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT MaxMarks FROM Subject WHERE SubjectID = 2")).toDouble(), 0.0);
}

void TestMastersSubjects::rewriteKeepsActivityIds()
{
    Database &db = s->db();
    // In a new school this gives subject 1 and activity 1. The insert below relies on that, as it
    // names subject 1 outright.
    const qint64 id = Subjects::addSubject(db, QStringLiteral("Maths"), QStringLiteral("100"), {{QStringLiteral("A"), QStringLiteral("5")}});
    // Makes the activity keys 1, 7 and 9. With gaps in them, kept keys can be told apart from keys
    // dealt out anew.
    db.exec(QStringLiteral("INSERT INTO Activity (SubjectID, SubjectName, MaxMarks, ActivityName, ActivityMaxMarks, ActivityID) "
                           "VALUES (1, 'Maths', 100, 'Seven', 7, 7), (1, 'Maths', 100, 'Nine', 9, 9)"));
    auto subject = Subjects::load(db, id);
    QCOMPARE(subject->lines.size(), 3);
    // Remove the line of activity 7, keep 9 and 1, add one.
    QVector<Subjects::ActivityLine> lines;
    // The lines are passed on with the activityId they were loaded with. That key is how the
    // rewrite recognises a stored activity.
    for (const auto &l : subject->lines)
        if (l.activityId != 7)
            lines << l;
    // An activityId of 0 marks a line that is not stored yet and needs a key.
    lines << Subjects::ActivityLine{QStringLiteral("New"), QStringLiteral("3"), 0};
    QVERIFY(Subjects::rewriteSubject(db, id, QStringLiteral("Mathematics"), QStringLiteral("80"), lines));
    // Reads the whole table without a condition on the subject, so a row left behind for activity
    // 7 would show up in the result.
    const auto rows = db.query(QStringLiteral("SELECT ActivityID, ActivityName, SubjectName, MaxMarks FROM Activity ORDER BY ActivityID"));
    QStringList got;
    for (const Row &r : rows) {
        got << QStringLiteral("%1:%2").arg(r.id("ActivityID")).arg(r.text("ActivityName"));
        // The new subject name and maximum have to be on the kept rows as well as on the added
        // one.
        QCOMPARE(r.text("SubjectName"), QStringLiteral("Mathematics"));
        QCOMPARE(r.amount("MaxMarks"), 80.0);
    }
    // The new line gets 9 + 1 = 10. The key 7, freed in the same save, is not handed out again.
    QCOMPARE(got, (QStringList{"1:A", "9:Nine", "10:New"}));
    // A subject that no longer exists gives false here and not an exception.
    QVERIFY(!Subjects::rewriteSubject(db, 77, QStringLiteral("Gone"), QString(), {}));
}

void TestMastersSubjects::subjectDuplicateRefusedAtSave()
{
    QCOMPARE(Subjects::addSubject(s->db(), QStringLiteral("Maths"), QString(), {}), 1);
    // A key of 0 tells the caller that the name is taken. The activity line is passed along to
    // show that it is not written without its subject.
    QCOMPARE(Subjects::addSubject(s->db(), QStringLiteral("MATHS"), QString(), {{QStringLiteral("A"), QString()}}), 0);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 1);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 0);
}

void TestMastersSubjects::subjectWithoutActivitiesListed()
{
    Subjects::addSubject(s->db(), QStringLiteral("Art"), QStringLiteral("50"), {});
    Subjects::addSubject(s->db(), QStringLiteral("Maths"), QStringLiteral("100"), {{QStringLiteral("Quiz"), QStringLiteral("10")}});
    // The list has one row for each activity, and a subject with none still gets one row with an
    // empty activity name. Reading the Activity table alone would lose Art.
    const auto rows = Subjects::list(s->db(), 0, QString());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].subjectName, QStringLiteral("Art"));
    QCOMPARE(rows[0].activityName, QString());
    // Shown without decimals although the column holds a real number.
    QCOMPARE(rows[0].maxMarks, QStringLiteral("50"));
    QCOMPARE(rows[1].activityName, QStringLiteral("Quiz"));
    QCOMPARE(Subjects::load(s->db(), rows[0].subjectId)->name, QStringLiteral("Art"));
}

void TestMastersSubjects::subjectListSearch()
{
    // Zoology is added before Art so that the order of the result cannot come from the keys.
    Subjects::addSubject(s->db(), QStringLiteral("Zoology"), QString(), {{QStringLiteral("Map work"), QString()}, {QStringLiteral("Lab"), QString()}});
    Subjects::addSubject(s->db(), QStringLiteral("Art"), QString(), {{QStringLiteral("Mask making"), QString()}, {QStringLiteral("M'a"), QString()}});
    QStringList got;
    // Field 1 searches the activity name from its beginning. "Ma" finds "Map work" and "Mask
    // making" but not "M'a", where the apostrophe comes second.
    for (const auto &r : Subjects::list(s->db(), 1, QStringLiteral("Ma")))
        got << r.subjectName + QLatin1Char('/') + r.activityName;
    QCOMPARE(got, (QStringList{"Art/Mask making", "Zoology/Map work"}));
    QCOMPARE(Subjects::list(s->db(), 1, QStringLiteral("M'")).size(), 1);
    // Field 0 is the subject name. Zoology matches once but is listed twice, once for each of its
    // activities.
    QCOMPARE(Subjects::list(s->db(), 0, QStringLiteral("z")).size(), 2);
    // A field index outside the fixed list searches the subject name, never typed text.
    QCOMPARE(Subjects::list(s->db(), 7, QStringLiteral("Art")).size(), 2);
}

void TestMastersSubjects::subjectDeleteRules()
{
    Database &db = s->db();
    const qint64 a = Subjects::addSubject(db, QStringLiteral("Maths"), QString(), {{QStringLiteral("Quiz"), QString()}});
    const qint64 b = Subjects::addSubject(db, QStringLiteral("Art"), QString(), {{QStringLiteral("Draw"), QString()}});
    // Maths gets a row in Marks and, below, Art's activity gets one in FA. Only the first of these
    // keeps its subject from being deleted.
    db.exec(QStringLiteral("INSERT INTO Marks (SubjectID) VALUES (?)"), {a});
    const qint64 drawId = db.scalar(QStringLiteral("SELECT ActivityID FROM Activity WHERE SubjectID = ?"), {b}).toLongLong();
    db.exec(QStringLiteral("INSERT INTO FA (ActivityID) VALUES (?)"), {drawId});
    QVERIFY(Subjects::activityInUse(db, drawId));
    // 0 is the key of a line not saved yet, so it cannot be in use and such a line can be dropped
    // freely.
    QVERIFY(!Subjects::activityInUse(db, 0));
    QVERIFY(!Subjects::deleteSubject(db, a));
    QVERIFY(Subjects::load(db, a));
    QVERIFY(Subjects::deleteSubject(db, b));   // FA rows do not keep a subject
    QVERIFY(!Subjects::load(db, b));
    // Deleting a subject takes its activity rows with it.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE SubjectID = ?"), {b}).toInt(), 0);
}

void TestMastersSubjects::subjectSaveWholeOrNothing()
{
    Database &db = s->db();
    // Fires for the activity named "Bad" alone. Listed after "Good", it makes the save fail
    // part-way and not at the start.
    db.exec(QStringLiteral("CREATE TRIGGER no_third BEFORE INSERT ON Activity WHEN NEW.ActivityName = 'Bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY_THROWS_EXCEPTION(DbError, Subjects::addSubject(db, QStringLiteral("Maths"), QString(),
                                                           {{QStringLiteral("Good"), QString()}, {QStringLiteral("Bad"), QString()}}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 0);
    // The same name is accepted straight after the failure, so the failed save left neither a
    // subject to collide with nor an unfinished transaction in the way.
    const qint64 id = Subjects::addSubject(db, QStringLiteral("Maths"), QString(), {{QStringLiteral("Good"), QString()}});
    QVERIFY_THROWS_EXCEPTION(DbError, Subjects::rewriteSubject(db, id, QStringLiteral("Maths 2"), QString(),
                                                               {{QStringLiteral("Bad"), QString()}}));
    // The old name and the one old line are still there, so neither the rename nor the removal of
    // "Good" outlived the failed insert.
    QCOMPARE(Subjects::load(db, id)->name, QStringLiteral("Maths"));
    QCOMPARE(Subjects::load(db, id)->lines.size(), 1);
}

// Runs with a QCoreApplication and no display. A test that creates a widget cannot be added here
// without changing this macro.
QTEST_GUILESS_MAIN(TestMastersSubjects)
#include "tst_masters_subjects.moc"
