// The comma-separated export of the grid to the user's desktop, and the column order and widths
// kept in the per-user settings store under a name the host window chooses.
#include "ZereZive.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

using namespace ZereZiveDefs;

namespace {
// Serves both as the default message caption and as the application name of the settings store, so
// a changed display name also changes where saved column layouts are looked for.
QString applicationTitle()
{
    const QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

// A check-box cell text read as a Boolean: the words True and False in any case, or a number.
bool readBoolean(const QString &text, bool &ok)
{
    const QString t = text.trimmed();
    ok = true;
    if (t.isEmpty())
        return false; // an empty box is an unticked one
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // The C locale keeps the reading of numbers independent of the user's settings: "0" is false,
    // "-1" and "0.5" are true.
    const double v = QLocale::c().toDouble(t, &isNumber);
    if (isNumber)
        return v != 0;
    ok = false;
    return false;
}

// Carries a failure from ExportText or the file steps to ExportGrid, which shows both fields in
// one message. ExportGrid catches this type alone; other exceptions pass on to its caller.
struct ExportError {
    int number;
    QString description;
};

// Returned by pointer because a QSettings can be neither copied nor moved. The group stays open
// for the object's lifetime, so callers use keys relative to the grid's name, and pending changes
// are written when the object is destroyed.
std::unique_ptr<QSettings> gridSettings(const QString &section)
{
    auto s = std::make_unique<QSettings>(QCoreApplication::organizationName(), applicationTitle());
    s->beginGroup(section);
    return s;
}
} // namespace

// Returns a reference to one shared function object, so assigning to the result installs the hook
// for every grid. While it is empty, ShowMessage opens a real box.
ZereZive::MessageBoxFn &ZereZive::MessageBoxHook()
{
    static MessageBoxFn hook;
    return hook;
}

// The style is split into two hexadecimal digits: the upper one picks the icon, the lower one the
// buttons. For 36, 36 & 0xF0 is 32, a question icon, and 36 & 0x0F is 4, Yes and No. The result is
// 6 for Yes, 7 for any other way out of that box, and 1 for an OK box. A hook gets the resolved
// caption and its answer is returned as it is.
int ZereZive::ShowMessage(const QString &text, int style, const QString &title)
{
    const QString caption = title.isEmpty() ? applicationTitle() : title;
    if (MessageBoxHook())
        return MessageBoxHook()(text, style, caption);
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    switch (style & 0xF0) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    if ((style & 0x0F) == 4) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? 6 : 7;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return 1;
}

QString &ZereZive::DesktopOverride()
{
    static QString folder;
    return folder;
}

QString ZereZive::DesktopFolder()
{
    QString folder = DesktopOverride();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Without a desktop folder the file goes to the home folder rather than a drive's root.
    if (folder.isEmpty())
        folder = QDir::homePath();
    // An existing folder is no error here. If the folder cannot be created, ExportGrid finds out
    // when it opens the file.
    QDir().mkpath(folder);
    return folder;
}

bool ZereZive::OpenWithShell(const QString &FilePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(FilePath));
}

// A column that is not numeric shows its caption alone. Otherwise a sum of 10 over 4 rows with
// ShowAverage and the caption "Avg" gives "Avg 2.5". A column without a TotalsColumns entry uses
// the default settings.
QString ZereZive::TotalsText(int col, bool applyFormat) const
{
    const GridColumn &c = Columns[size_t(col)];
    const TotalsColumn t = col < int(TotalsColumns.size()) ? TotalsColumns[size_t(col)] : TotalsColumn();
    if (c.DataType != TypeNumber)
        return t.Caption;
    // Edits such as UpdateCell only mark the sums dirty, so this must come before ColumnSums is
    // read.
    EnsureSums();
    double v = col < int(ColumnSums.size()) ? ColumnSums[size_t(col)] : 0.0;
    // The average is the sum over the number of rows.
    if (t.ShowAverage && Rows() > 0)
        v /= Rows();
    // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 comes out as 0.3, not
    // 0.30000000000000004.
    QString text = QString::number(v, 'g', 15);
    if (applyFormat && !c.Format.isEmpty())
        text = FormatCellText(text, c.Format);
    if (!t.Caption.isEmpty())
        text = t.Caption + QLatin1Char(' ') + text;
    return text;
}

// Builds the whole text in memory: caption, headings, rows in display order, then totals. Each
// field is followed by a comma, the last one too, and nothing is quoted; commas in headings and
// cells become spaces instead. A row with "A,B" and 3 gives "A B,3,".
QString ZereZive::ExportText(bool vbVisibleColsOnly, bool vbVisibleRowsOnly, bool vbBooleanAsText) const
{
    const QString eol = QStringLiteral("\r\n");
    auto clean = [](QString s) { return s.replace(QLatin1Char(','), QLatin1Char(' ')); };
    auto shown = [&](int pos) {
        const int c = ColumnOrder[size_t(pos)];
        return !vbVisibleColsOnly || Columns[size_t(c)].Visible;
    };
    QString out;
    if (!CaptionValue.isEmpty())
        out += CaptionValue + eol;
    for (int pos = 0; pos < Cols(); ++pos)
        if (shown(pos))
            out += clean(Columns[size_t(ColumnOrder[size_t(pos)])].Heading) + QLatin1Char(',');
    out += eol;
    for (int p = 0; p <= LastRow; ++p) {
        const GridRow &row = RowAt(p);
        // A hidden row still leaves an empty line, so the lines after it keep their distance from
        // the heading line.
        if (vbVisibleRowsOnly && !row.Visible) {
            out += eol;
            continue;
        }
        for (int pos = 0; pos < Cols(); ++pos) {
            if (!shown(pos))
                continue;
            const int c = ColumnOrder[size_t(pos)];
            const QString text = clean(TextOf(row, row.Cells[size_t(c)]));
            // Check boxes become -1 or 0 only when the export is limited to visible columns and
            // Booleans are not wanted as text; otherwise the cell text goes out as stored.
            if (vbVisibleColsOnly && !vbBooleanAsText && Columns[size_t(c)].DataType == TypeCheckBox) {
                bool ok = false;
                const bool b = readBoolean(text, ok);
                if (!ok)
                    throw ExportError{13, QStringLiteral("Type mismatch")};
                out += (b ? QStringLiteral("-1") : QStringLiteral("0")) + QLatin1Char(',');
            } else {
                out += text + QLatin1Char(',');
            }
        }
        out += eol;
    }
    if (TotalsLineShowValue) {
        for (int pos = 0; pos < Cols(); ++pos)
            if (shown(pos))
                out += TotalsText(ColumnOrder[size_t(pos)], false) + QLatin1Char(',');
    }
    return out;
}

void ZereZive::ExportGrid(const QString &strGridName, bool vbVisibleColsOnly, bool vbVisibleRowsOnly,
                          bool vbBooleanAsText)
{
    if (LastRow == -1) {
        ShowMessage(QStringLiteral("No grid rows to export."), 64);
        return;
    }
    const QString name = strGridName + QStringLiteral(".csv");
    const QString path = QDir(DesktopFolder()).filePath(name);
    try {
        const QString text = ExportText(vbVisibleColsOnly, vbVisibleRowsOnly, vbBooleanAsText);
        // Written under a temporary name and put in place only when the whole file is written: an
        // earlier export of the same name stays as it was when this one fails.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw ExportError{75, QStringLiteral("Path/File access error: ") + file.errorString()};
        // The file uses the system's local 8-bit encoding. The write is compared with the byte
        // count, not the text length, because one character may take several bytes.
        const QByteArray bytes = text.toLocal8Bit();
        if (file.write(bytes) != bytes.size())
            throw ExportError{75, QStringLiteral("Path/File access error: ") + file.errorString()};
        if (!file.commit())
            throw ExportError{75, QStringLiteral("Path/File access error: ") + file.errorString()};
    } catch (const ExportError &e) {
        // The description goes in last, so a percent sign and digit inside it are not taken for a
        // placeholder.
        ShowMessage(QStringLiteral("Error# %1\r\n%2").arg(e.number).arg(e.description), 16,
                    QStringLiteral("ZereZive.Export"));
        return;
    }
    const int answer = ShowMessage(QStringLiteral("File ") + name + QStringLiteral(" was saved to your desktop.\r\n")
                                       + QStringLiteral("Do you want to open it?"),
                                   32 + 4);
    if (answer == 6 && !OpenWithShell(path))
        ShowMessage(QStringLiteral("Unable to open target file."), 64);
}

void ZereZive::ColOrderSave(const QString &UniqueGridName)
{
    if (Cols() == 0)
        throw ZereZiveError::subscript();
    auto settings = gridSettings(UniqueGridName);
    QSettings &s = *settings;
    // Count holds the last column index, not the number of columns: three columns store 2.
    // ColOrderLoad compares it in the same form and ignores an order saved for a different number
    // of columns.
    s.setValue(QStringLiteral("Count"), QString::number(Cols() - 1));
    for (int i = 0; i < Cols(); ++i)
        s.setValue(QString::number(i), QString::number(ColumnOrder[size_t(i)]));
}

void ZereZive::ColOrderLoad(const QString &UniqueGridName)
{
    if (Cols() == 0)
        throw ZereZiveError::subscript();
    auto settings = gridSettings(UniqueGridName);
    QSettings &s = *settings;
    const int n = RoundEven(rVal(s.value(QStringLiteral("Count"), QString()).toString()));
    if (n != Cols() - 1)
        return;
    std::vector<int> order(static_cast<size_t>(Cols()));
    for (int i = 0; i < Cols(); ++i)
        order[size_t(i)] = RoundEven(rVal(s.value(QString::number(i), QString::number(i)).toString()));
    // The store can be edited outside the program: an order is taken only when it names every
    // column exactly once.
    std::vector<char> seen(static_cast<size_t>(Cols()), 0);
    for (const int c : order) {
        if (c < 0 || c >= Cols() || seen[size_t(c)])
            return;
        seen[size_t(c)] = 1;
    }
    // ColumnOrder is touched only after the full check, so a stored 0, 2, 2 is turned down at its
    // second 2 and the present order stays whole.
    for (int i = 0; i < Cols(); ++i)
        ColumnOrder[size_t(i)] = order[size_t(i)];
    RefreshOrDefer();
    emit ColumnOrderChanged(0, 0);
}

// Resets only the grid in memory; the stored order is kept and can be loaded again. With a single
// column there is nothing to reorder.
void ZereZive::ColOrderRestore(const QString &)
{
    if (Cols() - 1 == 0)
        return;
    for (int i = 0; i < Cols(); ++i)
        ColumnOrder[size_t(i)] = i;
    // Must follow the reset, because RowColSet turns the column index into a display position,
    // which depends on the order.
    RowColSet(-1, LastChosenCol);
    RefreshOrDefer();
    emit ColumnOrderChanged(0, 0);
}

void ZereZive::ColWidthsSave(const QString &UniqueGridName)
{
    if (Cols() == 0)
        throw ZereZiveError::subscript();
    auto settings = gridSettings(UniqueGridName);
    QSettings &s = *settings;
    // Widths are keyed by column index, not display position, so they stay with their columns when
    // the order changes. The W keeps these keys apart from the plain numbers ColOrderSave writes,
    // as both may share one grid name.
    for (int i = 0; i < Cols(); ++i)
        s.setValue(QStringLiteral("W%1").arg(i), QString::number(ColWidth(i), 'g', 7));
}

void ZereZive::ColWidthsLoad(const QString &UniqueGridName)
{
    if (Cols() == 0)
        throw ZereZiveError::subscript();
    auto settings = gridSettings(UniqueGridName);
    QSettings &s = *settings;
    for (int i = 0; i < Cols(); ++i) {
        // The present width is the fallback, so a column without a stored width keeps the one it
        // has.
        const QString current = QString::number(ColWidth(i), 'g', 7);
        SetColWidth(i, float(rVal(s.value(QStringLiteral("W%1").arg(i), current).toString())));
    }
}
