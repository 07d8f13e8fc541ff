#include "DayTotals.h"
#include "Schema.h"
#include "summary/SummaryAmounts.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace Home {

using Summary::sumUnits;

namespace {

QAtomicInt g_instances;

// The amount columns of a receipt, in the order of the period summary's first seven rows.
const char *const kVoucherAmounts[] = {"TotalFees", "OldBalance", "LateFees", "ConcessionAmt", "NetFees", "ReceiptAmt", "BalAmt"};
constexpr int kReceiptAmt = 5, kNetFees = 4;
const QString kCash = QStringLiteral("Cash"), kCheque = QStringLiteral("Cheque / DD");

// A group's name as a key: a Null name apart from (and before) every stored text.
QString keyOf(const QVariant &v) { return v.isNull() ? QString() : QLatin1Char('\x01') + v.toString(); }
QString nameOf(const QString &key) { return key.isEmpty() ? QString() : key.mid(1); }
bool isDate(const QVariant &v) { return !v.isNull() && v.typeId() == QMetaType::QString; }

// Runs a statement on the connection itself: the triggers' table lives in the connection's TEMP
// schema, so nothing here writes to the file or takes its write lock.
QSqlQuery onConnection(Database &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError::fromSql(q.lastError());
    return q;
}

void add(DayTotals::Sum &s, qint64 units, bool present, int sign)
{
    s.units += sign * units;
    s.values += present ? sign : 0;
    s.rows += sign;
}

} // namespace

DayTotals::DayTotals() : m_serial(g_instances.fetchAndAddRelaxed(1)) {}

DayTotals::~DayTotals() { untrack(); }

QString DayTotals::notedTable() const { return QStringLiteral("orch_home_noted_%1").arg(m_serial); }

DayTotals::State DayTotals::stateOf(Database &db)
{
    State s;
    s.connection = db.handle().connectionName();
    s.changes = db.changeCount();
    s.dataVersion = db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    s.schemaVersion = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    return s;
}

void DayTotals::untrack()
{
    if (!m_trackedOn || !m_trackedOn->isOpen() || m_trackedOn->handle().connectionName() != m_trackedConnection) {
        m_trackedOn = nullptr;
        return;
    }
    // The triggers go first: a trigger left without its table would fail every save.
    bool dropped = true;
    for (const char *t : {"fv_add", "fv_del", "fv_chg", "ft_add", "ft_del", "ft_chg", "st_add", "st_del", "st_chg"})
        dropped = QSqlQuery(m_trackedOn->handle()).exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1_%2").arg(notedTable(), QLatin1String(t))) &&
                  dropped;
    if (dropped)
        QSqlQuery(m_trackedOn->handle()).exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(notedTable()));
    m_trackedOn = nullptr;
}

bool DayTotals::track(Database &db)
{
    untrack();
    const QString t = notedTable();
    try {
        onConnection(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (line INTEGER, sign INTEGER, Date, Name, Month, Mode, "
                                        "v1, v2, v3, v4, v5, v6, v7)")
                             .arg(t));
        onConnection(db, QStringLiteral("DELETE FROM temp.%1").arg(t));
        const QString receipt = QStringLiteral("INSERT INTO %1 VALUES (0, %3, %2.Date, %2.ClassName, NULL, %2.PaymentMode, %2.TotalFees, "
                                               "%2.OldBalance, %2.LateFees, %2.ConcessionAmt, %2.NetFees, %2.ReceiptAmt, %2.BalAmt);");
        const QString line = QStringLiteral("INSERT INTO %1 VALUES (1, %3, %2.Date, %2.FeesName, %2.Month, NULL, %2.FeesValue, "
                                            "NULL, NULL, NULL, NULL, NULL, NULL);");
        // A change of the roll (the class and route strengths) is noted as a row of its own, without a date.
        const QString student = QStringLiteral("INSERT INTO %1 (line, sign, Name) VALUES (2, %3, %2.ClassName);");
        // Only the columns the figures read: an update of any other column (or a write to any other
        // table, the print table's among them) leaves the figures as they are.
        const struct {
            const char *table, *prefix, *columns;
            const QString *insert;
        } tables[] = {{"FeesVoucher", "fv", "Date, ClassName, PaymentMode, TotalFees, OldBalance, LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt",
                       &receipt},
                      {"FeesTransaction", "ft", "Date, FeesName, Month, FeesValue", &line},
                      {"Student", "st", "ClassName, RouteName, OT1", &student}};
        for (const auto &tb : tables) {
            const QString table = QLatin1String(tb.table);
            const QString added = tb.insert->arg(t, QStringLiteral("NEW"), QStringLiteral("1"));
            const QString removed = tb.insert->arg(t, QStringLiteral("OLD"), QStringLiteral("-1"));
            const std::pair<const char *, QString> triggers[] = {
                {"add", QStringLiteral("AFTER INSERT ON %1 BEGIN %2 END").arg(table, added)},
                {"del", QStringLiteral("AFTER DELETE ON %1 BEGIN %2 END").arg(table, removed)},
                {"chg", QStringLiteral("AFTER UPDATE OF %1 ON %2 BEGIN %3 %4 END").arg(QLatin1String(tb.columns), table, removed, added)}};
            for (const auto &[name, body] : triggers)
                onConnection(db, QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_%2_%3 %4").arg(t, QLatin1String(tb.prefix), QLatin1String(name), body));
        }
    } catch (const DbError &) {
        m_trackedOn = &db;
        m_trackedConnection = db.handle().connectionName();
        untrack();
        return false;
    }
    m_trackedOn = &db;
    m_trackedConnection = db.handle().connectionName();
    return true;
}

DayTotals::Work DayTotals::plan(Database &db, const QDate &from, const QDate &to)
{
    m_noted.clear();
    std::fill(std::begin(m_applied), std::end(m_applied), false);
    const bool periodChanged = from != m_from || to != m_to;
    m_from = from;
    m_to = to;
    State now;
    m_planned = State{};
    try {
        now = stateOf(db);
        m_planned = now;
    } catch (const DbError &) {
        forget();
        return Work::Everything;
    }
    const bool sameFile = m_haveState && now.connection == m_state.connection && now.dataVersion == m_state.dataVersion &&
                          now.schemaVersion == m_state.schemaVersion;
    if (!sameFile || !m_tracking) {
        // Read whole: noted from here on, the saves of this connection reach the figures as rows.
        std::fill(std::begin(m_fresh), std::end(m_fresh), false);
        m_tracking = track(db);
        return Work::Everything;
    }
    // The engine's count of this connection's writes tells at once that nothing was written since; when
    // something was (the print table filled, a save rolled back, a write the figures do not read), the
    // rows the triggers noted tell whether the figures changed.
    bool saved = false;
    if (now.changes != m_state.changes) {
        try {
            // The rows the triggers noted since the last refresh, each amount in units as the sums count it.
            QStringList amounts;
            for (int i = 1; i <= 7; ++i)
                amounts << QStringLiteral("%1, COUNT(v%2)").arg(sumUnits(QStringLiteral("v%1").arg(i))).arg(i);
            QSqlQuery q = onConnection(db, QStringLiteral("SELECT line, sign, Date, Name, Month, Mode, %1, rowid FROM temp.%2 "
                                                          "GROUP BY rowid ORDER BY rowid")
                                               .arg(amounts.join(QStringLiteral(", ")), notedTable()));
            qint64 last = -1;
            while (q.next()) {
                Noted n;
                n.line = q.value(0).toInt() == 1;
                n.sign = q.value(1).toInt() < 0 ? -1 : 1;
                if (isDate(q.value(2)))
                    n.date = q.value(2).toString();
                n.dated = isDate(q.value(2));
                n.name = keyOf(q.value(3));
                n.month = keyOf(q.value(4));
                n.mode = q.value(5).toString();
                for (int i = 0; i < 7; ++i) {
                    n.units[i] = q.value(6 + 2 * i).toLongLong();
                    n.present[i] = q.value(7 + 2 * i).toLongLong() > 0;
                }
                last = q.value(20).toLongLong();
                // A change of the roll (line 2) has no amounts: it only makes the roll be read again.
                if (n.dated && q.value(0).toInt() != 2)
                    m_noted.push_back(n);
            }
            if (last >= 0) {
                saved = true;
                onConnection(db, QStringLiteral("DELETE FROM temp.%1 WHERE rowid <= %2").arg(notedTable()).arg(last));
            }
        } catch (const DbError &) {
            // What was noted cannot be read or taken off: the figures are read whole.
            std::fill(std::begin(m_fresh), std::end(m_fresh), false);
            m_tracking = track(db);
            return Work::Everything;
        }
    }
    const bool stale = std::find(std::begin(m_fresh), std::end(m_fresh), false) != std::end(m_fresh);
    if (saved || stale)
        return Work::Saves;
    // Nothing the figures read was written: they stand for the database as it is now.
    m_state.changes = now.changes;
    return periodChanged ? Work::Period : Work::None;
}

DayTotals::Days DayTotals::readWhole(Database &db, Part part)
{
    Days days;
    auto groups = [&](const QString &sql, int groupColumn) {
        QSqlQuery q = db.cursor(sql);
        while (q.next()) {
            if (!isDate(q.value(0)))
                continue;
            QMap<QString, Sum> &day = days[q.value(0).toString()];
            if (groupColumn < 0) {
                for (int i = 0; i < 9; ++i)
                    day[QString::number(i)] = {q.value(1 + 2 * i).toLongLong(), q.value(2 + 2 * i).toLongLong(), 0};
            } else {
                day[keyOf(q.value(1))] = {q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong()};
            }
        }
    };
    switch (part) {
    case Part::Summary: {
        QStringList sums;
        for (const char *c : kVoucherAmounts)
            sums << QStringLiteral("%1, COUNT(%2)").arg(sumUnits(QLatin1String(c)), QLatin1String(c));
        for (const QString &mode : {kCash, kCheque}) {
            const QString when = QStringLiteral("CASE WHEN PaymentMode = '%1' THEN ReceiptAmt END").arg(mode);
            sums << QStringLiteral("%1, COUNT(%2)").arg(sumUnits(when), when);
        }
        groups(QStringLiteral("SELECT Date, %1 FROM FeesVoucher GROUP BY Date").arg(sums.join(QStringLiteral(", "))), -1);
        break;
    }
    case Part::Classes:
        groups(QStringLiteral("SELECT Date, ClassName, %1, COUNT(NetFees), COUNT(*) FROM FeesVoucher GROUP BY Date, ClassName")
                   .arg(sumUnits(QStringLiteral("NetFees"))),
               1);
        break;
    case Part::FeeHeads:
        groups(QStringLiteral("SELECT Date, FeesName, %1, COUNT(FeesValue), COUNT(*) FROM FeesTransaction GROUP BY Date, FeesName")
                   .arg(sumUnits(QStringLiteral("FeesValue"))),
               1);
        break;
    case Part::Months:
        groups(QStringLiteral("SELECT Date, Month, %1, COUNT(FeesValue), COUNT(*) FROM FeesTransaction WHERE Month IS NOT NULL "
                              "GROUP BY Date, Month")
                   .arg(sumUnits(QStringLiteral("FeesValue"))),
               1);
        break;
    }
    return days;
}

void DayTotals::apply(Part part, const Noted &n)
{
    Days &days = m_days[int(part)];
    if (part == Part::Summary) {
        QMap<QString, Sum> &day = days[n.date];
        for (int i = 0; i < 7; ++i)
            add(day[QString::number(i)], n.units[i], n.present[i], n.sign);
        if (n.mode == kCash)
            add(day[QStringLiteral("7")], n.units[kReceiptAmt], n.present[kReceiptAmt], n.sign);
        else if (n.mode == kCheque)
            add(day[QStringLiteral("8")], n.units[kReceiptAmt], n.present[kReceiptAmt], n.sign);
        return;
    }
    const QString &group = part == Part::Months ? n.month : n.name;
    if (part == Part::Months && group.isEmpty())
        return;   // a line without a fee month counts in no month
    const int amount = part == Part::Classes ? kNetFees : 0;
    QMap<QString, Sum> &day = days[n.date];
    Sum &s = day[group];
    add(s, n.units[amount], n.present[amount], n.sign);
    if (s.rows <= 0)
        day.remove(group);
    if (day.isEmpty())
        days.remove(n.date);
}

void DayTotals::bring(Database &db, Part part)
{
    const int p = int(part);
    m_applied[p] = true;
    if (!m_fresh[p]) {
        m_days[p] = readWhole(db, part);
        m_fresh[p] = true;
        return;
    }
    const bool lines = part == Part::FeeHeads || part == Part::Months;
    for (const Noted &n : m_noted)
        if (n.line == lines)
            apply(part, n);
}

QVector<DayTotals::Part> DayTotals::partsToRead() const
{
    QVector<Part> parts;
    for (int p = 0; p < 4; ++p)
        if (!m_fresh[p])
            parts << Part(p);
    return parts;
}

void DayTotals::bring(Part part, Days days)
{
    const int p = int(part);
    m_applied[p] = true;
    m_days[p] = std::move(days);
    m_fresh[p] = true;
}

void DayTotals::finish(Database &db)
{
    // A part left out of this refresh missed the rows noted for it.
    if (!m_noted.isEmpty())
        for (int p = 0; p < 4; ++p)
            if (!m_applied[p])
                m_fresh[p] = false;
    m_noted.clear();
    try {
        m_state = stateOf(db);
        // What another program wrote since plan() looked (while the parts were read, perhaps on another
        // connection) is seen by the next plan(): the figures stand for the database as plan() found it.
        m_state.dataVersion = m_planned.dataVersion;
        m_state.schemaVersion = m_planned.schemaVersion;
        m_haveState = true;
    } catch (const DbError &) {
        m_haveState = false;
    }
}

void DayTotals::forget()
{
    std::fill(std::begin(m_fresh), std::end(m_fresh), false);
    m_haveState = false;
    m_noted.clear();
}

namespace {

// The groups of the days from `from` to `to`, both included, added up.
QMap<QString, DayTotals::Sum> period(const DayTotals::Days &days, const QDate &from, const QDate &to)
{
    QMap<QString, DayTotals::Sum> out;
    const QString first = dateValue(from).toString(), last = dateValue(to).toString();
    if (first > last)
        return out;
    for (auto d = days.lowerBound(first); d != days.constEnd() && d.key() <= last; ++d)
        for (auto g = d->constBegin(); g != d->constEnd(); ++g) {
            DayTotals::Sum &s = out[g.key()];
            s.units += g->units;
            s.values += g->values;
            s.rows += g->rows;
        }
    return out;
}

ListRows collectionRows(const QMap<QString, DayTotals::Sum> &groups)
{
    ListRows rows;
    for (auto g = groups.constBegin(); g != groups.constEnd(); ++g)
        if (g->rows > 0)
            rows.push_back(amountRow(nameOf(g.key()), g->units));
    return rows;
}

} // namespace

ListRows DayTotals::periodSummary(const QDate &from, const QDate &to) const
{
    const QMap<QString, Sum> groups = period(m_days[int(Part::Summary)], from, to);
    QVector<std::optional<qint64>> sums;
    for (int i = 0; i < 9; ++i) {
        const Sum s = groups.value(QString::number(i));
        sums.push_back(s.values > 0 ? std::optional<qint64>(s.units) : std::nullopt);
    }
    return periodSummaryRows(sums);
}

ListRows DayTotals::classes(const QDate &from, const QDate &to) const
{
    return collectionRows(period(m_days[int(Part::Classes)], from, to));
}

ListRows DayTotals::feeHeads(const QDate &from, const QDate &to) const
{
    return collectionRows(period(m_days[int(Part::FeeHeads)], from, to));
}

ListRows DayTotals::months(const QDate &from, const QDate &to) const
{
    const QMap<QString, Sum> groups = period(m_days[int(Part::Months)], from, to);
    QVector<std::optional<qint64>> units(12);
    const QStringList &names = Schema::monthColumns();
    for (auto g = groups.constBegin(); g != groups.constEnd(); ++g)
        for (int i = 0; i < 12; ++i)
            if (g->rows > 0 && names[i].compare(nameOf(g.key()), Qt::CaseInsensitive) == 0)
                units[i] = units[i].value_or(0) + g->units;
    return monthRows(units);
}

} // namespace Home
