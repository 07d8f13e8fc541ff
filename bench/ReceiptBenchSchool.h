// What the receipt benchmarks share: a demo school grown to a given number of fee receipts (the demo's
// session copied forward under new ids and receipt numbers), and the 12-line receipt they save again
// and again (one student, April to July, three heads).
#pragma once

#include "Database.h"
#include "DemoSchool.h"
#include "ReceiptLogic.h"
#include "StudentSummary.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

namespace BenchSchool {

// Makes the demo school of `students` in `dir` and copies its receipts forward until it holds
// `receipts` of them; returns the file.
inline QString makeWithReceipts(const QTemporaryDir &dir, Database &db, int students, qint64 receipts)
{
    const QString file = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), students, 1).file;
    db.open(file);
    const qint64 have = db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")).toLongLong();
    const qint64 maxId = db.scalar(QStringLiteral("SELECT MAX(VoucherID) FROM FeesVoucher")).toLongLong();
    const qint64 maxNo = db.scalar(QStringLiteral("SELECT MAX(ReceiptNo) FROM FeesVoucher")).toLongLong();
    // The column names come from our own schema, each quoted.
    auto shifted = [](QStringList cols, qint64 id, qint64 no) {
        for (QString &c : cols) {
            if (c == QLatin1String("VoucherID"))
                c = QStringLiteral("VoucherID + %1").arg(id);
            else if (c == QLatin1String("ReceiptNo"))
                c = QStringLiteral("ReceiptNo + %1").arg(no);
            else
                c = QLatin1Char('"') + c + QLatin1Char('"');
        }
        return cols.join(QStringLiteral(", "));
    };
    const QStringList vcols = db.columns(QStringLiteral("FeesVoucher"));
    const QStringList tcols = db.columns(QStringLiteral("FeesTransaction"));
    Transaction tx(db);
    qint64 count = have;
    for (int k = 1; count < receipts; ++k) {
        const qint64 take = std::min<qint64>(have, receipts - count);
        const qint64 limitId = db.scalar(QStringLiteral("SELECT MAX(VoucherID) FROM (SELECT VoucherID FROM FeesVoucher "
                                                       "WHERE VoucherID <= ? ORDER BY VoucherID LIMIT ?)"),
                                         {maxId, take})
                                   .toLongLong();
        db.exec(QStringLiteral("INSERT INTO FeesVoucher SELECT %1 FROM FeesVoucher WHERE VoucherID <= ?")
                    .arg(shifted(vcols, k * maxId, k * maxNo)),
                {limitId});
        db.exec(QStringLiteral("INSERT INTO FeesTransaction SELECT %1 FROM FeesTransaction WHERE VoucherID <= ?")
                    .arg(shifted(tcols, k * maxId, k * maxNo)),
                {limitId});
        count += take;
    }
    tx.commit();
    return file;
}

// The 12-line receipt of a student: April to July, three heads.
inline Receipts::ReceiptEntry fourMonthEntry(Database &db, qint64 studentId)
{
    using namespace Receipts;
    ReceiptEntry entry;
    entry.student = *StudentSummary::byId(db, studentId);
    entry.date = QDate(2025, 3, 30);
    entry.tickedMonths = {4, 5, 6, 7};
    entry.grid.built = true;
    entry.grid.key = DueKey{entry.student.studentId, entry.student.classId, entry.student.categoryId, entry.student.routeId};
    entry.grid.months = entry.tickedMonths;
    for (auto [id, name, value] : {std::tuple{1, "Tuition Fees", 615.0}, std::tuple{2, "Computer Fees", 246.0},
                                   std::tuple{0, "Transport Fees", 812.0}}) {
        GridRow row;
        row.name = QString::fromLatin1(name);
        row.feesId = id;
        row.transport = id == 0;
        for (int m = 0; m < 4; ++m)
            row.cells.push_back(value);
        row.total = value * 4;
        entry.grid.rows.push_back(row);
    }
    entry.oldBalance = QStringLiteral("0.00");
    entry.receiptAmt = plain(entry.grid.gridTotal());
    return entry;
}

} // namespace BenchSchool
