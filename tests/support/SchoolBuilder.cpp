/*
 * Writes rows into a company database for tests. A Record gathers column and value pairs, insert()
 * turns one into a single INSERT statement, and the calls for masters, fee heads, routes, row
 * lists and receipts build Records and hand them to it. Calls that may write several rows go
 * through inOneTransaction(). OpenSchool prepares the current company, whose database its builder
 * writes to.
 */
#include "SchoolBuilder.h"
#include "AppState.h"

#include <QStringList>
#include <stdexcept>

// An open transaction stays the caller's to commit; one begun here is committed only if write()
// returns without throwing.
template <class Write> SchoolBuilder &SchoolBuilder::inOneTransaction(Write write)
{
    if (m_db.inTransaction()) {
        write();
        return *this;
    }
    Transaction tx(m_db);
    write();
    tx.commit();
    return *this;
}

// Setting a column again replaces its value where it stands, so the INSERT does not name it twice.
// Names are compared with case.
Record &Record::set(const QString &column, const QVariant &value)
{
    for (auto &c : m_columns)
        if (c.first == column) {
            c.second = value;
            return *this;
        }
    m_columns.push_back({column, value});
    return *this;
}

// An absent column gives an invalid QVariant, as does one set to an invalid value; receipt() takes
// both as no VoucherID.
QVariant Record::value(const QString &column) const
{
    for (const auto &c : m_columns)
        if (c.first == column)
            return c.second;
    return QVariant();
}

Record &Record::pair(const QString &master, const QVariant &id, const QVariant &name)
{
    set(master + QStringLiteral("ID"), id);
    return set(master + QStringLiteral("Name"), name);
}

SchoolBuilder &SchoolBuilder::insert(const QString &table, const Record &row)
{
    QStringList names, marks;
    QVariantList values;
    for (const auto &[column, value] : row.columns()) {
        names << QLatin1Char('"') + column + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << value;
    }
    // Values are bound to the marks, while the table and column names go into the text itself. The
    // row needs at least one column, as SQLite takes no empty column list.
    m_db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              values);
    return *this;
}

SchoolBuilder &SchoolBuilder::rows(const QString &table, const QStringList &columns, const Values &values)
{
    for (const QVariantList &v : values)
        if (v.size() != columns.size())
            throw std::invalid_argument(
                QStringLiteral("A row of %1 gives %2 values for %3 columns").arg(table).arg(v.size()).arg(columns.size()).toStdString());
    return inOneTransaction([&] {
        for (const QVariantList &v : values) {
            Record r;
            for (int i = 0; i < columns.size(); ++i)
                r.set(columns[i], v[i]);
            insert(table, r);
        }
    });
}

SchoolBuilder &SchoolBuilder::masters(const QString &table, Names rows)
{
    return inOneTransaction([&] {
        for (const auto &[id, name] : rows)
            insert(table, Record().set(table + QStringLiteral("ID"), id).set(table + QStringLiteral("Name"), QString::fromUtf8(name)));
    });
}

SchoolBuilder &SchoolBuilder::flagged(const QString &table, const QString &prefix, qint64 id, const QString &name,
                                      const QString &frequency, const QVector<int> &months)
{
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Record r;
    r.set(prefix + QStringLiteral("ID"), id).set(prefix + QStringLiteral("Name"), name).set(prefix + QStringLiteral("Frequency"), frequency);
    // Months {4, 7} give Apr and Jul 1 and the other ten 0; a number outside 1 to 12 matches no
    // flag.
    for (int m = 1; m <= 12; ++m)
        r.set(QString::fromLatin1(kMonths[m - 1]), months.contains(m) ? 1 : 0);
    return insert(table, r);
}

SchoolBuilder &SchoolBuilder::feeHead(qint64 id, const QString &name, const QString &frequency, const QVector<int> &months)
{
    return flagged(QStringLiteral("Fees"), QStringLiteral("Fees"), id, name, frequency, months);
}

SchoolBuilder &SchoolBuilder::route(qint64 id, const QString &name, const QString &frequency, const QVector<int> &months)
{
    return flagged(QStringLiteral("Route"), QStringLiteral("Route"), id, name, frequency, months);
}

SchoolBuilder &SchoolBuilder::receipt(const Record &voucher, const QVector<Record> &lines)
{
    return inOneTransaction([&] {
        insert(QStringLiteral("FeesVoucher"), voucher);
        const QVariant id = voucher.value(QStringLiteral("VoucherID"));
        // Each line is a copy, so the number is filled in without touching the caller's record.
        for (Record line : lines) {
            if (!line.value(QStringLiteral("VoucherID")).isValid())
                line.set(QStringLiteral("VoucherID"), id);
            insert(QStringLiteral("FeesTransaction"), line);
        }
    });
}

OpenSchool::OpenSchool()
{
    // ProgramFolder's constructor resets App and sets the program folder, so it must come before
    // the company is opened and the user position set.
    prog = std::make_unique<TestSupport::ProgramFolder>();
    prog->openCompany();
    App::SetProgramColours();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
}

Database &OpenSchool::db() { return App::CompanyDatabase(); }
