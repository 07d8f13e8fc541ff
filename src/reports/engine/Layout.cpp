/*
 * Turns the text of a report layout into a Layout, and reads and applies the number formats that
 * layouts name. The text is taken line by line: each statement either fills in the page settings
 * and columns or opens a band, and the lines that follow go to the open band until the next one is
 * opened. The order therefore matters: the header line first, then page settings, columns or a
 * cross table, then the bands. What needs the whole layout, such as whether the columns fit the
 * page, is checked after the last line. Errors are thrown as LayoutError, so a caller gets a
 * complete layout or none.
 */
#include "Layout.h"
#include "FeeArithmetic.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace Reports {

namespace {

// In bytes (1048576). loadLayout() reads one byte beyond this, so that run() can tell a file that
// is too large from one that just fits.
constexpr qsizetype kMaxFileSize = 1 << 20;
constexpr int kMaxColumns = 200;

struct PaperSize {
    const char *name;
    double w, h;
};
// Width and height in millimetres, held upright; pageWidth() and pageHeight() swap them for
// landscape.
const PaperSize kPapers[] = {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};

// The match ignores case, and the result points into the static table, so it stays valid; an
// unknown name gives null, which callers must check.
const PaperSize *findPaper(const QString &name)
{
    for (const PaperSize &p : kPapers)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

bool isColumnName(const QString &s)
{
    // A print-table column: letters, then digits ("T16", "N3", "C13", "M1"), or a name such as "FromDate".
    if (s.isEmpty() || s.size() > 32 || !s[0].isLetter())
        return false;
    // isLetter() above also accepts letters beyond ASCII, so the loop starts again at the first
    // character to refuse them.
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            return false;
    return true;
}

// The match is exact and minds case: the list names both MM and mm forms, but "DD-MM-YYYY" is
// refused.
bool isDateFormat(const QString &f)
{
    static const QSet<QString> ok{"dd-MM-yyyy", "dd/MM/yyyy", "dd-MMM-yyyy", "dd.MM.yyyy", "yyyy-MM-dd", "dd-mm-yyyy", "dd-mmm-yyyy"};
    return ok.contains(f);
}

// Reads one layout and is then done with: m_layout, m_line and m_seen build up over the run and
// are not reset. m_band points into m_layout of the same object, so a Parser must not be copied or
// moved halfway through.
class Parser {
public:
    Parser(const QByteArray &text, QString fileName) : m_text(text), m_file(std::move(fileName)) {}
    Layout run();

private:
    // Never returns, so code after a failed check may rely on what was checked, and align() can
    // end in it without giving a value.
    [[noreturn]] void fail(const QString &what) const
    {
        if (m_line > 0)
            throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: line %2: %3").arg(m_file).arg(m_line).arg(what));
        throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: %2").arg(m_file, what));
    }
    QStringList words(const QString &s);
    double number(const QString &word, const QString &what, double lo, double hi);
    Align align(const QString &word);
    Template parseTemplate(const QString &s);
    void statement(const QString &line);
    void bandLine(const QString &keyword, const QString &line);

    QByteArray m_text;
    QString m_file;
    // The line being read, counted from 1; 0 while an error concerns the file as a whole, which
    // makes fail() leave the line number out.
    int m_line = 0;
    Layout m_layout;
    // The open band, or null before the first band statement.
    Band *m_band = nullptr;
    QString m_bandName;
    bool m_sawHeader = false;
    QSet<QString> m_seen;   // page statements and bands given once
};

// Splits at white space, except inside quotes, where a backslash takes the next character as it
// is. A quote counts only at the start of a word: in ab"c it is an ordinary character. For
// example, column a 30 left "Fee head" gives five words, the last one being Fee head without its
// quotes.
QStringList Parser::words(const QString &s)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && s[i].isSpace())
            ++i;
        // Trailing spaces bring i to the end; without this check s[i] below would read past it.
        if (i >= n)
            break;
        QString w;
        if (s[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash that is the last character has nothing to escape; it is taken as
                // itself, and the text then fails as unclosed.
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    w += s[i + 1];
                    i += 2;
                    continue;
                }
                if (s[i] == QLatin1Char('"')) {
                    closed = true;
                    ++i;
                    break;
                }
                w += s[i++];
            }
            if (!closed)
                fail(QStringLiteral("a quoted text has no closing quote"));
            out << w;
            // Mark quoted words so that an empty head stays a word.
            continue;
        }
        while (i < n && !s[i].isSpace())
            w += s[i++];
        out << w;
    }
    return out;
}

// Reads a number whose bounds lo and hi are themselves allowed.
double Parser::number(const QString &word, const QString &what, double lo, double hi)
{
    bool ok = false;
    const double v = word.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        fail(QStringLiteral("%1 \"%2\" is not a number").arg(what, word));
    if (v < lo || v > hi)
        fail(QStringLiteral("%1 %2 is out of range (%3 to %4)").arg(what, word).arg(lo).arg(hi));
    return v;
}

Align Parser::align(const QString &word)
{
    if (word == QLatin1String("left"))
        return Align::Left;
    if (word == QLatin1String("center") || word == QLatin1String("centre"))
        return Align::Center;
    if (word == QLatin1String("right"))
        return Align::Right;
    fail(QStringLiteral("\"%1\" is no alignment (left, center or right)").arg(word));
}

// Cuts a text into literal and field segments, each marked with the optional part it stands in.
// "No. {T16}[ of {N3|0.00}]" gives the literal "No. " and the field T16 in group -1, then " of "
// and the field N3, with its format, in group 0.
Template Parser::parseTemplate(const QString &s)
{
    Template t;
    QString literal;
    // The number of the open optional part, or -1 outside one. Parts cannot nest, so one number is
    // enough.
    int group = -1;
    // Closes the literal gathered so far. It must run before group changes or a field is added, or
    // the text would land in the wrong part or after the field.
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Segment seg;
            seg.literal = literal;
            seg.group = group;
            t.segments.push_back(seg);
            literal.clear();
        }
    };
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= n)
                fail(QStringLiteral("the text ends with a lone \\"));
            // The escaped character skips the tests below, which is how a text can show a bracket,
            // a brace or a backslash of its own.
            literal += s[++i];
        } else if (c == QLatin1Char('[')) {
            if (group >= 0)
                fail(QStringLiteral("an optional part [...] inside another"));
            flush();
            // The first part gets number 0, and t.groups ends as the count of parts.
            group = t.groups++;
        } else if (c == QLatin1Char(']')) {
            if (group < 0)
                fail(QStringLiteral("a ] without its ["));
            flush();
            group = -1;
        } else if (c == QLatin1Char('}')) {
            // The field branch below steps over its own closing brace, so one met here has no
            // opening brace.
            fail(QStringLiteral("a } without its {"));
        } else if (c == QLatin1Char('{')) {
            // The next closing brace ends the field, whatever stands before it: a backslash has no
            // effect inside the braces.
            const qsizetype close = s.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                fail(QStringLiteral("a field { has no closing }"));
            flush();
            QString body = s.mid(i + 1, close - i - 1).trimmed();
            // The loop's own ++i then goes on just after the brace.
            i = close;
            Segment seg;
            seg.isField = true;
            seg.group = group;
            const qsizetype bar = body.indexOf(QLatin1Char('|'));
            if (bar >= 0) {
                seg.field.format = body.mid(bar + 1).trimmed();
                body = body.left(bar).trimmed();
                // An empty format, as in {N2|}, is neither kind and fails here too.
                if (!isNumberFormat(seg.field.format) && !isDateFormat(seg.field.format))
                    fail(QStringLiteral("\"%1\" is no number or date format").arg(seg.field.format));
            }
            // These words are tried before column names and in any case of letters, so a column
            // called PAGE, PAGES or TODAY cannot be printed through a field.
            const QString lower = body.toLower();
            if (lower == QLatin1String("page"))
                seg.field.kind = Field::Page;
            else if (lower == QLatin1String("pages"))
                seg.field.kind = Field::Pages;
            else if (lower == QLatin1String("today"))
                seg.field.kind = Field::Today;
            else if (lower == QLatin1String("count()"))
                seg.field.kind = Field::Count;
            else if (lower.startsWith(QLatin1String("sum(")) && lower.endsWith(QLatin1Char(')'))) {
                seg.field.kind = Field::Sum;
                // Drops the four characters of "sum(" and the closing bracket: "sum(N2)" has 7
                // characters, so mid(4, 2) leaves N2. An empty "sum()" leaves nothing and fails
                // the name check.
                seg.field.column = body.mid(4, body.size() - 5).trimmed().toUpper();
                if (!isColumnName(seg.field.column))
                    fail(QStringLiteral("\"%1\" is no column name").arg(body.mid(4, body.size() - 5)));
            } else {
                seg.field.kind = Field::Column;
                // Upper case makes {t16} and {T16} the same column, which usedColumns() needs to
                // list it once.
                seg.field.column = body.toUpper();
                if (!isColumnName(seg.field.column))
                    fail(QStringLiteral("\"{%1}\" is no field (a column such as T16, sum(N2), count(), page, pages or today)").arg(body));
            }
            t.segments.push_back(seg);
        } else {
            literal += c;
        }
    }
    if (group >= 0)
        fail(QStringLiteral("an optional part [ has no closing ]"));
    flush();
    return t;
}

// Adds one line to the open band. Only emphasis may come here with m_band null, since it can also
// stand before the bands; the other keywords are passed on by statement() only while a band is
// open.
void Parser::bandLine(const QString &keyword, const QString &line)
{
    BandLine bl;
    bl.lineNumber = m_line;
    if (keyword == QLatin1String("rule")) {
        if (words(line).size() != 1)
            fail(QStringLiteral("rule takes nothing more"));
        bl.kind = BandLine::Rule;
        m_band->lines.push_back(bl);
        return;
    }
    if (keyword == QLatin1String("space")) {
        const QStringList w = words(line);
        if (w.size() != 2)
            fail(QStringLiteral("space takes one height in millimetres"));
        bl.kind = BandLine::Space;
        bl.space = number(w[1], QStringLiteral("the space"), 0, 100);
        m_band->lines.push_back(bl);
        return;
    }
    if (keyword == QLatin1String("emphasis")) {
        if (m_band && m_band != &m_layout.detail)
            fail(QStringLiteral("emphasis belongs to the detail band"));
        const QStringList w = words(line);
        if (w.size() != 3 || !isColumnName(w[1]))
            fail(QStringLiteral("emphasis takes a column and a quoted text"));
        // Kept on the layout rather than in the band's lines, so it adds no line to the detail
        // band.
        m_layout.emphasisColumn = w[1].toUpper();
        m_layout.emphasisText = w[2];
        return;
    }
    // text / also / cell: options, a colon, the template.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // The first colon ends the options, so the template may hold further colons but an option
    // cannot.
    if (colon < 0)
        fail(QStringLiteral("%1 needs a colon before its text").arg(keyword));
    // Only the options are split into words here. The template is taken from the raw line, so that
    // its spaces, quotes and backslashes reach parseTemplate() as written.
    const QStringList w = words(line.left(colon));
    QString tpl = line.mid(colon + 1);
    // One space after the colon is only a separator; further ones belong to the text and indent
    // it.
    if (tpl.startsWith(QLatin1Char(' ')))
        tpl.remove(0, 1);
    int i = 1;
    if (keyword == QLatin1String("cell")) {
        if (m_band == &m_layout.pageHeader || m_band == &m_layout.pageFooter || m_band == &m_layout.reportHeader)
            fail(QStringLiteral("cell belongs to the detail, group and totals bands"));
        if (w.size() < 2)
            fail(QStringLiteral("cell needs a column"));
        bl.kind = BandLine::Cell;
        const qsizetype dots = w[1].indexOf(QLatin1String(".."));
        // "a..c" spans the columns from a to c; a single id is both first and last, so column and
        // columnEnd come out equal.
        const QString first = dots < 0 ? w[1] : w[1].left(dots), last = dots < 0 ? w[1] : w[1].mid(dots + 2);
        for (int c = 0; c < m_layout.columns.size(); ++c) {
            if (m_layout.columns[c].id == first)
                bl.column = c;
            if (m_layout.columns[c].id == last)
                bl.columnEnd = c;
        }
        if (bl.column < 0)
            fail(QStringLiteral("no column \"%1\" is defined").arg(first));
        if (bl.columnEnd < 0)
            fail(QStringLiteral("no column \"%1\" is defined").arg(last));
        // Columns run in the order they were defined, so a span written from a later to an earlier
        // one is refused.
        if (bl.columnEnd < bl.column)
            fail(QStringLiteral("the columns %1 run backwards").arg(w[1]));
        // A span takes the alignment of its first column unless an option below sets another,
        // which alignSet then records.
        bl.align = m_layout.columns[bl.column].align;
        i = 2;
    } else {
        bl.kind = keyword == QLatin1String("also") ? BandLine::Also : BandLine::Text;
        if (w.size() < 2)
            fail(QStringLiteral("%1 needs an alignment").arg(keyword));
        bl.align = align(w[1]);
        i = 2;
        // An also line belongs to the text line before it; several may follow one another, but a
        // rule, space or cell breaks the run.
        if (bl.kind == BandLine::Also) {
            if (m_band->lines.isEmpty() || (m_band->lines.last().kind != BandLine::Text && m_band->lines.last().kind != BandLine::Also))
                fail(QStringLiteral("also must follow a text line"));
        }
    }
    // Options come in any order, and a repeated one overrides the earlier. A bare number is a font
    // size for text and also lines, as in "text center 14 bold: Title"; cells take wrap and an
    // alignment instead.
    for (; i < w.size(); ++i) {
        const QString &o = w[i];
        if (o == QLatin1String("bold"))
            bl.style.bold = true;
        else if (o == QLatin1String("italic"))
            bl.style.italic = true;
        else if (o == QLatin1String("wrap") && bl.kind == BandLine::Cell)
            bl.wrap = true;
        else if (bl.kind == BandLine::Cell && (o == QLatin1String("left") || o == QLatin1String("center") || o == QLatin1String("right"))) {
            bl.align = align(o);
            bl.alignSet = true;
        }
        else if (bl.kind != BandLine::Cell && !o.isEmpty() && (o[0].isDigit() || o[0] == QLatin1Char('.')))
            bl.style.size = number(o, QStringLiteral("the font size"), 4, 72);
        else
            fail(QStringLiteral("unknown option \"%1\"").arg(o));
    }
    bl.text = parseTemplate(tpl);
    m_band->lines.push_back(bl);
}

// Handles one line that is neither blank nor a comment, which run() ensures; that is why w[0]
// exists.
void Parser::statement(const QString &line)
{
    const QStringList w = words(line);
    const QString &key = w[0];
    // Nothing is accepted before the header line, though blank lines and comments may precede it.
    if (!m_sawHeader) {
        if (key != QLatin1String("orchardine-layout"))
            fail(QStringLiteral("the first line must be \"orchardine-layout 1\""));
        if (w.size() != 2 || w[1] != QLatin1String("1"))
            fail(QStringLiteral("only version 1 of the layout format is known"));
        m_sawHeader = true;
        return;
    }
    // While a band is open, its own lines go to bandLine(), and of the other statements only a new
    // band gets through.
    if (m_band) {
        if (key == QLatin1String("text") || key == QLatin1String("also") || key == QLatin1String("cell") ||
            key == QLatin1String("rule") || key == QLatin1String("space") || key == QLatin1String("emphasis")) {
            if (m_band == &m_layout.columnHeads)
                fail(QStringLiteral("the columnheads band takes no lines"));
            bandLine(key, line);
            return;
        }
        if (key != QLatin1String("band"))
            fail(QStringLiteral("\"%1\" is not a line of a band").arg(key));
    }
    // Called for what may stand only once. Bands are recorded as "band " and their kind, so each
    // kind counts by itself; column is not recorded, since it repeats.
    auto once = [&](const QString &what) {
        if (m_seen.contains(what))
            fail(QStringLiteral("%1 is given twice").arg(what));
        m_seen.insert(what);
    };
    if (key == QLatin1String("emphasis")) {
        if (!m_layout.emphasisColumn.isEmpty())
            fail(QStringLiteral("emphasis is given twice"));
        bandLine(key, line);
    } else if (key == QLatin1String("paper")) {
        if (m_band)
            fail(QStringLiteral("paper comes before the bands"));
        once(key);
        if (w.size() < 2 || w.size() > 3)
            fail(QStringLiteral("paper takes a size and an orientation"));
        const PaperSize *p = findPaper(w[1]);
        if (!p)
            fail(QStringLiteral("unknown paper \"%1\" (A3, A4, A5, Letter or Legal)").arg(w[1]));
        // Stores the table's spelling, so "a4" in the file becomes "A4".
        m_layout.paper = QString::fromLatin1(p->name);
        if (w.size() == 3) {
            if (w[2] == QLatin1String("landscape"))
                m_layout.landscape = true;
            else if (w[2] != QLatin1String("portrait"))
                fail(QStringLiteral("\"%1\" is no orientation (portrait or landscape)").arg(w[2]));
        }
    } else if (key == QLatin1String("margins")) {
        if (m_band)
            fail(QStringLiteral("margins come before the bands"));
        once(key);
        if (w.size() != 5)
            fail(QStringLiteral("margins take four numbers: left top right bottom"));
        m_layout.marginLeft = number(w[1], QStringLiteral("the left margin"), 0, 100);
        m_layout.marginTop = number(w[2], QStringLiteral("the top margin"), 0, 100);
        m_layout.marginRight = number(w[3], QStringLiteral("the right margin"), 0, 100);
        m_layout.marginBottom = number(w[4], QStringLiteral("the bottom margin"), 0, 100);
    } else if (key == QLatin1String("font")) {
        if (m_band)
            fail(QStringLiteral("font comes before the bands"));
        once(key);
        // words() keeps a quoted empty text as a word, so an empty family has to be refused apart
        // from the count.
        if (w.size() != 3 || w[1].isEmpty())
            fail(QStringLiteral("font takes a quoted family and a size"));
        m_layout.fontFamily = w[1];
        m_layout.fontSize = number(w[2], QStringLiteral("the font size"), 4, 72);
    } else if (key == QLatin1String("column")) {
        if (m_band)
            fail(QStringLiteral("columns come before the bands"));
        // Columns and a cross table exclude each other; the crosstab branch makes the same check
        // for the opposite order.
        if (m_layout.crossTab.present)
            fail(QStringLiteral("a cross table makes its own columns"));
        if (w.size() != 5)
            fail(QStringLiteral("column takes an id, a width, an alignment and a quoted head"));
        if (m_layout.columns.size() >= kMaxColumns)
            fail(QStringLiteral("more than %1 columns").arg(kMaxColumns));
        ColumnDef c;
        c.id = w[1];
        // Cell lines find their column by id, so ids must be unique; they are compared with case.
        for (const ColumnDef &o : m_layout.columns)
            if (o.id == c.id)
                fail(QStringLiteral("column \"%1\" is defined twice").arg(c.id));
        c.width = number(w[2], QStringLiteral("the column width"), 1, 1000);
        c.align = align(w[3]);
        c.head = w[4];
        m_layout.columns.push_back(c);
    } else if (key == QLatin1String("crosstab")) {
        if (m_band)
            fail(QStringLiteral("crosstab comes before the bands"));
        once(key);
        if (!m_layout.columns.isEmpty())
            fail(QStringLiteral("a cross table makes its own columns"));
        // The keyword and nine values, or ten with the totals label.
        if (w.size() != 10 && w.size() != 11)
            fail(QStringLiteral("crosstab takes row key, row label, column key, column label, value, format, label width, "
                                "cell width, a quoted label head and, for a totals row, its quoted label"));
        CrossTab &x = m_layout.crossTab;
        for (int k = 1; k <= 5; ++k)
            if (!isColumnName(w[k]))
                fail(QStringLiteral("\"%1\" is no column name").arg(w[k]));
        x.rowKey = w[1].toUpper();
        x.rowLabel = w[2].toUpper();
        x.colKey = w[3].toUpper();
        x.colLabel = w[4].toUpper();
        x.value = w[5].toUpper();
        x.format = w[6];
        if (!isNumberFormat(x.format))
            fail(QStringLiteral("\"%1\" is no number format").arg(x.format));
        x.labelWidth = number(w[7], QStringLiteral("the label width"), 1, 1000);
        x.cellWidth = number(w[8], QStringLiteral("the cell width"), 1, 1000);
        x.labelHead = w[9];
        // Gives an empty text when the label is left out, and prepareCrossTab() then adds no
        // totals row.
        x.totalsLabel = w.value(10);
        x.present = true;
    } else if (key == QLatin1String("band")) {
        if (w.size() < 2)
            fail(QStringLiteral("band needs a kind"));
        const QString &kind = w[1];
        const bool grouped = kind == QLatin1String("groupheader") || kind == QLatin1String("groupfooter");
        // A group band needs exactly one column and the others none: "band detail T5" has three
        // words without being grouped, so the two sides differ and it fails.
        if (grouped != (w.size() == 3) || w.size() > 3)
            fail(grouped ? QStringLiteral("%1 takes one column").arg(kind) : QStringLiteral("band %1 takes nothing more").arg(kind));
        once(QStringLiteral("band ") + kind);
        struct {
            const char *name;
            Band *band;
        } kinds[] = {{"pageheader", &m_layout.pageHeader}, {"reportheader", &m_layout.reportHeader},
                     {"columnheads", &m_layout.columnHeads}, {"groupheader", &m_layout.groupHeader},
                     {"detail", &m_layout.detail},          {"groupfooter", &m_layout.groupFooter},
                     {"totals", &m_layout.totals},          {"pagefooter", &m_layout.pageFooter}};
        // Cleared first, so that an unknown kind is noticed instead of leaving the previous band
        // open.
        m_band = nullptr;
        for (auto &k : kinds)
            if (kind == QLatin1String(k.name))
                m_band = k.band;
        if (!m_band)
            fail(QStringLiteral("unknown band \"%1\"").arg(kind));
        // The crosstab statement comes before any band, so it is already known here.
        // setCrossTabChunk() builds the detail band anew for each chunk of columns.
        if (m_layout.crossTab.present && (m_band == &m_layout.detail || grouped))
            fail(QStringLiteral("a cross table makes its own detail band"));
        if (grouped) {
            if (!isColumnName(w[2]))
                fail(QStringLiteral("\"%1\" is no column name").arg(w[2]));
            const QString col = w[2].toUpper();
            // Header and footer may come in either order; the second must name the column the
            // first one set.
            if (!m_layout.groupColumn.isEmpty() && m_layout.groupColumn != col)
                fail(QStringLiteral("the group header and footer name different columns"));
            m_layout.groupColumn = col;
        }
        // A band counts as present even when no lines follow.
        m_band->present = true;
        m_bandName = kind;
    } else {
        fail(QStringLiteral("unknown statement \"%1\"").arg(key));
    }
}

// Checks the raw bytes, feeds the lines to statement(), then checks the layout as a whole.
Layout Parser::run()
{
    m_layout.fileName = m_file;
    if (m_text.size() > kMaxFileSize)
        fail(QStringLiteral("the file is larger than 1 MB"));
    // Catches binary files, and also UTF-16 text, whose plain letters carry zero bytes.
    if (m_text.contains('\0'))
        fail(QStringLiteral("the file is not text"));
    const QString all = QString::fromUtf8(m_text);
    const QStringList lines = all.split(QLatin1Char('\n'));
    // Empty lines stay in the list, so m_line agrees with the line number an editor shows.
    for (int i = 0; i < lines.size(); ++i) {
        m_line = i + 1;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // A # opens a comment only at the start of a line; after a statement it is part of it.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        statement(trimmed);
    }
    // The errors from here on concern the file as a whole, not its last line.
    m_line = 0;
    if (!m_sawHeader)
        fail(QStringLiteral("the file is empty (the first line must be \"orchardine-layout 1\")"));
    Layout &l = m_layout;
    if (!l.detail.present && !l.crossTab.present)
        fail(QStringLiteral("there is no detail band"));
    if (l.groupHeader.present != l.groupFooter.present && l.groupColumn.isEmpty())
        fail(QStringLiteral("a group band names no column"));
    const double printable = l.printableWidth();
    if (printable < 20)
        fail(QStringLiteral("the margins leave no room on the page"));
    if (l.pageHeight() - l.marginTop - l.marginBottom < 40)
        fail(QStringLiteral("the margins leave no room on the page"));
    double total = 0;
    for (const ColumnDef &c : l.columns)
        total += c.width;
    // The 0.01 mm allows for rounding when fractional widths are added up. With a cross table
    // there are no columns, and total stays 0.
    if (total > printable + 0.01)
        fail(QStringLiteral("the columns are %1 mm wide; the page takes %2 mm between its margins").arg(total, 0, 'f', 1).arg(printable, 0, 'f', 1));
    // Each chunk repeats the label, so the label and one cell are the least a page must hold.
    // prepareCrossTab() uses the same 0.01 mm: with 190 mm printable, a label of 50 and cells of
    // 20, 140.01 / 20 gives 7 cells a chunk.
    if (l.crossTab.present && l.crossTab.labelWidth + l.crossTab.cellWidth > printable + 0.01)
        fail(QStringLiteral("the cross table's label and one cell do not fit the page"));
    return m_layout;
}

} // namespace

double Layout::pageWidth() const
{
    const PaperSize *p = findPaper(paper);
    // A paper name not in the table counts as A4; pageHeight() does the same, so the two agree.
    const double w = p ? p->w : 210, h = p ? p->h : 297;
    return landscape ? h : w;
}

double Layout::pageHeight() const
{
    const PaperSize *p = findPaper(paper);
    const double w = p ? p->w : 210, h = p ? p->h : 297;
    return landscape ? w : h;
}

// The source columns the layout reads, each once, in the order first met. The columnheads band is
// left out because it takes no lines, and page numbers, dates and counts name no column.
QStringList Layout::usedColumns() const
{
    QStringList out;
    auto add = [&](const QString &c) {
        // The group and emphasis columns are empty when the layout has none.
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    };
    for (const Band *b : {&pageHeader, &reportHeader, &groupHeader, &detail, &groupFooter, &totals, &pageFooter})
        for (const BandLine &l : b->lines)
            for (const Segment &s : l.text.segments)
                if (s.isField && (s.field.kind == Field::Column || s.field.kind == Field::Sum))
                    add(s.field.column);
    add(groupColumn);
    add(emphasisColumn);
    if (crossTab.present)
        for (const QString &c : {crossTab.rowKey, crossTab.rowLabel, crossTab.colKey, crossTab.colLabel, crossTab.value})
            add(c);
    return out;
}

// The file name serves the error messages and Layout::fileName; nothing is opened here.
Layout parseLayout(const QByteArray &text, const QString &fileName) { return Parser(text, fileName).run(); }

Layout loadLayout(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: the file is missing.").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: the file cannot be read (%2).").arg(path, f.errorString()));
    // At most one byte over the limit, so a huge file is never read whole, yet run() still sees
    // that it is too large.
    const QByteArray data = f.read(kMaxFileSize + 1);
    // A failed read can return no data; without this check it would be reported as an empty
    // layout.
    if (f.error() != QFileDevice::NoError)
        throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: the file cannot be read (%2).").arg(path, f.errorString()));
    return parseLayout(data, path);
}

namespace {
// One section of a number format: "0", "0.00", "#,##0.00" (at most six decimals).
bool numberSection(QString f, NumberFormat *parsed)
{
    bool th = false;
    // In "#,##0.00" the four characters "#,##" ask for thousands and "0.00" is left, whose size 4
    // less "0." gives 2 decimals.
    if (f.startsWith(QLatin1String("#,##"))) {
        th = true;
        f = f.mid(4);
    }
    if (f.isEmpty() || f[0] != QLatin1Char('0'))
        return false;
    int d = 0;
    if (f.size() > 1) {
        // Refuses "00" and also "0.", a point without decimals.
        if (f[1] != QLatin1Char('.') || f.size() == 2)
            return false;
        for (qsizetype i = 2; i < f.size(); ++i)
            if (f[i] != QLatin1Char('0'))
                return false;
        d = int(f.size() - 2);
        if (d > 6)
            return false;
    }
    // Written only once the whole section is accepted; blankZero is left as the caller set it.
    parsed->decimals = d;
    parsed->thousands = th;
    return true;
}
} // namespace

// Tells whether the format is known and, if parsed is not null, fills it in. On failure parsed
// keeps its values, which is how the two decimals preset for a cross table survive as the default.
bool isNumberFormat(const QString &format, NumberFormat *parsed)
{
    NumberFormat f;
    const QStringList sections = format.split(QLatin1Char(';'));
    if (sections.size() == 3) {
        // positive;negative;zero: only the form that leaves zero blank.
        if (sections[1] != QLatin1Char('-') + sections[0] || !sections[2].isEmpty())
            return false;
        // For example "0.00;-0.00;": the split keeps the empty third section, so there are three,
        // while "0;-0;0" is refused.
        f.blankZero = true;
    } else if (sections.size() != 1) {
        return false;
    }
    if (!numberSection(sections[0], &f))
        return false;
    if (parsed)
        *parsed = f;
    return true;
}

QString formatNumber(double value, int decimals, bool thousands)
{
    // Infinity and NaN print as blank.
    if (!std::isfinite(value))
        return QString();
    // Halves away from zero on the decimal value shown, not on the binary fraction.
    const double scale = std::pow(10.0, decimals);
    // 1.005 * 100 comes out just under 100.5 in binary and would round down to 1.00; the small
    // push away from zero makes it 1.01.
    const double r = std::round(value * scale + (value >= 0 ? 1e-9 : -1e-9)) / scale;
    // The sign is left off until the thousands are grouped, so that groupThousands() sees no
    // minus.
    QString s = QString::number(std::fabs(r), 'f', decimals);
    if (thousands)
        s = Money::groupThousands(s);
    // -0.001 with two decimals rounds to negative zero, which is not below 0, so it prints as
    // "0.00" without a sign.
    if (r < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString formatNumber(double value, const NumberFormat &format)
{
    // The zero test below looks at this text, not at the value: 0.004 with two decimals shows as
    // "0.00" and is left blank as well.
    const QString s = formatNumber(value, format.decimals, format.thousands);
    // Shown as zero: no digit but 0 ("0.00"; the rounding never leaves "-0.00").
    if (format.blankZero && std::none_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); }))
        return QString();
    return s;
}

} // namespace Reports
