#include "SchoolBuilder.h"
#include "AppState.h"

#include <QStringList>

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
    m_db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              values);
    return *this;
}

SchoolBuilder &SchoolBuilder::masters(const QString &table, Names rows)
{
    for (const auto &[id, name] : rows)
        insert(table, Record().set(table + QStringLiteral("ID"), id).set(table + QStringLiteral("Name"), QString::fromUtf8(name)));
    return *this;
}

SchoolBuilder &SchoolBuilder::flagged(const QString &table, const QString &prefix, qint64 id, const QString &name,
                                      const QString &frequency, const QVector<int> &months)
{
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Record r;
    r.set(prefix + QStringLiteral("ID"), id).set(prefix + QStringLiteral("Name"), name).set(prefix + QStringLiteral("Frequency"), frequency);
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
    insert(QStringLiteral("FeesVoucher"), voucher);
    const QVariant id = voucher.value(QStringLiteral("VoucherID"));
    for (Record line : lines) {
        if (!line.value(QStringLiteral("VoucherID")).isValid())
            line.set(QStringLiteral("VoucherID"), id);
        insert(QStringLiteral("FeesTransaction"), line);
    }
    return *this;
}

OpenSchool::OpenSchool()
{
    prog = std::make_unique<TestSupport::ProgramFolder>();
    prog->openCompany();
    App::SetProgramColours();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
}

Database &OpenSchool::db() { return App::CompanyDatabase(); }
