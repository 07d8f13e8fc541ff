// Fuzzes the report layout parser and the page model built from what it accepts.
//
// Every input is parsed as a layout file. It is either refused with a LayoutError whose message names the file,
// or taken; a taken layout must keep its promises (columns within the page, cells on defined columns, column
// names that are plain names) and must lay out a few rows into pages whose texts all lie on the paper, without
// reading or writing out of bounds.
#include "Layout.h"
#include "PageModel.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {
QGuiApplication *g_app = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QGuiApplication(*argc, *argv);
    // The font database is loaded once, here, so that its own caches are not taken for leaks of a run.
    Reports::ReportData none;
    Reports::buildPageModel(Reports::parseLayout("orchardine-layout 1\nband detail\ntext left bold italic : x\n", QStringLiteral("w")), none);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    Reports::Layout layout;
    try {
        layout = Reports::parseLayout(text, QStringLiteral("fuzz.layout"));
    } catch (const Reports::LayoutError &e) {
        if (!e.message().contains(QLatin1String("\"fuzz.layout\"")))
            std::abort();
        return 0;
    }
    double width = 0;
    for (const Reports::ColumnDef &c : layout.columns)
        width += c.width;
    if (width > layout.printableWidth() + 0.02)
        std::abort();
    for (const Reports::Band *b : {&layout.pageHeader, &layout.reportHeader, &layout.groupHeader, &layout.detail, &layout.groupFooter,
                                   &layout.totals, &layout.pageFooter})
        for (const Reports::BandLine &l : b->lines)
            if (l.kind == Reports::BandLine::Cell && (l.column < 0 || l.column >= layout.columns.size() || l.columnEnd < l.column ||
                                                      l.columnEnd >= layout.columns.size()))
                std::abort();
    const QStringList used = layout.usedColumns();
    for (const QString &c : used)
        if (c.isEmpty() || !c[0].isLetter())
            std::abort();

    // A few rows over every column the layout reads: texts, numbers, a Null, a long text with line breaks.
    Reports::ReportData rows;
    rows.columns = used;
    for (int r = 0; r < 4; ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < used.size(); ++c) {
            switch ((r + c) % 4) {
            case 0: row << QVariant(QStringLiteral("Text %1").arg(r)); break;
            case 1: row << QVariant(1234.5 * (r + 1)); break;
            case 2: row << QVariant(); break;
            default: row << QVariant(QStringLiteral("\rA long line of words to wrap\rand another one ").repeated(3)); break;
            }
        }
        rows.rows << row;
    }
    const Reports::PageModel model = Reports::buildPageModel(layout, rows);
    if (model.pages.isEmpty() || model.pages.size() > 1000)
        std::abort();
    for (const Reports::Page &p : model.pages)
        for (const Reports::PageItem &it : p.items) {
            if (it.kind == Reports::PageItem::Text && (it.font < 0 || it.font >= model.fonts.size()))
                std::abort();
            if (it.pos.x() < -0.5 || it.pos.x() > model.width + 0.5)
                std::abort();
        }
    return 0;
}
