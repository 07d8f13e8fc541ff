#include "export/SpreadsheetExport.h"
#include "export/WorkbookCheck.h"
#include "PrivateFolder.h"
#include "UnfinishedFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <xlsxwriter.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <vector>

namespace SpreadsheetExport {

namespace {

QString g_folder;
Opener g_opener;

constexpr double kDefaultWidth = 8.43;   // the spreadsheet's own column width, in characters
constexpr double kMaxWidth = 80.0;

// Landscape A4 inside the spreadsheet's usual margins of 0.7 inch left and right, in points.
constexpr double kPrintableWidth = 297.0 / 25.4 * 72.0 - 2 * 0.7 * 72.0;

double g_characterPixels = 0;   // 0: measured

// How wide a column of `width` characters prints at 100 %, in points: the spreadsheet keeps a
// column as whole pixels of its default font (characterPixels() to a character, 5 more for the
// margins), at 96 to the inch.
double columnPoints(double width)
{
    return (std::floor(width * characterPixels() + 0.5) + 5.0) * 0.75;
}

// How wide a cell's shown text is, in characters.
int shownLength(const Sheet::Cell &c)
{
    if (!c.isNumber)
        return int(c.text.size());
    if (c.numberFormat == QLatin1String("0.00"))
        return int(QString::number(c.number, 'f', 2).size());
    return int(QString::number(c.number, 'g', 15).size());
}

// The widths (in characters) that fit the texts of columns 1 to lastColumn(), headings left out: all
// of them in one pass over the cells.
QVector<double> fittedWidths(const Sheet &sheet)
{
    const int last = sheet.lastColumn();
    QVector<int> longest(last, -1);   // -1: nothing in the column
    QVector<bool> bold(last, sheet.allBold());
    sheet.forEachCell([&](int, int col, const Sheet::Cell &c) {
        if (!c.runsAcross) {
            longest[col - 1] = std::max(longest[col - 1], shownLength(c));
            if (c.bold)
                bold[col - 1] = true;
        }
        return true;
    });
    QVector<double> out(last, kDefaultWidth);
    for (int c = 0; c < last; ++c) {
        if (longest[c] < 0)
            continue;
        // Bold letters are a little wider; one character of room keeps the text off the border.
        const double w = longest[c] * (bold[c] ? 1.1 : 1.0) + 1.0;
        out[c] = std::clamp(w, kDefaultWidth, kMaxWidth);
    }
    return out;
}

// The last column that shows something on paper, given the fitted widths: the last one written, or
// further right where a heading runs on over columns of the usual width.
int printedColumnsOf(const Sheet &sheet, const QVector<double> &widths)
{
    const int last = int(widths.size());
    int printed = last;
    sheet.forEachCell([&](int, int first, const Sheet::Cell &c) {
        if (c.runsAcross) {
            double needed = shownLength(c) * (sheet.allBold() || c.bold ? 1.1 : 1.0);
            int col = first;
            for (; needed > 0; ++col)
                needed -= col <= last ? widths[col - 1] : kDefaultWidth;
            printed = std::max(printed, col - 1);
        }
        return true;
    });
    return printed;
}

// The widths of the printed columns, from column 1 on.
QVector<double> printedWidths(const Sheet &sheet, const QVector<double> &fitted)
{
    QVector<double> out = fitted;
    out.resize(printedColumnsOf(sheet, fitted), kDefaultWidth);
    return out;
}
QVector<double> printedWidths(const Sheet &sheet) { return printedWidths(sheet, fittedWidths(sheet)); }

// A text for the page heading, where "&" starts a code: "&&" prints one. Cut to what the heading
// holds.
QByteArray headingCode(QString title)
{
    const auto code = [](QString t) { return QByteArrayLiteral("&C&B") + t.replace(QLatin1Char('&'), QStringLiteral("&&")).toUtf8(); };
    while (code(title).size() > LXW_HEADER_FOOTER_MAX)
        title.chop(1);
    return code(title);
}

// The number a whole text reads as, and the format that shows it as the list showed it: two
// fixed decimals ("2000.00") keep the format "0.00"; a plain number ("1500", "1234.5") the general one.
// Only an optional minus, digits and at most one point with digits after it read as a number.
bool readsAsNumber(const QString &text, double *value, QString *format)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype intStart = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    if (i == intStart)
        return false;
    qsizetype decimals = -1;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        const qsizetype fracStart = ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        decimals = i - fracStart;
        if (decimals == 0)
            return false;
    }
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    *format = decimals == 2 ? QStringLiteral("0.00") : QString();
    return true;
}

QByteArray utf8(const QString &s) { return s.toUtf8(); }

// The scale at which columns of these widths fill one page wide (at most 100 %).
int scaleForOnePage(const QVector<double> &widths)
{
    double points = 0;
    for (double w : widths)
        points += columnPoints(w);
    return points <= kPrintableWidth ? 100 : int(std::floor(100.0 * kPrintableWidth / points));
}

// The fewest bands the columns of `points` (printed widths) take on pages of `room` points, a column
// wider than the page taking a band of its own.
int fewestBands(const QVector<double> &points, double room)
{
    int bands = 0;
    double used = room;
    for (double w : points) {
        if (used + w > room) {
            ++bands;
            used = 0;
        }
        used += w;
    }
    return bands;
}

// The columns of `points` cut into `bands` runs that fit `room` and come as close as they can to the
// same width (the least sum of the squared differences from the even share): the first column of each
// run but the first, counted from 0.
QVector<int> evenBreaks(const QVector<double> &points, double room, int bands)
{
    if (bands <= 1)
        return {};
    const int n = int(points.size());
    QVector<double> sum(n + 1, 0.0);
    for (int i = 0; i < n; ++i)
        sum[i + 1] = sum[i] + points[i];
    const double share = sum[n] / bands;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    // cost[b][i]: the least cost of the first i columns in b runs; from[b][i] where the last run starts.
    QVector<QVector<double>> cost(bands + 1, QVector<double>(n + 1, kNone));
    QVector<QVector<int>> from(bands + 1, QVector<int>(n + 1, 0));
    cost[0][0] = 0;
    for (int b = 1; b <= bands; ++b)
        for (int i = 1; i <= n; ++i)
            for (int j = i - 1; j >= 0; --j) {
                const double width = sum[i] - sum[j];
                if (width > room && i - j > 1)
                    break;
                if (cost[b - 1][j] == kNone)
                    continue;
                const double c = cost[b - 1][j] + (width - share) * (width - share);
                if (c < cost[b][i]) {
                    cost[b][i] = c;
                    from[b][i] = j;
                }
            }
    QVector<int> breaks;
    for (int b = bands, i = n; b > 1; --b) {
        i = from[b][i];
        breaks.prepend(i);
    }
    return breaks;
}

PageBands bandsFor(const QVector<double> &widths, const Sheet::PrintSetup &p)
{
    PageBands out;
    if (scaleForOnePage(widths) >= kReadableScale)
        return out;
    out.onePageWide = false;
    QVector<double> points;
    for (double w : widths)
        points << columnPoints(w) * kReadableScale / 100.0;
    // A little room is kept on every page, so that a spreadsheet program measuring its columns a
    // shade wider still prints each band on one page.
    const double page = kPrintableWidth * 0.98;
    // Key columns repeat while they take no more than half a page: the rest of each page is left for
    // the columns it is printed for.
    int most = 0;
    for (double taken = 0; most < std::min(p.keyColumns, int(points.size())); ++most) {
        taken += points[most];
        if (taken > kPrintableWidth / 2)
            break;
    }
    // Fewer of them where that takes fewer pages across, but never fewer than those that name the row.
    const int least = p.namingColumns > 0 ? std::min(p.namingColumns, most) : most;
    int bestBands = std::numeric_limits<int>::max();
    for (int keys = most; keys >= least; --keys) {
        double taken = 0;
        for (int k = 0; k < keys; ++k)
            taken += points[k];
        const QVector<double> rest = points.mid(keys);
        const int bands = fewestBands(rest, page - taken);
        if (bands >= bestBands)
            continue;
        bestBands = bands;
        out.repeatedKeys = keys;
        out.breaks.clear();
        for (int b : evenBreaks(rest, page - taken, bands))
            out.breaks << keys + b + 1;
    }
    return out;
}

// On paper: landscape A4, one page wide when that stays readable, else at the readable scale in even
// bands with the key columns on every page across; the heading rows on every page down. `firstRow` is
// set to the first row that prints.
lxw_error setUpPages(lxw_worksheet *ws, const Sheet &sheet, const QVector<double> &widths, int *firstRow)
{
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9);
    const Sheet::PrintSetup &p = sheet.printSetup();
    const PageBands bands = bandsFor(widths, p);
    lxw_error err = LXW_NO_ERROR;
    *firstRow = 1;
    if (!p.title.isEmpty() && (p.titleInPieces || !bands.onePageWide)) {
        err = worksheet_set_header(ws, headingCode(p.title).constData());
        *firstRow = std::max(0, p.titleRows) + 1;
    }
    if (err == LXW_NO_ERROR && p.lastHeadingRow >= *firstRow)
        err = worksheet_repeat_rows(ws, lxw_row_t(*firstRow - 1), lxw_row_t(p.lastHeadingRow - 1));
    if (bands.onePageWide) {
        worksheet_fit_to_pages(ws, 1, 0);
        return err;
    }
    worksheet_set_print_scale(ws, kReadableScale);
    if (err == LXW_NO_ERROR && bands.repeatedKeys > 0)
        err = worksheet_repeat_columns(ws, 0, lxw_col_t(bands.repeatedKeys - 1));
    if (err == LXW_NO_ERROR && !bands.breaks.isEmpty()) {
        std::vector<lxw_col_t> breaks;
        for (int b : bands.breaks)
            breaks.push_back(lxw_col_t(b - 1));
        breaks.push_back(0);
        err = worksheet_set_v_pagebreaks(ws, breaks.data());
    }
    return err;
}

} // namespace

void Sheet::place(int row, int col, Cell cell)
{
    if (row < 1 || col < 1) {   // outside the sheet: the workbook will not be written
        m_outside = true;
        return;
    }
    QVector<std::optional<Cell>> &cells = m_rows[row];
    if (cells.size() < col)
        cells.resize(col);
    m_lastColumn = std::max(m_lastColumn, col);
    cells[col - 1] = std::move(cell);
}

void Sheet::setText(int row, int col, const QString &text, bool bold)
{
    Cell c;
    c.text = text;
    c.bold = bold;
    place(row, col, std::move(c));
}

void Sheet::setNumber(int row, int col, double value, const QString &numberFormat, bool bold)
{
    Cell c;
    c.isNumber = true;
    c.number = value;
    c.numberFormat = numberFormat;
    c.bold = bold;
    place(row, col, std::move(c));
}

void Sheet::setAmountText(int row, int col, const QString &text, bool bold)
{
    double v = 0;
    QString format;
    if (readsAsNumber(text, &v, &format))
        setNumber(row, col, v, format, bold);
    else
        setText(row, col, text, bold);
}

void Sheet::setHeading(int row, int col, const QString &text, bool bold)
{
    Cell c;
    c.text = text;
    c.bold = bold;
    c.runsAcross = true;
    place(row, col, std::move(c));
}

const Sheet::Cell *Sheet::cell(int row, int col) const
{
    const auto it = m_rows.constFind(row);
    if (it == m_rows.constEnd() || col < 1 || col > it->size() || !(*it)[col - 1])
        return nullptr;
    return &*(*it)[col - 1];
}

bool Sheet::forEachCell(const std::function<bool(int row, int col, const Cell &cell)> &visit) const
{
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it)
        for (int c = 0; c < it->size(); ++c)
            if ((*it)[c] && !visit(it.key(), c + 1, *(*it)[c]))
                return false;
    return true;
}

int Sheet::lastRow() const
{
    return m_rows.isEmpty() ? 0 : m_rows.lastKey();
}

double Sheet::fittedWidth(int col) const
{
    const QVector<double> widths = fittedWidths(*this);
    return col >= 1 && col <= widths.size() ? widths[col - 1] : kDefaultWidth;
}

int Sheet::printedColumns() const
{
    return printedColumnsOf(*this, fittedWidths(*this));
}

double characterPixels()
{
    if (g_characterPixels > 0)
        return g_characterPixels;
    static const double measured = [] {
        // The fonts are known only to a program with a screen.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return 7.0;
        // Measured ten times as large, so that no rounding to whole pixels on the way changes it; the
        // spreadsheet rounds the width of a digit at 11 points to whole pixels.
        QFont font(QStringLiteral("Calibri"));
        font.setPointSizeF(110);
        font.setHintingPreference(QFont::PreferNoHinting);
        QImage at96(1, 1, QImage::Format_RGB32);
        at96.setDotsPerMeterX(3780);   // 96 to the inch
        at96.setDotsPerMeterY(3780);
        const double digit = QFontMetricsF(font, &at96).horizontalAdvance(QLatin1Char('0')) / 10.0;
        return digit > 0 ? std::clamp(std::round(digit), 5.0, 16.0) : 7.0;
    }();
    return measured;
}

void setCharacterPixels(double pixels) { g_characterPixels = pixels; }

void followRows(const Reports::Progress &progress, qint64 done, qint64 total)
{
    if (progress && !progress(done, total))
        throw Reports::Stopped();
}

QString joinedTitle(const QStringList &pieces)
{
    QStringList words;
    for (const QString &p : pieces)
        if (!p.trimmed().isEmpty())
            words << p.trimmed();
    return words.join(QLatin1Char(' '));
}

int onePageWideScale(const Sheet &sheet)
{
    return scaleForOnePage(printedWidths(sheet));
}

PageBands pageBands(const Sheet &sheet)
{
    return bandsFor(printedWidths(sheet), sheet.printSetup());
}

QString folder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs;
}

void setFolder(const QString &folderOverride) { g_folder = folderOverride; }

QString newFileName(const QString &dir, const QString &what, const QDateTime &when)
{
    QString base = what.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    base.replace(bad, QStringLiteral("-"));
    if (base.isEmpty())
        base = QStringLiteral("Export");
    base += QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    const QDir d(dir);
    QString name = base + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(d.filePath(name)); ++n)
        name = base + QStringLiteral(" (%1).xlsx").arg(n);
    return d.filePath(name);
}

namespace {
// The words for a workbook that could not be written. Where a folder is at fault they name it and say what to
// do: the temporary folder, where the library keeps the workbook's parts while it packs them, or the workbook's
// own folder, where the packed file goes (LXW_NO_ERROR: its renaming there failed).
ExportError notWritten(const QString &file, lxw_error err)
{
    const QString name = QDir::toNativeSeparators(file);
    QString why;
    switch (err) {
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        why = QStringLiteral("its parts could not be kept in the temporary folder \"%1\"").arg(temporaryFolderName());
        break;
    case LXW_NO_ERROR:
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        why = QStringLiteral("it could not be saved in the folder \"%1\"").arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        break;
    default:
        return ExportError(QStringLiteral("The spreadsheet \"%1\" could not be written: %2").arg(name, QString::fromUtf8(lxw_strerror(err))));
    }
    return ExportError::toldWhole(QStringLiteral("The spreadsheet \"%1\" could not be written: %2, and no file was made.\n\nMake room on "
                                                 "the disk of that folder, or see that the folder is there and can be written, then "
                                                 "export again.")
                                      .arg(name, why));
}
} // namespace

QString write(const Sheet &sheet, const QString &what, const Reports::Progress &progress,
              const std::function<void(const QString &step)> &step)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        throw ExportError(QStringLiteral("The folder \"%1\" for the spreadsheet could not be made.").arg(QDir::toNativeSeparators(dir)));
    const QString file = newFileName(dir, what);
    // Written under a hidden name first and renamed when whole: a failure or a cancel leaves no new file,
    // and never touches one written before.
    const QString part = QFileInfo(file).dir().filePath(QStringLiteral(".") + QFileInfo(file).completeBaseName() + QStringLiteral(".part"));
    // Should the program end while it is written (its packing cannot be stopped), the end removes it.
    const UnfinishedFile unfinished(part);
    QFile::remove(part);
    if (step)
        step(QStringLiteral("Writing the spreadsheet..."));
    const qint64 rows = sheet.lastRow();
    if (progress && !progress(0, rows))
        throw Reports::Stopped();

    const QByteArray partName = utf8(QDir::toNativeSeparators(part));
    const QByteArray tmpDir = utf8(QDir::tempPath());
    // The rows go to a temporary file as they are written (the cells come row by row), so that the
    // workbook of a whole school is not held in memory twice and its packing is short.
    lxw_workbook_options options{};
    options.constant_memory = 1;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *wb = workbook_new_opt(partName.constData(), &options);
    if (!wb)
        throw ExportError(QStringLiteral("The spreadsheet \"%1\" could not be started.").arg(QDir::toNativeSeparators(file)));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    if (!ws) {   // its rows' temporary file could not be made
        lxw_workbook_free(wb);
        QFile::remove(part);
        throw notWritten(file, LXW_ERROR_CREATING_TMPFILE);
    }
    const QVector<double> widths = fittedWidths(sheet);
    const QVector<double> printed = printedWidths(sheet, widths);
    int firstPrinted = 1;
    lxw_error err = setUpPages(ws, sheet, printed, &firstPrinted);

    // One format per kind of cell.
    QHash<QString, lxw_format *> formats;
    const auto formatFor = [&](bool bold, const QString &numberFormat) -> lxw_format * {
        const bool b = bold || sheet.allBold();
        if (!b && numberFormat.isEmpty())
            return nullptr;
        const QString key = (b ? QStringLiteral("b|") : QStringLiteral("n|")) + numberFormat;
        auto it = formats.constFind(key);
        if (it != formats.constEnd())
            return it.value();
        lxw_format *f = workbook_add_format(wb);
        if (b)
            format_set_bold(f);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, utf8(numberFormat).constData());
        formats.insert(key, f);
        return f;
    };

    const int lastCol = int(widths.size());
    for (int c = 1; c <= lastCol && err == LXW_NO_ERROR; ++c)
        err = worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), widths[c - 1], sheet.allBold() ? formatFor(true, QString()) : nullptr);
    if (sheet.allBold() && err == LXW_NO_ERROR && lastCol < 16383)
        err = worksheet_set_column(ws, lxw_col_t(lastCol), 16383, kDefaultWidth, formatFor(true, QString()));
    bool stopped = false;
    int rowAsked = 0;
    if (sheet.hasCellsOutside())
        err = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    if (err == LXW_NO_ERROR)
        sheet.forEachCell([&](int row, int col, const Sheet::Cell &c) {
            if (progress && row != rowAsked) {   // the box itself keeps to a few moves a second
                rowAsked = row;
                if (!progress(row - 1, rows)) {
                    stopped = true;
                    return false;
                }
            }
            lxw_format *f = formatFor(c.bold, c.isNumber ? c.numberFormat : QString());
            if (c.isNumber)
                err = worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), c.number, f);
            else if (c.text.isEmpty())
                err = worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), f);
            else
                err = worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), utf8(c.text).constData(), f);
            return err == LXW_NO_ERROR;
        });
    if (!stopped && err == LXW_NO_ERROR && progress && !progress(rows, rows))
        stopped = true;
    if (stopped) {
        lxw_workbook_free(wb);   // nothing was packed: no file was made
        QFile::remove(part);
        throw Reports::Stopped();
    }
    if (err == LXW_NO_ERROR && rows >= firstPrinted)
        err = worksheet_print_area(ws, lxw_row_t(firstPrinted - 1), 0, lxw_row_t(rows - 1), lxw_col_t(printed.size() - 1));

    // The packing of the file: the program keeps answering meanwhile, and a cancel throws the file away
    // once it is made.
    if (step)
        step(QStringLiteral("Saving the spreadsheet..."));
    lxw_error closed = LXW_NO_ERROR;
    if (progress) {
        std::future<lxw_error> packing = std::async(std::launch::async, [wb] { return workbook_close(wb); });
        while (packing.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            stopped = !progress(0, 0) || stopped;
        closed = packing.get();
        stopped = stopped || !progress(rows, rows);
    } else {
        closed = workbook_close(wb);   // frees the workbook whatever happened
    }
    if (err == LXW_NO_ERROR)
        err = closed;
    // What the library could not keep in the temporary folder it does not always hear of: the workbook is read
    // back before it takes its name.
    QString notWhole;
    if (!stopped && err == LXW_NO_ERROR)
        notWhole = firstPartNotWhole(part);
    if (stopped || err != LXW_NO_ERROR || !notWhole.isEmpty())
        QFile::remove(part);
    if (stopped)
        throw Reports::Stopped();
    if (err != LXW_NO_ERROR)
        throw notWritten(file, err);
    if (!notWhole.isEmpty())
        throw notWritten(file, LXW_ERROR_CREATING_TMPFILE);
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        throw notWritten(file, LXW_NO_ERROR);
    }
    return file;
}

void setOpener(Opener opener) { g_opener = std::move(opener); }

bool openWithDesktop(const QString &file)
{
    if (g_opener)
        return g_opener(file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

QString notOpenedMessage(const QString &file)
{
    return QStringLiteral("The spreadsheet has been saved as\r%1\r\rNo program on this computer opened it; open it from that folder "
                          "with a spreadsheet program.")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace SpreadsheetExport
