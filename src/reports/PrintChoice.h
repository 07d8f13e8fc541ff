#pragma once
// The report viewer's print dialog: the printer, the pages, the copies and the sides, chosen over the printers
// the print service named when it was asked (off the window's thread). The dialog itself asks the print
// service nothing, so a service that stops answering never holds the window.
#include "PrintSystem.h"

#include <optional>

class QWidget;

namespace Reports {

struct PrintChoice {
    QString printer;
    int from = 0;    // the first page to print, counted from 0
    int count = 0;   // how many pages from there
    JobOptions options;
};

// Shows the dialog ("printDialog") over `parent` for a report of `pages` pages whose page `current` (from 0) is
// shown, the service's default printer chosen at first. Nothing when it was cancelled.
std::optional<PrintChoice> choosePrint(QWidget *parent, const PrintService &service, int pages, int current);

} // namespace Reports
