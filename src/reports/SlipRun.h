#pragma once
// Receipt slips and bills: the steps every slip or bill writer shares, and the report file run.
//
// How a writer (the receipt windows, the miscellaneous receipt, the material issue bill) prints:
//
//     Reports::PrintLines lines;                       // one PrintLine per slip line, in slip order,
//     lines << Reports::PrintLine().set("T1", ...);    // columns as the slip's table says (c1..C13 are added)
//     Reports::PrintSlip(Reports::kFeesSlipFile, Reports::SlipDestination::ByOption, lv1->topLevelItemCount(), lines);
//
// PrintSlip opens the company list afresh (OpenCompaniesDatabase), stops when the window's grid has no rows at
// all (gridRows == 0: the table keeps the previous slip, no report runs, false is returned), otherwise empties
// and fills `Printing` of "Companies12.mdb" in one transaction with the company heading read once, and runs
// the layout file (RunReportFile). Failures throw (DbError, LayoutError, std::runtime_error): the caller shows
// its error box; after a failed fill the previous slip's rows stay whole and no report runs.
#include "SlipTable.h"

#include <functional>

class frmCRViewer;

namespace Reports {

enum class SlipDestination {
    ByOption,   // receipt slips: the printer when Options.OT9 is exactly "Y", else the preview (read every run)
    Preview,    // the miscellaneous receipt slip and the bill: always the preview
};

bool PrintSlip(const QString &reportFile, SlipDestination destination, int gridRows, const PrintLines &lines);

// Lays the rows now in `Printing` of "Companies12.mdb" out with `reportFile` (a file name of the program
// folder: kFeesSlipFile or kBillFile) and sends the pages to the printer or to a preview window, as
// `destination` says. A missing, unreadable or faulty layout file throws LayoutError naming the file and the
// fault; nothing is printed then. Printing to a machine without any printer (or whose print service is not
// running) says so and shows the preview. On the printer the pages go as one job named `slipName` ("receipt
// No. 12"); a slip the printer or the print system refuses is told, naming the printer, with the word that
// the receipt is saved and how its slip is printed again.
void RunReportFile(const QString &reportFile, SlipDestination destination, const QString &slipName = QString());

// Where the pages went (tests replace the output: `toPrinter` tells the destination chosen).
using SlipOutput = std::function<void(const PageModel &pages, bool toPrinter)>;
void setSlipOutput(SlipOutput output);

} // namespace Reports
