// The painting of a page model on a painter, a printer or a PDF file.
#include "PageModel.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPen>
#include <QRawFont>
#include "PrivateFolder.h"
#include <QDir>
#include <QSaveFile>
#include <cerrno>
#include <cmath>

namespace Reports {

namespace {

// The writing system of a letter of the Indian scripts, Latin for any other.
QFontDatabase::WritingSystem indianScript(char32_t c)
{
    static constexpr QFontDatabase::WritingSystem kBlocks[] = {
        QFontDatabase::Devanagari, QFontDatabase::Bengali, QFontDatabase::Gurmukhi, QFontDatabase::Gujarati, QFontDatabase::Oriya,
        QFontDatabase::Tamil,      QFontDatabase::Telugu,  QFontDatabase::Kannada,  QFontDatabase::Malayalam, QFontDatabase::Sinhala};
    return c >= 0x0900 && c < 0x0E00 ? kBlocks[(c - 0x0900) / 0x80] : QFontDatabase::Latin;
}

bool hasIndianLetters(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0900 && c.unicode() < 0x0E00)
            return true;
    return false;
}

// A text in one of the Indian scripts, drawn on a PDF. The PDF writer names the letters of a text by its
// glyphs, one letter per glyph, so the joined forms of these scripts (conjuncts, vowel signs set before their
// consonant) lose letters and order, and the text could not be searched or copied. The text is drawn as
// outlines instead, the very picture that drawText gives, and over it, invisible, each letter in its own
// glyph in the order written, spread along the same stretch of the line: the text the PDF carries.
void drawWithTextLayer(QPainter &painter, const QFont &font, const QPointF &at, const QString &text)
{
    QPainterPath outline;
    outline.addText(at, font, text);
    painter.fillPath(outline, painter.pen().color());

    const QList<uint> letters = text.toUcs4();
    QHash<int, QRawFont> fonts;
    auto rawFont = [&](char32_t c) -> const QRawFont & {
        const QFontDatabase::WritingSystem ws = indianScript(c);
        auto it = fonts.find(int(ws));
        if (it == fonts.end())
            it = fonts.insert(int(ws), ws == QFontDatabase::Latin ? QRawFont::fromFont(font) : QRawFont::fromFont(font, ws));
        return *it;
    };
    QVector<quint32> glyphs;
    QVector<double> advances;
    double sum = 0;
    for (uint c : letters) {
        const QRawFont &rf = rawFont(c);
        const quint32 g = rf.glyphIndexesForString(QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1)).value(0);
        const double a = rf.advancesForGlyphIndexes(QVector<quint32>{g}).value(0).x();
        glyphs << g;
        advances << a;
        sum += a;
    }
    if (sum <= 0)
        return;
    const double k = QFontMetricsF(font).horizontalAdvance(text) / sum;
    const QPen pen = painter.pen();
    painter.setPen(QPen(QColor(0, 0, 0, 0)));
    double x = at.x();
    for (qsizetype i = 0; i < letters.size();) {
        const QRawFont &rf = rawFont(letters[i]);
        QGlyphRun run;
        run.setRawFont(rf);
        QVector<quint32> ids;
        QVector<QPointF> pos;
        for (; i < letters.size() && rawFont(letters[i]) == rf; ++i) {
            ids << glyphs[i];
            pos << QPointF(x, at.y());
            x += advances[i] * k;
        }
        run.setGlyphIndexes(ids);
        run.setPositions(pos);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    painter.setPen(pen);
}

} // namespace

QVector<QFont> pageFonts(const PageModel &model, double dpi)
{
    const double f = dpi / 72.0;
    QVector<QFont> fonts;
    for (const PageFont &pf : model.fonts) {
        QFont q(pf.family);
        q.setPixelSize(std::max(1, int(std::lround(pf.size * f))));
        q.setBold(pf.bold);
        q.setItalic(pf.italic);
        fonts << q;
    }
    return fonts;
}

QPen linePen(double dpi)
{
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, 0.5 * dpi / 72.0));
    return pen;
}

void paintPage(QPainter &painter, const PageModel &model, int index, double dpi)
{
    if (index < 0 || index >= model.pageCount())
        return;
    const Page page = model.page(index);
    const double f = dpi / 72.0;
    const QVector<QFont> fonts = pageFonts(model, dpi);
    painter.setPen(linePen(dpi));
    const bool pdf = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    int current = -1;
    for (const PageItem &it : page.items) {
        if (it.kind == PageItem::Line) {
            painter.drawLine(QPointF(it.pos.x() * f, it.pos.y() * f), QPointF(it.end.x() * f, it.end.y() * f));
            continue;
        }
        if (it.font != current && it.font >= 0 && it.font < fonts.size()) {
            painter.setFont(fonts[it.font]);
            current = it.font;
        }
        if (pdf && hasIndianLetters(it.text))
            drawWithTextLayer(painter, painter.font(), QPointF(it.pos.x() * f, it.pos.y() * f), it.text);
        else
            painter.drawText(QPointF(it.pos.x() * f, it.pos.y() * f), it.text);
    }
}

namespace {
// A model whose layout failed is not the report: nothing of it is painted.
void refuseAFailedLayout(const PageModel &model)
{
    if (!model.failure.isEmpty())
        throw std::runtime_error(QStringLiteral("The report's pages could not be laid out: %1").arg(model.failure).toStdString());
}
} // namespace

void renderPageModel(const PageModel &model, QPagedPaintDevice &device, const Progress &progress)
{
    refuseAFailedLayout(model);
    const QPageSize size(QSizeF(model.landscape ? model.height : model.width, model.landscape ? model.width : model.height),
                         QPageSize::Point);
    device.setPageLayout(QPageLayout(size, model.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The report cannot be printed: the printer or file could not be opened.");
    const double dpi = device.logicalDpiX();
    // The device's paintable area starts at its own margins; the page model counts from the paper's edge.
    const QRectF paint = device.pageLayout().paintRectPixels(int(dpi));
    painter.translate(-paint.left(), -paint.top());
    const int pages = model.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !device.newPage()) {
            painter.end();
            throw std::runtime_error("The report cannot be printed: a new page could not be started.");
        }
        paintPage(painter, model, p, dpi);
        if (progress && !progress(p + 1, pages)) {
            painter.end();
            throw Stopped();
        }
    }
    if (pages == 0)
        painter.drawText(QPointF(0, 0), QString());
    painter.end();
}

namespace {
// A file written beside its name and renamed when complete, which keeps the system's error of its first write
// that failed (the device says no more than that a write failed).
class SaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    int firstError() const { return m_error; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        errno = 0;
        const qint64 written = QSaveFile::writeData(data, len);
        if (written < len && m_error == 0)
            m_error = errno;
        return written;
    }

private:
    int m_error = 0;
};
} // namespace

void renderPageModelToPdf(const PageModel &model, const QString &pdfFile, const QString &title, const Progress &progress)
{
    refuseAFailedLayout(model);   // before a file is made
    SaveFile file(pdfFile);
    // Why it was not written: no room (a full disk, a file-size limit) in words of ours, anything else as the
    // system says it.
    const auto notWritten = [&file, &pdfFile](int error) {
        const QString why = outOfRoom(error) ? QStringLiteral("there is no room left for it in its folder") : file.errorString();
        return NotWritten(QStringLiteral("The PDF file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(pdfFile), why).toStdString());
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw notWritten(errno);
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Orchardine"));
        if (!title.isEmpty())
            writer.setTitle(title);
        writer.setResolution(600);
        try {
            renderPageModel(model, writer, progress);
        } catch (...) {
            file.cancelWriting();
            throw;
        }
    }
    errno = 0;
    if (!file.commit())
        throw notWritten(file.firstError() ? file.firstError() : errno);
}

} // namespace Reports
