#include "export/SpreadsheetExport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <xlsxwriter.h>

#include <cmath>

namespace SpreadsheetExport {

namespace {

QString g_folder;
Opener g_opener;

constexpr double kDefaultWidth = 8.43;   // the spreadsheet's own column width, in characters
constexpr double kMaxWidth = 80.0;

// Landscape A4 inside the spreadsheet's usual margins of 0.7 inch left and right, in points.
constexpr double kPrintableWidth = 297.0 / 25.4 * 72.0 - 2 * 0.7 * 72.0;

// How wide a column of `width` characters prints at 100 %, in points: the spreadsheet keeps a
// column as whole pixels of its default font (7 to a character, 5 more for the margins), at 96 to
// the inch.
double columnPoints(double width)
{
    return (std::floor(width * 7.0 + 0.5) + 5.0) * 0.75;
}

// The widths of the printed columns, from column 1 on.
QVector<double> printedWidths(const Sheet &sheet)
{
    QVector<double> out;
    const int last = sheet.lastColumn();
    for (int c = 1; c <= sheet.printedColumns(); ++c)
        out << (c <= last ? sheet.fittedWidth(c) : kDefaultWidth);
    return out;
}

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
bool readsAsNumber(const QString &text, double *value, QString *format)
{
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = plain.match(t);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    *format = m.captured(2).size() == 2 ? QStringLiteral("0.00") : QString();
    return true;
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

QByteArray utf8(const QString &s) { return s.toUtf8(); }

// The scale at which columns of these widths fill one page wide (at most 100 %).
int scaleForOnePage(const QVector<double> &widths)
{
    double points = 0;
    for (double w : widths)
        points += columnPoints(w);
    return points <= kPrintableWidth ? 100 : int(std::floor(100.0 * kPrintableWidth / points));
}

// On paper: landscape A4, one page wide when that stays readable, else at the readable scale with
// the key columns on every page across; the heading rows on every page down. `firstRow` is set to the
// first row that prints.
lxw_error setUpPages(lxw_worksheet *ws, const Sheet &sheet, int *firstRow)
{
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9);
    const Sheet::PrintSetup &p = sheet.printSetup();
    const QVector<double> widths = printedWidths(sheet);
    const bool onePageWide = scaleForOnePage(widths) >= kReadableScale;
    lxw_error err = LXW_NO_ERROR;
    *firstRow = 1;
    if (!p.title.isEmpty() && (p.titleInPieces || !onePageWide)) {
        err = worksheet_set_header(ws, headingCode(p.title).constData());
        *firstRow = std::max(0, p.titleRows) + 1;
    }
    if (err == LXW_NO_ERROR && p.lastHeadingRow >= *firstRow)
        err = worksheet_repeat_rows(ws, lxw_row_t(*firstRow - 1), lxw_row_t(p.lastHeadingRow - 1));
    if (onePageWide) {
        worksheet_fit_to_pages(ws, 1, 0);
        return err;
    }
    worksheet_set_print_scale(ws, kReadableScale);
    // Key columns repeat while they take no more than half a page: the rest of each page is left for
    // the columns it is printed for.
    double taken = 0;
    int keys = 0;
    for (; keys < std::min(p.keyColumns, int(widths.size())); ++keys) {
        taken += columnPoints(widths[keys]) * kReadableScale / 100.0;
        if (taken > kPrintableWidth / 2)
            break;
    }
    if (err == LXW_NO_ERROR && keys > 0)
        err = worksheet_repeat_columns(ws, 0, lxw_col_t(keys - 1));
    return err;
}

} // namespace

void Sheet::setText(int row, int col, const QString &text, bool bold)
{
    Cell c;
    c.text = text;
    c.bold = bold;
    m_cells.insert({row, col}, c);
}

void Sheet::setNumber(int row, int col, double value, const QString &numberFormat, bool bold)
{
    Cell c;
    c.isNumber = true;
    c.number = value;
    c.numberFormat = numberFormat;
    c.bold = bold;
    m_cells.insert({row, col}, c);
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
    setText(row, col, text, bold);
    m_cells[{row, col}].runsAcross = true;
}

const Sheet::Cell *Sheet::cell(int row, int col) const
{
    const auto it = m_cells.constFind({row, col});
    return it == m_cells.constEnd() ? nullptr : &it.value();
}

int Sheet::lastColumn() const
{
    int last = 0;
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
        last = std::max(last, it.key().second);
    return last;
}

int Sheet::lastRow() const
{
    return m_cells.isEmpty() ? 0 : m_cells.lastKey().first;
}

double Sheet::fittedWidth(int col) const
{
    int longest = 0;
    bool anyBold = m_allBold;
    bool any = false;
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        if (it.key().second != col || it.value().runsAcross)
            continue;
        any = true;
        longest = std::max(longest, shownLength(it.value()));
        anyBold = anyBold || it.value().bold;
    }
    if (!any)
        return kDefaultWidth;
    // Bold letters are a little wider; one character of room keeps the text off the border.
    const double w = longest * (anyBold ? 1.1 : 1.0) + 1.0;
    return std::clamp(w, kDefaultWidth, kMaxWidth);
}

int Sheet::printedColumns() const
{
    const int last = lastColumn();
    int printed = last;
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        if (!it.value().runsAcross)
            continue;
        const bool bold = m_allBold || it.value().bold;
        double needed = shownLength(it.value()) * (bold ? 1.1 : 1.0);
        int col = it.key().second;
        for (; needed > 0; ++col)
            needed -= col <= last ? fittedWidth(col) : kDefaultWidth;
        printed = std::max(printed, col - 1);
    }
    return printed;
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

QString write(const Sheet &sheet, const QString &what)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        throw ExportError(QStringLiteral("The folder \"%1\" for the spreadsheet could not be made.").arg(QDir::toNativeSeparators(dir)));
    const QString file = newFileName(dir, what);
    // Written under a hidden name first and renamed when whole.
    const QString part = QFileInfo(file).dir().filePath(QStringLiteral(".") + QFileInfo(file).completeBaseName() + QStringLiteral(".part"));
    QFile::remove(part);

    const QByteArray partName = utf8(QDir::toNativeSeparators(part));
    const QByteArray tmpDir = utf8(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = 0;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *wb = workbook_new_opt(partName.constData(), &options);
    if (!wb)
        throw ExportError(QStringLiteral("The spreadsheet \"%1\" could not be started.").arg(QDir::toNativeSeparators(file)));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    int firstPrinted = 1;
    lxw_error err = setUpPages(ws, sheet, &firstPrinted);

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

    const int lastCol = sheet.lastColumn();
    for (int c = 1; c <= lastCol && err == LXW_NO_ERROR; ++c) {
        const double w = sheet.fittedWidth(c);
        err = worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), w, sheet.allBold() ? formatFor(true, QString()) : nullptr);
    }
    if (sheet.allBold() && err == LXW_NO_ERROR && lastCol < 16383)
        err = worksheet_set_column(ws, lxw_col_t(lastCol), 16383, kDefaultWidth, formatFor(true, QString()));
    for (auto it = sheet.cells().constBegin(); it != sheet.cells().constEnd() && err == LXW_NO_ERROR; ++it) {
        const auto [row, col] = it.key();
        const Sheet::Cell &c = it.value();
        if (row < 1 || col < 1) {
            err = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        lxw_format *f = formatFor(c.bold, c.isNumber ? c.numberFormat : QString());
        if (c.isNumber)
            err = worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), c.number, f);
        else if (c.text.isEmpty())
            err = worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), f);
        else
            err = worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), utf8(c.text).constData(), f);
    }
    if (err == LXW_NO_ERROR && sheet.lastRow() >= firstPrinted)
        err = worksheet_print_area(ws, lxw_row_t(firstPrinted - 1), 0, lxw_row_t(sheet.lastRow() - 1),
                                   lxw_col_t(sheet.printedColumns() - 1));
    const lxw_error closed = workbook_close(wb);   // frees the workbook whatever happened
    if (err == LXW_NO_ERROR)
        err = closed;
    if (err != LXW_NO_ERROR) {
        QFile::remove(part);
        throw ExportError(QStringLiteral("The spreadsheet \"%1\" could not be written: %2")
                              .arg(QDir::toNativeSeparators(file), QString::fromUtf8(lxw_strerror(err))));
    }
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        throw ExportError(QStringLiteral("The spreadsheet \"%1\" could not be written.").arg(QDir::toNativeSeparators(file)));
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
