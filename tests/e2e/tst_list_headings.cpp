// The column headings of the program's lists as the office sees them, on a demo school. No list of
// any window shows the view's own numbered heading ("1") before its window has laid out its columns.
// In every list as a window opens, and in every report list after OK, each heading is drawn whole
// inside its column, or shortened with "…" at its end and shown whole when the mouse rests on it:
// never cut ("velopment Fees").
#include "HostedWindows.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPaintEngine>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

using namespace WindowDriver;

namespace {

// A paint device that keeps the texts drawn on it, in the order they are drawn.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QStringList &texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &t) override { texts << t.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// What the header of `list` draws, one text per heading drawn.
QStringList drawnHeadings(QTreeView *list)
{
    QHeaderView *h = list->header();
    TextRecorder rec(h->size());
    h->render(&rec);
    return rec.texts();
}

// The tool tip shown when the mouse rests on heading `section`; empty for none.
QString headingTip(QTreeView *list, int section)
{
    QHeaderView *h = list->header();
    QToolTip::hideText();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QHelpEvent e(QEvent::ToolTip, at, h->viewport()->mapToGlobal(at));
    QApplication::sendEvent(h->viewport(), &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestListHeadings : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoCompany> school;
    std::unique_ptr<HostedWindows> windows;

    // Every heading of every list of `w`: whole and inside its column, or shortened with the whole
    // on hover. Returns a description of the first fault; empty when there is none.
    QString headingFault(QWidget *w)
    {
        for (QTreeView *list : w->findChildren<QTreeView *>()) {
            if (!list->isVisible() || list->isHeaderHidden())
                continue;
            QHeaderView *h = list->header();
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            QStringList expected;
            QVector<int> sections;
            for (int v = 0; v < h->count(); ++v) {
                const int s = h->logicalIndex(v);
                const QString caption = h->model()->headerData(s, Qt::Horizontal).toString();
                if (h->isSectionHidden(s) || h->sectionSize(s) == 0 || caption.isEmpty())
                    continue;
                if (h->sectionViewportPosition(s) + h->sectionSize(s) > h->width())
                    break;   // beyond the list's right edge until it is scrolled
                expected << caption;
                sections << s;
            }
            const QStringList drawn = drawnHeadings(list);
            if (drawn.size() < expected.size())
                return QStringLiteral("%1: drew %2 for %3").arg(list->objectName(), drawn.join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
            for (int i = 0; i < expected.size(); ++i) {
                const QString &caption = expected[i];
                const QString &shown = drawn[i];
                const int room = h->sectionSize(sections[i]) - 2 * margin;
                const QString where = QStringLiteral("%1 \"%2\" shown as \"%3\" in %4 px").arg(list->objectName(), caption, shown).arg(room);
                if (shown == caption) {
                    if (h->fontMetrics().horizontalAdvance(caption) > room)
                        return QStringLiteral("cut: ") + where;
                    continue;
                }
                if (!shown.endsWith(QChar(0x2026)) || !caption.startsWith(shown.chopped(1)))
                    return QStringLiteral("not a shortening: ") + where;
                if (headingTip(list, sections[i]) != caption)
                    return QStringLiteral("no whole text on hover: ") + where;
            }
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        school = std::make_unique<DemoCompany>(60, 3);
        windows = std::make_unique<HostedWindows>();
    }
    void cleanupTestCase()
    {
        windows.reset();
        school.reset();
    }
    void headingsOfEveryWindowAsOpened_data();
    void headingsOfEveryWindowAsOpened();
    void headingsWholeOrShortened_data();
    void headingsWholeOrShortened();
};

void TestListHeadings::headingsOfEveryWindowAsOpened_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &key : Workspace::windowKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void TestListHeadings::headingsOfEveryWindowAsOpened()
{
    QFETCH(QString, window);
    Msg::ScriptGuard g;
    QPointer<QWidget> w = Workspace::openWindow(window);
    if (!w)
        QSKIP("the window opens nothing of its own here");
    settle();
    for (QTreeView *list : w->findChildren<QTreeView *>()) {
        const QHeaderView *h = list->header();
        for (int s = 0; s < h->count(); ++s)
            if (!h->isSectionHidden(s))
                QVERIFY2(h->model()->headerData(s, Qt::Horizontal).toString() != QString::number(s + 1),
                         qPrintable(QStringLiteral("%1 shows the heading \"%2\"").arg(list->objectName()).arg(s + 1)));
    }
    const QString fault = headingFault(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    w->close();
    settleClosing();
}

void TestListHeadings::headingsWholeOrShortened_data()
{
    QTest::addColumn<QString>("window");
    for (const char *key : {"frmFeesRegister", "frmFeesMonthlySummary", "frmFeesSummary", "frmClassReport", "frmReceiptBook",
                            "frmFeesDayBook", "frmFeesSummaryDateWise", "frmFeesStructure", "frmFeesCategoryWiseDetails",
                            "frmFeesHeadWiseConcession", "frmConcessionRegister", "frmFeesDues", "frmDefaultersList",
                            "frmDemandRegister", "frmFeesReceivable", "frmBalanceFeesReport", "frmPaymentRegister",
                            "frmSaleRegister", "frmStudentBalances"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestListHeadings::headingsWholeOrShortened()
{
    QFETCH(QString, window);
    Msg::ScriptGuard g;
    QPointer<QWidget> w = Workspace::openWindow(window);
    QVERIFY(w);
    settle();
    QString fault = headingFault(w);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("before OK: ") + fault));
    // The first entry of every list still unchosen, every month or class of its tick lists ticked, OK.
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->currentIndex() < 0 && c->count() > 0)
            c->setCurrentIndex(0);
    for (QTreeWidget *l : w->findChildren<QTreeWidget *>())
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            if (l->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable)
                l->topLevelItem(i)->setCheckState(0, Qt::Checked);
    if (auto *ok = w->findChild<QWidget *>(QStringLiteral("cmdOK")))
        press(ok);
    settle();
    fault = headingFault(w);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after OK: ") + fault));
    w->close();
    settleClosing();
}

QTEST_MAIN(TestListHeadings)
#include "tst_list_headings.moc"
