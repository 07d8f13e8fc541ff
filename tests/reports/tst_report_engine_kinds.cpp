// Every report kind rendered to a PDF from rows written to the print table, read back with a real PDF reader
// (poppler's pdftotext): the title, the company heading, every value, the totals and the page numbers.
#include "GuiTestMain.h"
#include "AppState.h"
#include "home/HomeFigures.h"
#include "PrintTable.h"
#include "Report.h"
#include "TestSupport.h"
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Reports::Heading;
using Reports::PrintLine;
using Reports::PrintLines;

namespace {

// A small sample of a report: rows (column -> value) and texts the page must show beyond the values.
struct Sample {
    PrintLines lines;
    // Handed to fillPrintTable as it stands and expected on the page without its outer spaces.
    // Left empty it is not looked for, as with kind 29, which sets none, and kind 33, which clears
    // it.
    QString title;
    // With CompanyWithDealsIn the test also expects the DealsIn text right after the company name.
    // With the default it neither expects that text nor checks that it is absent.
    Heading heading = Heading::Company;
    QStringList expect;   // texts that must appear, in this order
};

// Builds one row of the print table from column names and values. Each value keeps the type it is
// written with: the samples give N columns numbers and T and M columns texts. A column not named
// here is not set at all, which the samples use for cells that stay blank.
PrintLine line(std::initializer_list<std::pair<const char *, QVariant>> cells)
{
    PrintLine l;
    for (const auto &c : cells)
        l.set(QString::fromLatin1(c.first), c.second);
    return l;
}

// Has pdftotext write to its standard output ("-") and returns that as text. With -layout the
// cells of one row stay side by side on one line, from left to right, and the order checks below
// depend on this. A program that does not start, runs over 60 seconds or exits with an error gives
// an empty string, so callers see a failed read as missing text.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Checks that `texts` appear in `haystack` in order; returns the first missing one.
QString missingInOrder(const QString &haystack, const QStringList &texts)
{
    // The search goes on behind each hit, so a text listed twice must be on the page twice: kind
    // 28 expects "20000.50" once for the net fees and once for the amount received. A hit may lie
    // inside a longer word or number, as "12" does in "12000".
    qsizetype at = 0;
    for (const QString &t : texts) {
        const qsizetype i = haystack.indexOf(t, at);
        if (i < 0)
            return t;
        at = i + t.size();
    }
    // An empty result means that nothing is missing; the callers test it with isEmpty().
    return QString();
}

// Calendar order, January first, as the column heads of kinds 12 and 26 are expected. The month
// lists inside the sample texts start with April instead.
const QStringList kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gives the rows of one kind and, beside them, what the page must show. The expected texts follow
// the reading order of the page: column heads, then the rows from left to right, then the totals.
// A kind without a case gets an empty sample, so a kind added to the test data needs a case here
// too.
Sample sampleFor(int kind)
{
    Sample s;
    switch (kind) {
    case 11:
        s.title = "FEES REGISTER FROM 01-04-2026 TO 30-04-2026";
        s.lines << line({{"N1", 1}, {"T1", "02-04-2026"}, {"T2", "R-101"}, {"T3", "A-17"}, {"T17", "12"}, {"T4", "Aarav Sharma"}, {"T5", "VII"},
                         {"T6", "B"}, {"T7", "General"}, {"T8", "Rajpur"}, {"N2", 1500}, {"N3", 50}, {"N4", 100}, {"N5", 1450}, {"N6", 1400}, {"N7", 50}})
                << line({{"N1", 2}, {"T1", "03-04-2026"}, {"T2", "R-102"}, {"T3", "A-18"}, {"T17", "3"}, {"T4", "Meera Rawat"}, {"T5", "IX"},
                         {"T6", "A"}, {"T7", "Staff"}, {"T8", "Clock Tower"}, {"N2", 2000.5}, {"N3", 0}, {"N4", 0}, {"N5", 2000.5}, {"N6", 2000.5}, {"N7", 0}});
        // These four sums travel as ready texts on every row: 1500 + 2000.50 = 3500.50 and 1450 +
        // 2000.50 = 3450.50. N6 and N7 have no such text, so the expected 1400 + 2000.50 = 3400.50
        // and 50 + 0 = 50.00 must be worked out from the rows.
        for (auto &l : s.lines)
            l.set("T12", "3500.50").set("T13", "50.00").set("T14", "100.00").set("T15", "3450.50");
        s.expect << "Sr." << "Rec. No" << "Adm. No." << "Roll No." << "Catgry" << "Bal Amt"
                 << "1" << "02-04-2026" << "R-101" << "A-17" << "12" << "Aarav Sharma" << "VII" << "B" << "General" << "Rajpur"
                 << "1500.00" << "50.00" << "100.00" << "1450.00" << "1400.00" << "50.00"
                 << "Meera Rawat" << "Clock Tower" << "2000.50" << "Totals (2 receipts)" << "3500.50" << "50.00" << "100.00"
                 << "3450.50" << "3400.50" << "50.00";
        break;
    case 12:
    // Both kinds share the table of heads by months. Kind 26 then adds the list of receipts to the
    // same rows.
    case 26: {
        s.title = kind == 12 ? " FEES MONTHLY SUMMARY " : " FEES CARD OF : Aarav Sharma S/O SH. Rakesh Sharma CLASS : VII REGN. No. A-17";
        PrintLine a = line({{"N1", 3}, {"T1", "Tuition Fees"}, {"T14", "6000.00"}});
        PrintLine t = line({{"N1", 0}, {"T1", "     Totals"}, {"T14", "6600.00"}});
        // The months stand in T2 to T13 and the year's sum in T14. Four months are filled: 4 x
        // 1500 = 6000 for tuition and 4 x 1650 = 6600 for the totals, where 1650 is tuition 1500
        // plus transport 150.
        for (int m = 0; m < 12; ++m) {
            a.set(QStringLiteral("T%1").arg(m + 2), m < 4 ? "1500.00" : "0.00");
            t.set(QStringLiteral("T%1").arg(m + 2), m < 4 ? "1650.00" : "0.00");
        }
        PrintLine b = line({{"N1", 0}, {"T1", "Transport Fees"}, {"T2", "150.00"}, {"T3", "150.00"}, {"T4", "150.00"}, {"T5", "150.00"}, {"T14", "600.00"}});
        // The totals are an ordinary row of the data, so they have to come last; the page shows
        // the rows in the order given here.
        s.lines << a << b << t;
        s.expect << "Fees Head" << kMonths << "Total" << "Tuition Fees" << "1500.00" << "6000.00" << "Transport Fees" << "150.00"
                 << "600.00" << "Totals" << "1650.00" << "6600.00";
        if (kind == 26) {
            // Each M column holds one column of the receipts list, with the entries of all
            // receipts divided by \r; the entries at the same place make up one receipt. The
            // balance carries over: 0 + 3000 - 2850 = 150 is the old balance of the second
            // receipt, and 150 + 1650 - 1800 = 0.
            for (auto &l : s.lines)
                l.set("M1", "02-04-2026\r10-05-2026\r").set("M2", "R-101\rR-140\r").set("M3", "Apr May \rJun \r").set("M4", "0.00\r150.00\r")
                    .set("M5", "3000.00\r1650.00\r").set("M6", "0.00\r0.00\r").set("M7", "0.00\r0.00\r").set("M8", "3000.00\r1650.00\r")
                    .set("M9", "2850.00\r1800.00\r").set("M10", "150.00\r0.00\r");
            // The order goes across the M columns, first through R-101 and then through R-140. It
            // would not be met if one column's entries slipped against the others. The list is
            // expected below the totals of the table.
            s.expect << "Receipts" << "Date" << "Rec. No" << "For Months" << "Old Bal." << "Total Fees" << "Late Fee" << "Concession"
                     << "Net Fee" << "Rec. Amt" << "Balance" << "02-04-2026" << "R-101" << "Apr May" << "0.00" << "3000.00" << "2850.00"
                     << "150.00" << "10-05-2026" << "R-140" << "Jun" << "150.00" << "1650.00" << "1800.00";
        }
        break;
    }
    case 13:
        s.title = "FEES DUES AS ON 30-04-2026";
        s.lines << line({{"N1", 1}, {"T1", "A-17"}, {"T2", "Aarav Sharma"}, {"T3", "Rakesh Sharma"}, {"T4", "VII"}, {"T5", "B"}, {"T6", "Apr May"}, {"N2", 3000}})
                << line({{"N1", 2}, {"T1", "A-18"}, {"T2", "Meera Rawat"}, {"T3", "Sunil Rawat"}, {"T4", "IX"}, {"T5", "A"}, {"T6", "Apr"}, {"N2", 1250.25}});
        // No row carries a sum or a count, so 3000 + 1250.25 = 4250.25 and the "2 students" must
        // come from the rows themselves.
        s.expect << "Adm. No." << "Months" << "Dues" << "A-17" << "Aarav Sharma" << "Rakesh Sharma" << "VII" << "Apr May" << "3000.00"
                 << "Meera Rawat" << "1250.25" << "Totals (2 students)" << "4250.25";
        break;
    case 21:
        s.title = "BALANCE FEES REPORT";
        s.heading = Heading::CompanyWithDealsIn;
        s.lines << line({{"T1", "Aarav Sharma"}, {"T2", "Rakesh Sharma"}, {"T3", "9876543210"}, {"T4", "VII"}, {"T5", "B"}, {"T6", "A-17"}, {"T7", "12"}, {"T8", "1500.00"}})
                << line({{"T1", "Meera Rawat"}, {"T2", "Sunil Rawat"}, {"T3", "9811111111"}, {"T4", "IX"}, {"T5", "A"}, {"T6", "A-18"}, {"T7", "3"}, {"T8", "250.50"}});
        // The amounts of this kind are texts, and their sum is a text as well, repeated on every
        // row: 1500.00 + 250.50 = 1750.50.
        for (auto &l : s.lines)
            l.set("T11", "1750.50");
        s.expect << "Name" << "Father" << "Mobile" << "Balance" << "Aarav Sharma" << "Rakesh Sharma" << "9876543210" << "VII" << "B" << "A-17"
                 << "12" << "1500.00" << "Meera Rawat" << "250.50" << "Balance Amt." << "1750.50";
        break;
    case 22:
        s.title = "RECEIPT BOOK FROM : 01-04-2026 TO 30-04-2026";
        s.heading = Heading::CompanyWithDealsIn;
        s.lines << line({{"N1", 1}, {"T1", "02-04-2026"}, {"T2", "R-101"}, {"T3", "Aarav Sharma"}, {"T4", "Rakesh Sharma"}, {"T5", "VII"}, {"T6", "B"},
                         {"T7", "A-17"}, {"T8", "12"}, {"N2", 1400}})
                << line({{"N1", 2}, {"T1", "03-04-2026"}, {"T2", "R-102"}, {"T3", "Meera Rawat"}, {"T4", "Sunil Rawat"}, {"T5", "IX"}, {"T6", "A"},
                         {"T7", "A-18"}, {"T8", "3"}, {"N2", 2000.5}});
        s.expect << "Amount" << "02-04-2026" << "R-101" << "Aarav Sharma" << "Rakesh Sharma" << "A-17" << "1400.00" << "Meera Rawat"
                 << "2000.50" << "Total (2 receipts)" << "3400.50";
        break;
    case 23:
        s.title = "FEES STRUCTURE FOR THE CLASS : VII CATEGORY : General ROUTE : Rajpur";
        s.heading = Heading::CompanyWithDealsIn;
        // Count times value gives the total of a head: 12 x 1500 = 18000 and 2 x 150 = 300. The
        // last row is the totals row, written as data with its label in T2, and holds 18000 + 300
        // = 18300. Its unset cells stay blank.
        s.lines << line({{"T1", "Tuition Fees"}, {"T2", "Monthly"}, {"T3", "Apr May Jun Jul Aug Sep Oct Nov Dec Jan Feb Mar"}, {"T4", "1500.00"},
                         {"T5", "12"}, {"T6", "18000.00"}})
                << line({{"T1", "Transportation From Rajpur"}, {"T2", "Monthly"}, {"T3", "Apr May"}, {"T4", "150.00"}, {"T5", "2"}, {"T6", "300.00"}})
                << line({{"T1", ""}, {"T2", "         Totals"}, {"T6", "18300.00"}});
        // Just the first three months of the long text are looked for, so the check still holds if
        // the cell breaks the text further on.
        s.expect << "Frequency" << "Fees Value" << "Count" << "Total Fees" << "Tuition Fees" << "Monthly" << "Apr May Jun" << "1500.00" << "12"
                 << "18000.00" << "Transportation From Rajpur" << "150.00" << "300.00" << "Totals" << "18300.00";
        break;
    case 24:
        s.title = "FESS HEAD WISE CONCESSION REPORT";
        s.heading = Heading::CompanyWithDealsIn;
        // Ten per cent of 1500 is 150, which leaves 1350. The amounts are texts here and are
        // expected with the digits they were written with.
        s.lines << line({{"T1", "VII"}, {"T2", "B"}, {"T17", "A-17"}, {"T3", "Aarav"}, {"T4", "Tuition Fees"}, {"T5", "1500"}, {"T6", "10"},
                         {"T7", "150"}, {"T8", "1350"}})
                << line({{"T1", "     Totals"}, {"T7", "150.00"}});
        s.expect << "Conc @" << "Conc. Amt." << "Actual Value" << "VII" << "B" << "A-17" << "Aarav" << "Tuition Fees" << "1500" << "10" << "150"
                 << "1350" << "Totals" << "150.00";
        break;
    case 25:
        s.title = "CONCESSION REGISTER FROM 01-04-2026 TO 30-04-2026";
        // The serial numbers 7 and 9 are not consecutive on purpose of the check: the expected
        // label counts two receipts, which neither number would give.
        s.lines << line({{"N1", 7}, {"T1", "02-04-2026"}, {"T2", "R-101"}, {"T3", "A-17"}, {"T17", "12"}, {"T4", "Aarav Sharma"}, {"T5", "VII"},
                         {"T6", "B"}, {"T7", "General"}, {"T8", "Rajpur"}, {"N2", 100}})
                << line({{"N1", 9}, {"T1", "05-04-2026"}, {"T2", "R-109"}, {"T3", "A-18"}, {"T17", "3"}, {"T4", "Meera Rawat"}, {"T5", "IX"},
                         {"T6", "A"}, {"T7", "Staff"}, {"T8", "Clock Tower"}, {"N2", 250.75}});
        s.expect << "Regn No." << "Concession" << "02-04-2026" << "R-101" << "A-17" << "12" << "Aarav Sharma" << "VII" << "General" << "Rajpur"
                 << "100.00" << "Meera Rawat" << "Clock Tower" << "250.75" << "Total (2 receipts)" << "350.75";
        break;
    case 27: {
        s.title = "FEES SUMMARY FROM 01-04-2026 TO 30-04-2026";
        const QStringList heads{"Tuition Fees", "Annual Charges", "Transport", "Net Fees"};
        const QList<double> a{1500, 200, 150, 1850}, b{3000, 400, 0, 3400};
        // A cross table takes one row per cell. N1 tells the line (the class), N3 the place of the
        // column, T2 its head and N2 the amount, so two classes with four heads make eight rows.
        // The last head is the sum of the others: 1500 + 200 + 150 = 1850 and 3000 + 400 + 0 =
        // 3400.
        for (int c = 0; c < heads.size(); ++c)
            s.lines << line({{"N1", 1}, {"T1", "VII"}, {"T2", heads[c]}, {"N3", c + 1}, {"N2", a[c]}, {"T17", "Receipt No. From: R-101 To R-140"}});
        for (int c = 0; c < heads.size(); ++c)
            s.lines << line({{"N1", 2}, {"T1", "IX"}, {"T2", heads[c]}, {"N3", c + 1}, {"N2", b[c]}});
        // A head too wide for its cell goes on to a second line.
        s.expect << "Receipt No. From: R-101 To R-140" << "Annual" << "Particulars" << "Tuition Fees" << "Charges" << "Transport" << "Net Fees"
                 << "VII" << "1500.00" << "200.00" << "150.00" << "1850.00" << "IX" << "3000.00" << "400.00" << "0.00" << "3400.00";
        break;
    }
    case 28:
        s.title = "CATEGORY WISE REPORT FOR : General";
        s.heading = Heading::CompanyWithDealsIn;
        s.lines << line({{"T1", "Aarav Sharma"}, {"T2", "Rakesh Sharma"}, {"T3", "VII"}, {"T4", "A-17"}, {"T5", "12"}, {"N5", 18000}, {"N6", 12000}, {"N7", 6000}})
                << line({{"T1", "Meera Rawat"}, {"T2", "Sunil Rawat"}, {"T3", "IX"}, {"T4", "A-18"}, {"T5", "3"}, {"N5", 20000.5}, {"N6", 20000.5}, {"N7", 0}});
        // The sums come from the N columns: 18000 + 20000.50 = 38000.50, 12000 + 20000.50 =
        // 32000.50 and 6000 + 0 = 6000. A balance of zero is expected as "0.00" here, while the
        // daily summary leaves its empty sums blank.
        s.expect << "Net Fees" << "Received" << "Balance" << "Aarav Sharma" << "Rakesh Sharma" << "VII" << "A-17" << "12" << "18000.00"
                 << "12000.00" << "6000.00" << "Meera Rawat" << "20000.50" << "20000.50" << "0.00" << "Totals (2 students)" << "38000.50"
                 << "32000.50" << "6000.00";
        break;
    case 29:
        s.lines << line({{"N1", 4}, {"T1", "VII"}, {"T2", "B"}, {"T3", "A-17"}, {"T5", "Aarav Sharma"}, {"T6", "Rakesh Sharma"}, {"T7", "Sunita Sharma"},
                         {"T8", "Rajpur"}, {"T9", "12-05-2014"}, {"T10", "01-04-2020"}, {"T11", "Green"}, {"T12", "0135-2222"}, {"T13", "9876543210"}})
                << line({{"N1", 5}, {"T1", "IX"}, {"T2", "A"}, {"T3", "A-18"}, {"T5", "Meera Rawat"}, {"T6", "Sunil Rawat"}, {"T7", "Asha Rawat"},
                         {"T8", "Clock Tower"}, {"T9", "01-01-2012"}, {"T10", "02-04-2018"}, {"T11", "Blue"}, {"T12", ""}, {"T13", "9811111111"}});
        // The number of students travels as a text on every row and is expected in "Students: 2".
        // N1 (4 and 5) plays no part in that count.
        for (auto &l : s.lines)
            l.set("T15", "2");
        s.expect << "Dt. Brth" << "Dt. Regn" << "House" << "VII" << "B" << "A-17" << "Aarav Sharma" << "Rakesh Sharma" << "Sunita Sharma" << "Rajpur"
                 << "12-05-2014" << "01-04-2020" << "Green" << "0135-2222" << "9876543210" << "Meera Rawat" << "Asha Rawat" << "Clock Tower"
                 << "9811111111" << "Students: 2";
        break;
    case 30:
        s.title = "RECEIPT REGISTER FROM 01-04-2026 TO 30-04-2026";
        // One voucher with two items: both rows have the same N1, and the second leaves date and
        // voucher number blank. The expected texts therefore name RV-5 once and go straight from
        // the first amount to "Uniform". The total is 450 + 800.25 = 1250.25.
        s.lines << line({{"N1", 31}, {"T1", "02-04-2026"}, {"T2", "RV-5"}, {"T3", "A-17"}, {"T4", "Aarav Sharma"}, {"T5", "Rakesh Sharma"}, {"T6", "VII"},
                         {"T7", "Books"}, {"N2", 450}})
                << line({{"N1", 31}, {"T1", ""}, {"T2", ""}, {"T3", "A-17"}, {"T4", "Aarav Sharma"}, {"T5", "Rakesh Sharma"}, {"T6", "VII"},
                         {"T7", "Uniform"}, {"N2", 800.25}});
        s.expect << "Vch No." << "Remarks" << "02-04-2026" << "RV-5" << "A-17" << "Aarav Sharma" << "Rakesh Sharma" << "VII" << "Books" << "450.00"
                 << "Uniform" << "800.25" << "Total" << "1250.25";
        break;
    case 31:
        s.title = "MATERIAL ISSUE REGISTER FROM 01-04-2026 TO 30-04-2026";
        s.lines << line({{"N1", 8}, {"T1", "02-04-2026"}, {"T2", "S-3"}, {"T3", "Cash"}, {"T4", "A-17"}, {"T5", "Aarav Sharma"}, {"T6", "Rakesh Sharma"},
                         {"T7", "VII"}, {"T8", "Note Book"}, {"T9", "4"}, {"T10", "25.00"}, {"T11", "100.00"}})
                << line({{"N1", 8}, {"T8", "Tie"}, {"T9", "1"}, {"T10", "60.00"}, {"T11", "60.00"}});
        // Quantity and amount are summed beforehand: 4 + 1 = 5 pieces, and 4 x 25 + 1 x 60 = 160.
        for (auto &l : s.lines)
            l.set("T21", "5").set("T22", "160.00");
        s.expect << "Terms" << "Item" << "Qty" << "Price" << "02-04-2026" << "S-3" << "Cash" << "A-17" << "Aarav Sharma" << "Rakesh Sharma" << "VII"
                 << "Note Book" << "4" << "25.00" << "100.00" << "Tie" << "1" << "60.00" << "60.00" << "Totals" << "5" << "160.00";
        break;
    case 32:
        s.title = "01-04-2026 TO 30-04-2026";
        // The two M lists run in step: each begins with an empty entry, then "Note Book" goes with
        // "4 @ 25 = 100.00" and "Tie" with "1 @ 60 = 60.00". Together they make the 160.00 in T6.
        s.lines << line({{"N1", 8}, {"T2", "02-04-2026"}, {"T3", "Material"}, {"T4", "S-3"}, {"T5", "Issue of books"}, {"T6", "160.00"}, {"T7", ""},
                         {"M1", "\rNote Book\rTie"}, {"M2", "\r4 @ 25 = 100.00\r1 @ 60 = 60.00"}})
                << line({{"N1", 9}, {"T2", "05-04-2026"}, {"T3", "Receipt"}, {"T4", "RV-5"}, {"T5", "Paid in cash"}, {"T6", ""}, {"T7", "100.00"}});
        // What belongs to the student and not to one entry is repeated on every row, and so are
        // the sums: 160 in credits less 100 in receipts leaves the balance of 60.
        for (auto &l : s.lines)
            l.set("T11", "A-17").set("T12", "Aarav Sharma").set("T14", "Rakesh Sharma").set("T15", "VII").set("T8", "160.00").set("T9", "100.00").set("T10", "60.00");
        // The first text contains the sample's title, with the words of the ledger in front of it.
        // The test then does not look for the title a second time.
        s.expect << "STUDENT LEDGER FROM 01-04-2026 TO 30-04-2026" << "Adm. No. A-17" << "Aarav Sharma" << "S/O Rakesh Sharma" << "Class VII"
                 << "Credits" << "Receipts" << "02-04-2026" << "Material" << "S-3" << "Issue of books" << "Note Book" << "4 @ 25 = 100.00" << "160.00"
                 << "Tie" << "1 @ 60 = 60.00" << "05-04-2026" << "Receipt" << "RV-5" << "Paid in cash" << "100.00" << "Totals" << "Balance 60.00"
                 << "160.00" << "100.00";
        break;
    case 33:
        s.title = "OUTSTANDING RECEIVABLE REPORT AS ON ";
        s.lines << line({{"T1", "A-17"}, {"T2", "Aarav Sharma"}, {"T3", "Rakesh Sharma"}, {"T4", "VII"}, {"T5", "B"}, {"T6", "General"}, {"T7", "Rajpur"},
                         {"T8", "Green"}, {"N2", 160}})
                << line({{"T1", "A-18"}, {"T2", "Meera Rawat"}, {"T3", "Sunil Rawat"}, {"T4", "IX"}, {"T5", "A"}, {"T6", "Staff"}, {"T7", "Clock Tower"},
                         {"T8", "Blue"}, {"N2", 40.5}});
        for (auto &l : s.lines)
            l.set("T17", "30-04-2026");
        // The heading is expected as one text, put together from the words in T16 and the date in
        // T17. The total is 160 + 40.50 = 200.50.
        s.expect << "OUTSTANDING RECEIVABLE REPORT AS ON 30-04-2026" << "Category" << "House" << "A-17" << "Aarav Sharma" << "Rakesh Sharma" << "VII"
                 << "General" << "Rajpur" << "Green" << "160.00" << "Meera Rawat" << "Clock Tower" << "Blue" << "40.50" << "Total"
                 << "200.50";
        s.title.clear();   // the title travels in T16 written by the rows themselves below
        for (auto &l : s.lines)
            l.set("T16", "OUTSTANDING RECEIVABLE REPORT AS ON ");
        break;
    case 34:
        s.title = "DAILY SUMMARY REPORT FROM 01-04-2026 TO 30-04-2026";
        // T1 names the block a line belongs to. The first two lines share "PARTICULARS", which is
        // expected once, above both of them.
        s.lines << line({{"T1", "PARTICULARS"}, {"T2", "Total Receipts"}, {"N1", 12}})
                << line({{"T1", "PARTICULARS"}, {"T2", "Amount Received"}, {"N1", 15400.5}})
                << line({{"T1", "Fees Head"}, {"T2", "Tuition Fees"}, {"N1", 12000}})
                << line({{"T1", "Class"}, {"T2", "VII"}, {"N1", 7000}});
        // As a hit may lie inside a longer number, "15400.5" would also be found in "15400.50":
        // these texts fix the digits, not the number of decimals.
        s.expect << "PARTICULARS" << "Total Receipts" << "12" << "Amount Received" << "15400.5" << "Fees Head" << "Tuition Fees" << "12000"
                 << "Class" << "VII" << "7000";
        break;
    }
    return s;
}

} // namespace

// The rendering tests go the way of a real report: open a company, write rows to the print table,
// render the table to a PDF and read the text back. The rows reach the renderer through the
// database alone, so filling has to come before rendering.
class TestReportKinds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyKindRendersItsRows_data();
    void everyKindRendersItsRows();
    void manyRowsRunOverPagesWithTheirNumbers();
    void dailySummaryLeavesEmptyCellsBlank();
    void namesInIndianScriptsReadBack_data();
    void namesInIndianScriptsReadBack();
    void kindsWithoutLayoutAreRefused();

private:
    // Holds the PDFs of the whole run and is deleted with them when the test object goes.
    QTemporaryDir m_out;
};

void TestReportKinds::initTestCase()
{
    // Qt runs this function first and skips the other tests if it fails, so a machine without
    // pdftotext gets this one message instead of a failure for each kind.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the rendered reports");
}

void TestReportKinds::everyKindRendersItsRows_data()
{
    QTest::addColumn<int>("kind");
    for (int k : {11, 12, 13, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34})
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(k))) << k;
}

void TestReportKinds::everyKindRendersItsRows()
{
    QFETCH(int, kind);
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    // Known values, so that the heading can be checked word for word. Address and city are
    // expected joined by a comma on one line.
    db.exec("UPDATE Company SET CompanyName = ?, Address = ?, City = ?, Phone = ?, DealsIn = ?",
            {"Doon Valley Public School", "12 Rajpur Road", "Dehradun", "0135-2740000", "Education and hostel"});
    const Sample s = sampleFor(kind);
    Reports::fillPrintTable(db, s.lines, s.title, s.heading);
    const QString pdf = m_out.filePath(QStringLiteral("kind_%1.pdf").arg(kind));
    Reports::renderPrintTableToPdf(db, ReportKind(kind), pdf);
    // Copies the PDF to the folder named by ORCH_KEEP_REPORTS before any check runs, so the page
    // of a failing kind is kept as well.
    if (!qEnvironmentVariableIsEmpty("ORCH_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("ORCH_KEEP_REPORTS")).filePath(QFileInfo(pdf).fileName()));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QStringList heading{"Doon Valley Public School"};
    if (s.heading == Heading::CompanyWithDealsIn)
        heading << "Education and hostel";
    heading << "12 Rajpur Road, Dehradun" << "Phone: 0135-2740000";
    // The titles of kinds 12 and 26 are written with spaces around them, which are no part of the
    // text looked for.
    const QString title = s.title.trimmed();
    QStringList expect = heading;
    // The search moves on behind each hit, so a title that is already part of the first expected
    // text would have to be on the page twice if it were added here.
    if (!title.isEmpty() && !s.expect.first().contains(title))
        expect << title;
    // The page number comes last, below everything else, and "1 of 1" also shows that a small
    // sample does not spill over to a second page.
    expect << s.expect << "Page 1 of 1";
    const QString missing = missingInOrder(text, expect);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\"%1\" is missing from:\n%2").arg(missing, text)));
}

void TestReportKinds::manyRowsRunOverPagesWithTheirNumbers()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    PrintLines lines;
    for (int i = 1; i <= 130; ++i)
        lines << line({{"N1", i}, {"T1", "02-04-2026"}, {"T2", QStringLiteral("R-%1").arg(i)}, {"T4", QStringLiteral("Student %1").arg(i)},
                       {"N2", 100}, {"N6", 100.01}});
    Reports::fillPrintTable(db, lines, "FEES REGISTER FROM 01-04-2026 TO 30-04-2026", Heading::Company);
    const QString pdf = m_out.filePath("long.pdf");
    Reports::renderPrintTableToPdf(db, rptFeesRegister, pdf);
    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed. The empty piece behind the last one is skipped,
    // since it would count as a page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // With three pages or more there is at least one page between the first and the last, so the
    // repeated heads are checked there too.
    QVERIFY2(pages.size() >= 3, qPrintable(text.left(2000)));
    const int n = int(pages.size());
    int seen = 0;
    for (int p = 0; p < n; ++p) {
        // Every page repeats the heading, the title and the column heads and carries its number.
        const QString missing = missingInOrder(pages[p], {"Test School", "FEES REGISTER FROM 01-04-2026 TO 30-04-2026", "Rec. No",
                                                           QStringLiteral("Page %1 of %2").arg(p + 1).arg(n)});
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("page %1 lacks \"%2\"").arg(p + 1).arg(missing)));
        // The pattern takes all digits of a number, so "Student 12" counts once and not also as
        // "Student 1".
        seen += int(pages[p].count(QRegularExpression(QStringLiteral("Student \\d+"))));
    }
    QCOMPARE(seen, 130);   // no row lost or repeated at a page break
    // The sum of the shown values: 130 x 100.01.
    QVERIFY(pages.last().contains("Totals (130 receipts)"));
    QVERIFY(pages.last().contains("13001.30"));
}

// The daily summary of a school without receipts: the empty sums and the separator rows (written with 0)
// print blank, as the dashboard shows them, beside the collections that have figures.
void TestReportKinds::dailySummaryLeavesEmptyCellsBlank()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    // Taken once, so that the figures and the title speak of the same day even if midnight passes
    // during the test.
    const QDate today = QDate::currentDate();
    const Home::ListRows period = Home::periodSummary(db, today, today);
    QCOMPARE(period.size(), 11);
    Reports::fillPrintTable(db, Home::dailySummaryPrintLines(period, {{"Tuition Fees", "12000.00", 12000.0}}, {}, {{"VII", "7000.50", 7000.5}}),
                            Home::dailySummaryTitle(today, today), Heading::Company);
    const QString pdf = m_out.filePath(QStringLiteral("daily.pdf"));
    Reports::renderPrintTableToPdf(db, rptDailySummary, pdf);
    const QString text = pdfText(pdf);
    // The zero must stand alone between spaces or line ends to match; the end of "12000.00" does
    // not.
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^|\\s)0\\.00(\\s|$)"))), qPrintable(text));
    QStringList lines;
    for (const QString &l : text.split(QLatin1Char('\n')))
        lines << l.simplified();
    // Each line was stripped of its outer spaces, so a line equal to the name has nothing beside
    // it. A figure printed next to the name would make the line longer and the lookup fail.
    for (const Home::ListRow &r : period)
        QVERIFY2(lines.contains(r.name), qPrintable(r.name + QStringLiteral(" has a figure:\n") + text));
    const QString missing = missingInOrder(text, {"PARTICULARS", "Total Fees", "Fees Head", "Tuition Fees", "12000.00", "Class", "VII", "7000.50"});
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\"%1\" is missing from:\n%2").arg(missing, text)));
}

void TestReportKinds::namesInIndianScriptsReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("father");
    // Joined letters: conjuncts, vowel signs written before their consonant, a dead consonant.
    QTest::newRow("Devanagari") << QString::fromUtf8("अनन्या गुप्ता") << QString::fromUtf8("श्रीकृष्ण मिश्र");
    QTest::newRow("Bengali") << QString::fromUtf8("সুস্মিতা দত্ত") << QString::fromUtf8("প্রদীপ দত্ত");
    QTest::newRow("Gurmukhi") << QString::fromUtf8("ਗੁਰਪ੍ਰੀਤ ਕੌਰ") << QString::fromUtf8("ਹਰਜੀਤ ਸਿੰਘ");
    QTest::newRow("Tamil") << QString::fromUtf8("கிருஷ்ணன்") << QString::fromUtf8("வெங்கடேசன்");
}

// A name in an Indian script on a PDF reads back as it was written (search and copy), once, beside the
// Latin texts of the same line.
void TestReportKinds::namesInIndianScriptsReadBack()
{
    QFETCH(QString, name);
    QFETCH(QString, father);
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    // One row of the class report with the names in T5 and T6 and Latin texts on both sides. There
    // is no title, as in the sample of kind 29.
    Reports::fillPrintTable(db, {line({{"T1", "VII"}, {"T2", "B"}, {"T3", "A-17"}, {"T5", name}, {"T6", father}, {"T8", "Rajpur"}})},
                            QString(), Heading::Company);
    const QString pdf = m_out.filePath("indian.pdf");
    Reports::renderPrintTableToPdf(db, rptClassReport, pdf);
    const QString text = pdfText(pdf);
    const QString missing = missingInOrder(text, {"VII", "A-17", name, father, "Rajpur"});
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\"%1\" is missing from:\n%2").arg(missing, text)));
    // The order check is content with a first hit; this one also catches a name that the PDF holds
    // twice. The comparison is exact, character by character, so reordered vowel signs would not
    // pass.
    QCOMPARE(text.count(name), 1);
}

void TestReportKinds::kindsWithoutLayoutAreRefused()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    // One number below the kinds, both ends of the gap between 13 and 21, and one above the last
    // kind, 34.
    for (int k : {0, 14, 20, 35}) {
        try {
            Reports::renderPrintTableToPdf(App::CompanyDatabase(), ReportKind(k), m_out.filePath("none.pdf"));
            // Reached when nothing was thrown. The refusal has to be a LayoutError whose message
            // gives the number of the kind; an exception of another type is not caught here.
            QFAIL("a kind without a layout rendered");
        } catch (const Reports::LayoutError &e) {
            QVERIFY(e.message().contains(QStringLiteral("Report kind %1 has no layout").arg(k)));
        }
    }
}

ORCH_GUI_TEST_MAIN(TestReportKinds)
#include "tst_report_engine_kinds.moc"
