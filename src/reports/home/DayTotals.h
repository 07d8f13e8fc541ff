#pragma once
// The receipts' figures behind the home dashboard, kept per receipt date so that the lists of any
// period are added up without asking the database again, and kept up to date after a save without
// reading the receipts again.
//
// The totals are read whole the first time, and again whenever another connection (another copy
// of the program) has written to the file, the tables' layout changed or the connection is a new
// one. The saves of this connection reach them as the rows they add, change or remove: triggers of
// the connection's own (TEMP, nothing is written to the file) note every such row in a table of its
// own, and the next update adds the new rows in and takes the old ones out. The same triggers note a
// change of the roll (the students' classes, routes and status); a write to anything else (the print
// table) or a save rolled back leaves nothing noted, and the next update has nothing to do.
//
//     Home::DayTotals totals;
//     const Home::DayTotals::Work w = totals.plan(db, from, to);   // what the refresh has to do
//     if (w != Home::DayTotals::Work::None) {
//         totals.bring(db, Home::DayTotals::Part::Summary);        // throws DbError
//         const Home::ListRows rows = totals.periodSummary(from, to);
//         ...
//         totals.finish(db);
//     }
#include "HomeFigures.h"

#include <QMap>

namespace Home {

class DayTotals {
public:
    DayTotals();
    ~DayTotals();   // takes its triggers off the connection
    DayTotals(const DayTotals &) = delete;
    DayTotals &operator=(const DayTotals &) = delete;

    // What a refresh has to do, from the least to the most:
    enum class Work {
        None,      // nothing it shows changed: the lists stay as they are
        Period,    // only the period asked for changed: the lists are added up again, no query
        Saves,     // this connection saved something: the roll is read again and the saved rows applied
        Everything // the figures are read whole
    };
    // The four kinds of figures, each brought up to date (and failing) on its own.
    enum class Part { Summary, Classes, FeeHeads, Months };

    // Decides what the refresh for the period `from` to `to` has to do, and gets the saved rows
    // ready for bring(). Never throws: a failure to ask the database means reading everything.
    Work plan(Database &db, const QDate &from, const QDate &to);
    // Brings one part up to date as plan() found it. Throws DbError; the part is then read whole
    // at the next refresh.
    void bring(Database &db, Part part);
    // Notes the state of the database the totals now stand for (after every bring() of a refresh).
    void finish(Database &db);
    // Forgets everything: the next plan() reads the figures whole.
    void forget();

    // The lists of the period, as periodSummary(), classCollection(), feeHeadCollection() and
    // monthCollection() read them from the database.
    ListRows periodSummary(const QDate &from, const QDate &to) const;
    ListRows classes(const QDate &from, const QDate &to) const;
    ListRows feeHeads(const QDate &from, const QDate &to) const;
    ListRows months(const QDate &from, const QDate &to) const;

    // A group's amount (in units) and how many rows and non-Null amounts made it.
    struct Sum {
        qint64 units = 0;
        qint64 values = 0;
        qint64 rows = 0;
    };
    // Per stored date, per group (a group name is kept with a mark that tells a Null one apart and
    // sorts it first, as the database does).
    using Days = QMap<QString, QMap<QString, Sum>>;

    // The parts bring() would read whole. Their reading may be done elsewhere, by readWhole() on a
    // connection of a task's own to the same school, and handed in with bring(part, days).
    QVector<Part> partsToRead() const;
    void bring(Part part, Days days);
    // The figures of one part as the database holds them, per date.
    static Days readWhole(Database &db, Part part);

private:
    struct State {
        QString connection;
        quint64 changes = 0;
        qint64 dataVersion = -1, schemaVersion = -1;
    };
    // One row noted by the triggers: +1 added, -1 taken out.
    struct Noted {
        bool line = false;   // a receipt line (FeesTransaction), else a receipt (FeesVoucher)
        int sign = 0;
        bool dated = false;                // a stored date; the rows without one count in no period
        QString date, name, month, mode;   // name and month as group keys
        qint64 units[7] = {};
        bool present[7] = {};
    };

    static State stateOf(Database &db);
    State m_planned;             // the state plan() found
    // The table the triggers of this instance note rows in (in the connection's TEMP schema).
    QString notedTable() const;
    // Puts the triggers on `db` (taking them off the connection they were on); false when they
    // cannot be put, and then none is left.
    bool track(Database &db);
    void untrack();
    void apply(Part part, const Noted &n);

    Days m_days[4];
    bool m_fresh[4] = {};        // the part stands for the database as of m_state
    bool m_haveState = false;
    State m_state;
    QDate m_from, m_to;          // the period of the last refresh
    bool m_tracking = false;     // the triggers are in place on the connection of m_state
    const int m_serial;
    Database *m_trackedOn = nullptr;
    QString m_trackedConnection;
    QVector<Noted> m_noted;      // the saved rows plan() found, for bring()
    bool m_applied[4] = {};
};

} // namespace Home
