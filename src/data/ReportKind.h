#pragma once
// The report layouts the report viewer shows: the one list of report kinds. Each kind has its layout
// kind_NN.layout among the report layouts (the build makes their resource file from this list and stops
// when a layout is missing); there are no kinds 14 to 20.
#define ORCH_REPORT_KINDS(X)                                                                                           \
    X(rptFeesRegister, 11)                                                                                             \
    X(rptFeesMonthlySummary, 12)                                                                                       \
    X(rptFeesDues, 13)                                                                                                 \
    X(rptBalanceFeesReport, 21)                                                                                        \
    X(rptReceiptBook, 22)                                                                                              \
    X(rptFeesStructure, 23)                                                                                            \
    X(rptFeesHeadWiseConcession, 24)                                                                                   \
    X(rptConcessionRegister, 25)                                                                                       \
    X(rptFeesCard, 26)                                                                                                 \
    X(rptFeesSummary, 27)                                                                                              \
    X(rptCategoryWiseDetails, 28)                                                                                      \
    X(rptClassReport, 29)                                                                                              \
    X(rptPaymentRegister, 30)                                                                                          \
    X(rptSaleRegister, 31)                                                                                             \
    X(rptStudentLedger, 32)                                                                                            \
    X(rptStudentBalances, 33)                                                                                          \
    X(rptDailySummary, 34)

#define ORCH_REPORT_KIND_ENUMERATOR(name, number) name = number,
enum ReportKind : int { NoReport = 0, ORCH_REPORT_KINDS(ORCH_REPORT_KIND_ENUMERATOR) };
#undef ORCH_REPORT_KIND_ENUMERATOR

#define ORCH_REPORT_KIND_ITEM(name, number) name,
// Every report kind, in order of number.
inline constexpr ReportKind kReportKinds[] = {ORCH_REPORT_KINDS(ORCH_REPORT_KIND_ITEM)};
#undef ORCH_REPORT_KIND_ITEM
