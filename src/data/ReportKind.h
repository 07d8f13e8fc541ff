#pragma once
// The report layout the report viewer shows; there are no kinds 14 to 20.
enum ReportKind : int {
    NoReport = 0,
    rptFeesRegister = 11,
    rptFeesMonthlySummary = 12,
    rptFeesDues = 13,
    rptBalanceFeesReport = 21,
    rptReceiptBook = 22,
    rptFeesStructure = 23,
    rptFeesHeadWiseConcession = 24,
    rptConcessionRegister = 25,
    rptFeesCard = 26,
    rptFeesSummary = 27,
    rptCategoryWiseDetails = 28,
    rptClassReport = 29,
    rptPaymentRegister = 30,
    rptSaleRegister = 31,
    rptStudentLedger = 32,
    rptStudentBalances = 33,
    rptDailySummary = 34,
};
