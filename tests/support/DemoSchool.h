#pragma once
// A demo school: a company folder with a full year of believable data, for trying the program,
// for tests and for benchmarks. The same seed always gives the same school.
//
// It holds the five masters, ten fee heads of mixed frequencies, plans for every class and
// category, eight transport routes with their plans, concessions for some students, a session's
// receipts with their lines (ordinary receipts month by month, receipts of an old balance alone,
// miscellaneous receipts), a dozen priced items and a session of material vouchers issued to
// students on cash and on credit, a year of payment and receipt vouchers of the student accounts
// (each covering a whole class), the school's Company row, its FinancialYear (April 2024 to March
// 2025) and the first user "admin" with the password "admin" (SUPER USER).
#include <QString>
#include <functional>

namespace DemoSchool {

struct Summary {
    QString file;            // the company database made
    int students = 0;
    int concessions = 0;
    int receipts = 0;        // FeesVoucher rows, miscellaneous included
    int miscReceipts = 0;
    int lines = 0;           // FeesTransaction rows
    int items = 0;           // Items rows
    int materialVouchers = 0;   // Voucher rows of kind "Material"
    int creditVouchers = 0;     // of them on credit terms (one Tran row each)
    int materialLines = 0;      // Transaction rows
    int paymentVouchers = 0; // payment and receipt vouchers of the student accounts (Voucher rows)
    int receiptVouchers = 0;
    int accountLines = 0;    // their Tran rows, one per student
};

// The school's name and city (the Company row).
QString schoolName();
QString schoolCity();

// Makes `folder` (and its parents) and in it "Corebook12.mdb" with `students` students.
// Refuses (DbError 3204) when the folder already holds a company database; any other failure
// leaves no half-made database behind. Throws DbError.
// `makeEmpty`, when given, makes the empty company database at the path it is handed (from the
// shipped template, say) and throws DbError when it cannot; otherwise the database is made from
// the schema.
Summary make(const QString &folder, int students = 5000, quint64 seed = 1,
             const std::function<void(const QString &file)> &makeEmpty = {});

} // namespace DemoSchool
