#include "frmCRViewer.h"
#include "TypedKeys.h"
#include "LongTask.h"
#include "ReportHandOff.h"
#include "TaskControl.h"

#include <QMdiArea>
#include "AppState.h"
#include "Messages.h"
#include "Report.h"
#include "PrintChoice.h"
#include "PrintSystem.h"
#include "ProgramWorks.h"
#include "ReportHandOff.h"
#include "Workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>

namespace Reports {

void viewerElsewhere(std::function<void()> work)
{
    // One of the program's works: the program's end waits for it with the rest, before the fonts and the
    // windows' system go.
    ProgramWorks::start(std::move(work));
}

PageView::PageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double PageView::pixelsPerInch() const { return logicalDpiX() > 0 ? logicalDpiX() : 96.0; }

void PageView::setModel(const PageModel *model)
{
    m_model = model;
    ++m_modelSet;
    if (!model || model->pageCount() == 0) {
        // No pages (a report being bound, or none): no picture of an earlier report is shown again.
        m_picture = QImage();
        m_shot = Shot();
        m_freshFrom = m_modelSet;
    }
    m_page = 0;
    resize(sizeHint());
    update();
}

void PageView::setPage(int page)
{
    m_page = page;
    update();
}

void PageView::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(sizeHint());
    update();
}

QSize PageView::sizeHint() const
{
    if (!m_model || m_model->pageCount() == 0)
        return QSize(400, 300);
    const double f = m_zoom * pixelsPerInch() / 72.0;
    return QSize(int(m_model->width * f) + 24, int(m_model->height * f) + 24);
}

PageView::Shot PageView::wanted() const { return {m_modelSet, m_page, m_zoom, devicePixelRatioF()}; }

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!m_model || m_page < 0 || m_page >= m_model->pageCount()) {
        m_picture = QImage();   // a report without pages: nothing of an earlier one stays
        return;
    }
    const double f = m_zoom * pixelsPerInch() / 72.0;
    const QRectF paper(12, 12, m_model->width * f, m_model->height * f);
    p.fillRect(paper.translated(3, 3), QColor(80, 80, 80));
    p.fillRect(paper, Qt::white);
    if (!m_picture.isNull())
        p.drawImage(paper, m_picture);   // the page itself, or the one before until it comes
    if (!(m_shot == wanted()))
        paintElsewhere();
}

void PageView::paintElsewhere()
{
    if (m_painting || !m_model)
        return;
    m_painting = true;
    const Shot shot = wanted();
    const PageModel model = *m_model;   // shares its pages: read there as they are wanted
    const double dpi = m_zoom * pixelsPerInch();
    const QSize pixels(int(std::ceil(model.width * dpi / 72.0 * shot.pixelRatio)), int(std::ceil(model.height * dpi / 72.0 * shot.pixelRatio)));
    QPointer<PageView> view(this);
    viewerElsewhere([view, shot, model, dpi, pixels] {
        QImage picture(pixels, QImage::Format_RGB32);
        picture.setDevicePixelRatio(shot.pixelRatio);
        picture.fill(Qt::white);
        try {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            paintPage(p, model, shot.page, dpi);
        } catch (const std::exception &) {
            // A page that cannot be read back shows as white paper; the layout's own failure is told by it.
        }
        QMetaObject::invokeMethod(qApp, [view, shot, picture] {
            if (view)
                view->pictureCame(shot, picture);
        }, Qt::QueuedConnection);
    });
}

void PageView::pictureCame(const Shot &shot, const QImage &picture)
{
    m_painting = false;
    if (shot.model >= m_freshFrom) {
        m_picture = picture;
        m_shot = shot;
    }
    update();   // the picture shown, or the one now wanted painted
}

} // namespace Reports

namespace {
// A window that, closed during its own long work, stops the work and closes once it has ended (the viewer).
constexpr const char *kClosesAfterItsWork = "closesAfterItsWork";

QPointer<frmCRViewer> g_viewer;
frmCRViewer::SaveChooser g_saveChooser;
frmCRViewer::FileOpener g_fileOpener;
const int kZooms[] = {50, 75, 100, 115, 125, 150, 200, 300};

// The message of a failed reading or layout: the number, a line break and the description of a database
// fault; the text of any other, and of a failure told whole in the program's own words (no room in a folder).
QString failureText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->isToldWhole() ? db->text() : QStringLiteral("%1\n%2").arg(db->number()).arg(db->text());
    if (const auto *layout = dynamic_cast<const Reports::LayoutError *>(&e))
        return layout->message();
    return QString::fromUtf8(e.what());
}

// A report's layout let go on a thread of its own: the layout's own thread is stopped and waited for there, and
// a large report's rows take long to free; the window's thread goes on meanwhile. Whatever still reads its pages
// (a copy of its model) keeps them. Memory goes back to the system only with a report let go (the viewer closed,
// the next print), by the program's one giver (with what the window's closing asks, once): a layout's thread let
// go once its layout has ended leaves the report open, and what it freed is used again as the clerk pages on (or
// goes back by itself a few seconds later).
void letGoElsewhere(std::unique_ptr<Reports::LayoutWorker> worker, std::unique_ptr<Reports::PageLayouter> layouter)
{
    if (!worker && !layouter)
        return;
    // Its thread stops at once, before its next step, not once the thread that lets it go gets to it.
    if (worker)
        worker->stop();
    auto held = std::make_shared<std::pair<std::unique_ptr<Reports::LayoutWorker>, std::unique_ptr<Reports::PageLayouter>>>(
        std::move(worker), std::move(layouter));
    Reports::viewerElsewhere([held] {
        held->first.reset();   // before the layouter it lays out
        if (!held->second)
            return;
        held->second.reset();
        App::giveMemoryBackElsewhere();
    });
}

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

QSize frmCRViewer::sizeHint() const
{
    QSize s(980, 680);
    for (const QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (const auto *area = qobject_cast<const QMdiArea *>(p)) {
            // Room for the child window's own frame and title bar.
            s = s.boundedTo(area->viewport()->size() - QSize(12, 34));
            break;
        }
    return s;
}

frmCRViewer::frmCRViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCRViewer"));
    setWindowTitle(QStringLiteral("Report"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty(kClosesAfterItsWork, true);   // a close while it writes stops the writing, then closes
    resize(980, 680);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    m_first = toolButton(this, QStringLiteral("cmdFirstPage"), QStringLiteral("|<"), QStringLiteral("First page"));
    m_prev = toolButton(this, QStringLiteral("cmdPreviousPage"), QStringLiteral("<"), QStringLiteral("Previous page"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    // Wide enough for "Laying out page 12345…": the commands beside it stay where they are as the pages come.
    m_pageLabel->setMinimumWidth(std::max(110, m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("Laying out page 00000%1").arg(QChar(0x2026))) + 12));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = toolButton(this, QStringLiteral("cmdNextPage"), QStringLiteral(">"), QStringLiteral("Next page"));
    m_last = toolButton(this, QStringLiteral("cmdLastPage"), QStringLiteral(">|"), QStringLiteral("Last page"));
    auto *zoomOutButton = toolButton(this, QStringLiteral("cmdZoomOut"), QStringLiteral("-"), QStringLiteral("Zoom out"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->setFocusPolicy(Qt::NoFocus);
    for (int z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z);
    auto *zoomInButton = toolButton(this, QStringLiteral("cmdZoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in"));
    auto *printButton = new QPushButton(QStringLiteral("&Print..."), this);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    auto *exportButton = new QPushButton(QStringLiteral("&Export to PDF..."), this);
    exportButton->setObjectName(QStringLiteral("cmdExport"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_first, m_prev, m_pageLabel, m_next, m_last})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(zoomOutButton);
    bar->addWidget(m_zoomBox);
    bar->addWidget(zoomInButton);
    bar->addSpacing(16);
    bar->addWidget(printButton);
    bar->addWidget(exportButton);
    bar->addStretch(1);
    bar->addWidget(cmdClose);

    m_view = new Reports::PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("CRViewer1"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    m_scroll->setFocus();   // the keyboard starts on the pages: the page keys and the access keys work at once

    connect(m_first, &QToolButton::clicked, this, &frmCRViewer::firstPage);
    connect(m_prev, &QToolButton::clicked, this, &frmCRViewer::previousPage);
    connect(m_next, &QToolButton::clicked, this, &frmCRViewer::nextPage);
    connect(m_last, &QToolButton::clicked, this, &frmCRViewer::lastPage);
    connect(zoomInButton, &QToolButton::clicked, this, &frmCRViewer::zoomIn);
    connect(zoomOutButton, &QToolButton::clicked, this, &frmCRViewer::zoomOut);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoomPercent(m_zoomBox->itemData(i).toInt()); });
    connect(printButton, &QPushButton::clicked, this, &frmCRViewer::printReport);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // Keys (on the page view and the window): Esc presses the close button (the window's cancel button);
    // Page Up / Page Down and Ctrl+Home / Ctrl+End move through the pages.
    m_scroll->installEventFilter(this);
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(0);
    m_layoutTimer->setSingleShot(true);
    connect(m_layoutTimer, &QTimer::timeout, this, &frmCRViewer::layOutTheRest);
    Workspace::onActivation(this, [this] { Workspace::RegMDIChild(this); });
    setZoomPercent(115);
    updateCommands();
}

frmCRViewer::~frmCRViewer()
{
    // A long report's pages and rows go with the viewer; the memory they took goes back to the system.
    m_view->setModel(nullptr);
    m_shown = Reports::PageModel();
    m_model = Reports::PageModel();
    letGoElsewhere(std::move(m_worker), std::move(m_layouter));
}

bool frmCRViewer::handleKey(QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        cmdClose->click();
        return true;
    case Qt::Key_PageDown:
        nextPage();
        return true;
    case Qt::Key_PageUp:
        previousPage();
        return true;
    case Qt::Key_Home:
        if (ctrl) {
            firstPage();
            return true;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            lastPage();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool frmCRViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void frmCRViewer::keyPressEvent(QKeyEvent *e)
{
    if (!handleKey(e))
        QWidget::keyPressEvent(e);
}

frmCRViewer *frmCRViewer::instance() { return g_viewer.data(); }

frmCRViewer *frmCRViewer::showReport(std::unique_ptr<Reports::PageLayouter> firstPage)
{
    const bool open = g_viewer;
    frmCRViewer *viewer = open ? g_viewer.data() : new frmCRViewer;
    g_viewer = viewer;
    viewer->bindReport(std::move(firstPage));
    // A print that could not be read at all leaves no empty viewer behind its box.
    if (viewer->m_notRead) {
        if (open)
            viewer->close();
        else
            delete viewer;
        return nullptr;
    }
    Workspace::showChild(viewer);   // an open child window comes to the front
    return viewer;
}

frmCRViewer *frmCRViewer::showPages(const Reports::PageModel &pages)
{
    auto *viewer = new frmCRViewer;
    viewer->m_model = pages;
    viewer->refreshShown();
    viewer->showPage(0);
    viewer->setZoomPercent(115);
    Workspace::showChild(viewer);
    return viewer;
}

void frmCRViewer::bindReport(std::unique_ptr<Reports::PageLayouter> firstPage)
{
    KeepOrOpenCompanyDatabase();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_layoutTimer->stop();
    m_wanted = -1;
    m_shown = Reports::PageModel();
    m_view->setModel(&m_shown);
    letGoElsewhere(std::move(m_worker), std::move(m_layouter));
    m_layoutFailed = false;
    m_notRead = false;
    m_reader.close();
    m_model = Reports::PageModel();
    refreshShown();
    try {
        // The print the school's connection holds, read on the window's own connection to its file (none before
        // the first print: the connection's own empty table).
        m_printFile = Reports::printFileOf(App::CompanyDatabase());
        if (!m_printFile.isEmpty())
            Reports::openPrintFile(m_reader, m_printFile);
        Database &rows = m_printFile.isEmpty() ? App::CompanyDatabase() : m_reader;
        if (firstPage) {
            m_layouter = std::move(firstPage);
            m_layouter->readFrom(rows);
        } else if (Reports::hasLayout(App::ReportCode)) {
            m_layouter = Reports::printTableLayouter(rows, App::ReportCode);
            m_layouter->layOutPages(1);
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        // The print's own file lies in the temporary folder: a failure of that folder (full, gone, not to be
        // written) is told as that folder's, and leaves no empty viewer behind its box.
        const auto *db = dynamic_cast<const DbError *>(&e);
        if (db && !m_printFile.isEmpty() && Reports::printFolderError(*db).isToldWhole()) {
            m_notRead = true;
            layoutFailed(Reports::printFolderError(*db));
        } else {
            layoutFailed(e);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    refreshShown();
    showPage(0);
    setZoomPercent(115);
    if (m_layouter && !m_layouter->finished())
        m_layoutTimer->start();
}

void frmCRViewer::layoutFailed(const std::exception &e)
{
    m_layoutTimer->stop();
    m_shown = Reports::PageModel();
    m_view->setModel(&m_shown);
    letGoElsewhere(std::move(m_worker), std::move(m_layouter));
    m_layoutFailed = true;
    m_wanted = -1;
    m_model = Reports::PageModel();
    m_model.failure = QString::fromUtf8(e.what());   // what is written or printed of it says so, never a blank page
    refreshShown();
    updateCommands();
    Msg::box(failureText(e));
}

void frmCRViewer::layOutTheRest()
{
    if (!m_layouter || m_layouter->finished() || m_worker || m_taskLaysOut)
        return;
    if (m_printFile.isEmpty()) {
        // The connection's own print table, empty until a print is put in place: nothing to read.
        try {
            m_layouter->finish();
        } catch (const std::exception &e) {
            layoutFailed(e);
            return;
        }
        refreshShown();
        updateCommands();
        return;
    }
    const int worker = ++m_workers;
    QPointer<frmCRViewer> self(this);
    m_worker = std::make_unique<Reports::LayoutWorker>(*m_layouter, m_printFile, [self, worker] {
        // On the worker's thread: the window hears it on its own (nothing once it has gone).
        QMetaObject::invokeMethod(qApp, [self, worker] {
            if (self)
                self->layoutMoved(worker);
        }, Qt::QueuedConnection);
    });
}

void frmCRViewer::layoutMoved(int worker)
{
    if (!m_worker || worker != m_workers)
        return;   // a word of a worker stopped since
    if (m_worker->ended()) {
        const std::exception_ptr failure = m_worker->failure();
        letGoElsewhere(std::move(m_worker), nullptr);   // its thread ends on its own: not waited for here
        m_layouter->readFrom(m_reader);   // the worker's connection went with it
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &e) {
                layoutFailed(e);
            }
            return;
        }
        refreshShown();
        m_view->update();   // the page shown now carries the page count in its footer
        // The rows the finished report no longer reads go back to the system once the report is let go (the
        // viewer closed, or the next print), not now: giving memory back holds the allocator's lock of this
        // thread for as long as it takes, and the clerk pages on here meanwhile.
    } else if (m_shown.fonts.size() != model().fonts.size()) {
        refreshShown();
    }
    updateCommands();
    showWantedPage();
}

bool frmCRViewer::layoutFinished() const { return !m_layoutFailed && (!m_layouter || m_layouter->finished()); }

QString frmCRViewer::layoutFailure() const { return m_model.failure; }

bool frmCRViewer::finishLayout() { return afterTheLayout(QString(), {}); }

bool frmCRViewer::afterTheLayout(const QString &caption, const std::function<void(TaskControl &task)> &then)
{
    if (m_layoutFailed) {
        // A step of the layout failed (a page that could not be kept, say) and what it left is not the
        // report: the report is laid out again from its print, whole, or the failure is told again.
        try {
            m_layouter = Reports::printTableLayouter(m_printFile.isEmpty() ? App::CompanyDatabase() : m_reader, App::ReportCode);
        } catch (const std::exception &e) {
            layoutFailed(e);
            return false;
        }
        m_layoutFailed = false;
        m_model = Reports::PageModel();
    }
    // The layout's own thread, stopped and waited for by the task before it goes on with the layout (or, its
    // layout finished, let go elsewhere): the window's thread never waits for it.
    std::shared_ptr<Reports::LayoutWorker> running;
    if (layoutFinished()) {
        // Its layout finished, the worker reads nothing more: the layouter reads through the window's own
        // connection again, the worker's going with it.
        if (m_worker && m_layouter)
            m_layouter->readFrom(m_reader);
        letGoElsewhere(std::move(m_worker), nullptr);
    } else
        running = std::move(m_worker);
    if (!layoutFinished()) {
        m_layoutTimer->stop();
        if (m_printFile.isEmpty()) {
            running.reset();
            // The connection's own print table, empty until a print is put in place: nothing to read.
            try {
                m_layouter->finish();
            } catch (const std::exception &e) {
                layoutFailed(e);
                return false;
            }
            refreshShown();
        }
    }
    const bool layingOut = !layoutFinished();
    if (!layingOut && !then)
        return true;
    bool ended = false;
    std::exception_ptr layoutFailure, failure;
    try {
        runBusy([&] {
            // While the task lays the pages out, the view shows the page it showed, held apart from the layout,
            // and no thread of the window's lays it out beside the task.
            if (layingOut)
                holdShownPage();
            m_taskLaysOut = layingOut;
            struct Returned {
                bool &laysOut;
                ~Returned() { laysOut = false; }
            } returned{m_taskLaysOut};
            Database &own = m_reader;
            const QString file = m_printFile;
            Reports::PageLayouter *layouter = m_layouter.get();
            ended = Reports::runTask(layingOut ? QStringLiteral("Laying out the pages...") : caption, [&](TaskControl &task) {
                running.reset();
                if (layingOut) {
                    try {
                        // The print read on a connection of this thread; the window's own again afterwards.
                        Database reader(QStringLiteral("print-reader"));
                        Reports::openPrintFile(reader, file);
                        struct ReadBack {
                            Reports::PageLayouter *layouter;
                            Database &own;
                            ~ReadBack() { layouter->readFrom(own); }
                        } readBack{layouter, own};
                        layouter->readFrom(reader);
                        if (!layouter->finish([&task](double part) { return task.progress(qint64(part * 1000), 1000); }))
                            return;   // stopped: the layout goes on in the background
                    } catch (const Reports::Stopped &) {
                        return;
                    } catch (const std::exception &) {
                        layoutFailure = std::current_exception();
                        return;
                    }
                    if (!then || task.stopped())
                        return;
                    task.setCaption(caption);
                }
                then(task);
            });
        });
    } catch (...) {
        failure = std::current_exception();   // thrown again once the view shows the layout's pages again
    }
    if (layoutFailure) {
        try {
            std::rethrow_exception(layoutFailure);
        } catch (const std::exception &e) {
            layoutFailed(e);
        }
        return false;
    }
    if (m_layouter && !m_layouter->finished())
        m_layoutTimer->start();   // stopped: the layout goes on in the background
    refreshShown();
    updateCommands();
    showWantedPage();
    if (failure)
        std::rethrow_exception(failure);
    return ended && layoutFinished();
}

void frmCRViewer::holdShownPage()
{
    Reports::PageModel held = m_shown;
    held.source.reset();
    held.pages = QVector<Reports::Page>(m_shown.pageCount());
    const int page = m_view->page();
    if (page >= 0 && page < held.pages.size())
        held.pages[page] = m_shown.page(page);
    m_shown = std::move(held);
    m_view->setModel(&m_shown);
    m_view->setPage(page);
}

Reports::PageModel frmCRViewer::model() const { return m_layouter ? m_layouter->model() : m_model; }

void frmCRViewer::refreshShown()
{
    m_shown = model();
    const int page = m_view->page();
    const double zoom = m_view->zoom();
    m_view->setModel(&m_shown);
    m_view->setZoom(zoom);
    m_view->setPage(page);
}

int frmCRViewer::pageCount() const { return m_layouter ? m_layouter->pagesReady() : m_model.pageCount(); }

int frmCRViewer::currentPage() const { return m_view->page(); }
double frmCRViewer::zoom() const { return m_view->zoom(); }

void frmCRViewer::showPage(int page)
{
    // A page not laid out yet is asked of the layout's own thread (started now when the window had not yet
    // started it) and shown when that thread tells it is there (layoutMoved): the window shows the page it
    // showed meanwhile, says which page it lays out, and takes further keys from that page on.
    if (m_layouter && !m_layouter->finished() && page >= m_layouter->pagesReady()) {
        layOutTheRest();
        if (m_layouter && !m_layouter->finished() && page >= m_layouter->pagesReady()) {
            m_wanted = page;
            updateCommands();
            return;
        }
    }
    m_wanted = -1;
    const int n = pageCount();
    page = n == 0 ? 0 : std::clamp(page, 0, n - 1);
    if (m_shown.fonts.size() != model().fonts.size())
        refreshShown();
    m_view->setPage(page);
    m_scroll->ensureVisible(0, 0);
    updateCommands();
}

void frmCRViewer::updateCommands()
{
    const int n = pageCount(), p = aimedPage();
    const bool known = layoutFinished() || m_layoutFailed;   // no further pages come
    if (m_wanted >= 0)
        m_pageLabel->setText(QStringLiteral("Laying out page %1%2").arg(m_wanted + 1).arg(QChar(0x2026)));
    else if (n == 0)
        m_pageLabel->setText(known ? QStringLiteral("No pages") : QString());
    else
        m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(p + 1).arg(known ? QString::number(n) : QString(QChar(0x2026))));
    m_first->setEnabled(p > 0);
    m_prev->setEnabled(p > 0);
    m_next->setEnabled(p + 1 < n || !known);
    m_last->setEnabled(p + 1 < n || !known);
}

int frmCRViewer::aimedPage() const { return m_wanted >= 0 ? m_wanted : currentPage(); }

void frmCRViewer::showWantedPage()
{
    if (m_wanted >= 0 && (layoutFinished() || m_wanted < pageCount()))
        showPage(m_wanted);
}

void frmCRViewer::firstPage() { showPage(0); }
void frmCRViewer::previousPage() { showPage(aimedPage() - 1); }
void frmCRViewer::nextPage() { showPage(aimedPage() + 1); }
void frmCRViewer::lastPage()
{
    if (finishLayout())
        showPage(pageCount() - 1);
}

void frmCRViewer::setZoomPercent(int percent)
{
    percent = std::clamp(percent, 25, 400);
    m_view->setZoom(percent / 100.0);
    int index = m_zoomBox->findData(percent);
    if (index < 0) {
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(percent), percent);
        index = m_zoomBox->count() - 1;
    }
    m_zoomBox->setCurrentIndex(index);
}

void frmCRViewer::zoomIn()
{
    const int now = int(std::lround(zoom() * 100));
    for (int z : kZooms)
        if (z > now) {
            setZoomPercent(z);
            return;
        }
}

void frmCRViewer::zoomOut()
{
    const int now = int(std::lround(zoom() * 100));
    int best = kZooms[0];
    for (int z : kZooms)
        if (z < now)
            best = z;
    setZoomPercent(best);
}

void frmCRViewer::printReport()
{
    // The print service asked off the window's thread, its printers for the dialog of ours (which asks it
    // nothing): one that does not answer never holds the window, and a stop leaves the question there.
    auto found = std::make_shared<Handed<Reports::PrintService>>();
    if (!Reports::runTask(QStringLiteral("Asking the print service..."), [found](TaskControl &task) {
            task.mayBeLeft();
            const MayNotAnswer waiting;
            found->set(Reports::printSystem().ask());
        }))
        return;
    const std::optional<Reports::PrintService> service = found->take();
    if (!service)
        return;
    const QString none = Reports::noPrinterText(
        *service, QStringLiteral("the report cannot be printed. Use \"Export to PDF\" to save it as a file."));
    if (!none.isEmpty()) {
        Msg::box(none, Msg::kProgramTitle, Msg::Icon::Information);
        return;
    }
    if (!finishLayout() || !hasPagesToWrite(QStringLiteral("printed")))
        return;
    const std::optional<Reports::PrintChoice> choice = Reports::choosePrint(this, *service, pageCount(), currentPage());
    if (!choice)
        return;
    // Every page is read as it is printed; a part of them is taken out on its own.
    const Reports::PageModel all = model();
    printOnPrinter(choice->printer, choice->options,
                   choice->from == 0 && choice->count >= all.pageCount() ? all : all.slice(choice->from, choice->count));
}

bool frmCRViewer::hasPagesToWrite(const QString &how)
{
    if (pageCount() > 0)
        return true;
    Msg::box(QStringLiteral("The report has no pages, so nothing can be %1.").arg(how), Msg::kProgramTitle, Msg::Icon::Information);
    return false;
}

bool frmCRViewer::printOnPrinter(const QString &printer, const Reports::JobOptions &options, const Reports::PageModel &pages)
{
    Reports::PrintOutcome outcome;
    runBusy([&] { outcome = printInTask(QStringLiteral("Printing the report..."), pages, printer, QStringLiteral("Report"), options); });
    tellPrintOutcome(outcome, QStringLiteral("The report"));
    return outcome.sent();
}

Reports::PrintOutcome frmCRViewer::printInTask(const QString &caption, const Reports::PageModel &pages, const QString &printer,
                                               const QString &title, const Reports::JobOptions &options)
{
    // The spool file written and handed to the print service off the window's thread, by a work that owns
    // what it prints: a print service that does not answer never holds the window, and a stop leaves it there.
    auto handed = std::make_shared<Handed<Reports::PrintOutcome>>();
    const bool ended = Reports::runTask(caption, [handed, pages, printer, title, options](TaskControl &task) {
        task.mayBeLeft();
        handed->set(Reports::printOnPrinter(pages, printer, title, options, task.progressFunction(),
                                            [handed](const Reports::PrintOutcome &stopped) { handed->set(stopped); }));
    });
    Reports::PrintOutcome nothingSent;
    nothingSent.kind = Reports::PrintOutcome::Kind::Cancelled;
    nothingSent.printer = printer;
    const Reports::PrintOutcome outcome = handed->take().value_or(nothingSent);
    // The work was waited for after a stop that came while the service had the job (the stop reaches no call of
    // the service): the job it took prints all the same, and the clerk, who asked for the stop, is told so.
    return ended ? outcome : Reports::stopSeen(outcome);
}

void frmCRViewer::tellPrintOutcome(const Reports::PrintOutcome &outcome, const QString &what, const QString &notPrinted)
{
    const QString text = Reports::printOutcomeText(outcome, what);
    if (text.isEmpty())
        return;
    // A print stopped that may print or prints all the same: not to be printed again before the queue is seen.
    if (outcome.kind == Reports::PrintOutcome::Kind::MayStillPrint || outcome.kind == Reports::PrintOutcome::Kind::SentWhenStopped)
        Msg::box(text, Msg::kProgramTitle, Msg::Icon::Warning);
    else if (outcome.sent())
        Msg::box(text, Msg::kProgramTitle, Msg::Icon::Information);
    else
        Msg::box(notPrinted.isEmpty() ? text : text + QStringLiteral("\n\n") + notPrinted, Msg::kProgramTitle, Msg::Icon::Warning);
}

void frmCRViewer::writePdf(const QString &file)
{
    // The rest of the layout and the painting of the pages, off the window's thread, as one task with the
    // program's one progress box. A report without pages (its layout failed and could not be made again, or
    // it has none) writes no file.
    bool written = false;
    if (!afterTheLayout(QStringLiteral("Writing the PDF file..."), [&](TaskControl &task) {
            const Reports::PageModel pages = model();   // shared: held by this task whatever the viewer does
            if (pages.pageCount() == 0)
                return;
            Reports::renderPageModelToPdf(pages, file, QStringLiteral("Report"), task.progressFunction());
            written = true;
        })) {
        if (written)
            QFile::remove(file);   // stopped once it was written: no file, as a stop leaves none
        throw Reports::Stopped();
    }
    if (!written && !hasPagesToWrite(QStringLiteral("exported")))
        throw Reports::Stopped();
}

QString frmCRViewer::exportPdf()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    const QString suggested = QDir(dir).filePath(QStringLiteral("Report.pdf"));
    QString file;
    if (g_saveChooser)
        file = g_saveChooser(this, suggested);
    else
        file = QFileDialog::getSaveFileName(this, QStringLiteral("Export to PDF"), suggested, QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return QString();
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    bool written = false;
    runBusy([&] {
        try {
            writePdf(file);
            written = true;
        } catch (const Reports::Stopped &) {
        } catch (const Reports::NotWritten &e) {
            Msg::box(QStringLiteral("%1\n\nMake room on the disk of the folder \"%2\", or see that the folder is there and can be "
                                    "written, or choose another folder; then export again.")
                         .arg(QString::fromUtf8(e.what()), QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
        } catch (const DbError &e) {
            Msg::box(QString::fromUtf8(e.what()));
        } catch (...) {
            tellThrown(ErrorForm::Vendor, QStringLiteral("The report could not be exported"));
        }
    });
    if (!written)
        return QString();
    if (g_fileOpener)
        g_fileOpener(file);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}

void frmCRViewer::runBusy(const std::function<void()> &work)
{
    if (m_busy) {   // a part of the writing already running
        work();
        return;
    }
    m_busy = true;
    m_closeAsked = false;
    struct Done {
        bool &busy;
        ~Done() { busy = false; }
    } done{m_busy};
    work();
    if (m_closeAsked)
        TypedKeys::later(this, [this] { close(); });   // m_busy is false by then; keys typed meanwhile wait for it
}

void frmCRViewer::closeEvent(QCloseEvent *e)
{
    // A close while a long writing runs stops the writing first; the window closes when it has ended.
    if (m_busy) {
        m_closeAsked = true;
        e->ignore();
        return;
    }
    m_layoutTimer->stop();
    QWidget::closeEvent(e);
}

void frmCRViewer::setProgressTiming(int showAfterMs, int everyMs) { LongTask::setTiming(showAfterMs, everyMs); }

void frmCRViewer::setSaveChooser(SaveChooser chooser) { g_saveChooser = std::move(chooser); }
void frmCRViewer::setFileOpener(FileOpener opener) { g_fileOpener = std::move(opener); }
