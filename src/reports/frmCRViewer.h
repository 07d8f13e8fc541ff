#pragma once
// The report viewer: shows the report that the last print wrote into the company's print table, laid out
// with the layout of App::ReportCode; pages, zoom, print and PDF export. One instance; a print while it is
// open re-binds it to the new rows.
#include "PageModel.h"
#include "PrintSystem.h"
#include "ReportHandOff.h"
#include "LayoutWorker.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCloseEvent;
class QComboBox;
class QTimer;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QToolButton;
class QPushButton;
class TaskControl;

namespace Reports {

// Runs `work` as one of the program's works (a page painted, a report let go), never on the window's thread.
void viewerElsewhere(std::function<void()> work);

// Shows one page of a page model at a zoom; the scroll area around it moves over the page. The page is painted
// into a picture off the window's thread (its texts' fonts and glyphs made there), which the view then shows:
// until it comes, the picture of the page shown before, or white paper.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);
    // `model` (held by the caller) is shown from its page 0; the same pages again (their number of pages now
    // known, say) are painted again while the picture of before stays.
    void setModel(const PageModel *model);
    void setPage(int page);
    void setZoom(double zoom);   // 1.0 = the page at its printed size on this screen
    int page() const { return m_page; }
    double zoom() const { return m_zoom; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // What a picture shows: which setting of the model, its page, its zoom and the screen's pixel ratio.
    struct Shot {
        quint64 model = 0;
        int page = -1;
        double zoom = 0;
        qreal pixelRatio = 0;
        bool operator==(const Shot &o) const
        {
            return model == o.model && page == o.page && zoom == o.zoom && pixelRatio == o.pixelRatio;
        }
    };
    Shot wanted() const;
    // Paints the wanted picture on a thread of the program's pool, unless one is being painted already (the
    // next is asked for when it comes).
    void paintElsewhere();
    void pictureCame(const Shot &shot, const QImage &picture);
    double pixelsPerInch() const;
    const PageModel *m_model = nullptr;
    quint64 m_modelSet = 0;   // counts the models set
    quint64 m_freshFrom = 0;  // the first model setting of the report shown: older pictures are not its own
    int m_page = 0;
    double m_zoom = 1.15;
    QImage m_picture;
    Shot m_shot;              // what m_picture shows
    bool m_painting = false;  // a picture is being painted elsewhere
};

} // namespace Reports

class frmCRViewer : public QWidget {
    Q_OBJECT
public:
    explicit frmCRViewer(QWidget *parent = nullptr);
    ~frmCRViewer() override;
    // A large page view, as much of it as the workspace holding the viewer can show.
    QSize sizeHint() const override;

    // Shows the single viewer for App::ReportCode (made and shown as a child window when not open; brought to
    // the front and re-bound when open). `firstPage`, when given, is the report of the print table with its
    // first page laid out already. Returns the viewer.
    static frmCRViewer *showReport(std::unique_ptr<Reports::PageLayouter> firstPage = nullptr);
    // The open viewer, or nullptr.
    static frmCRViewer *instance();
    // A preview window of its own for pages that do not come from the company's print table (receipt slips
    // and bills); it is not the single report viewer and is not re-bound by prints.
    static frmCRViewer *showPages(const Reports::PageModel &pages);

    // Reads the print table again and lays it out with the layout of App::ReportCode: the first page is shown
    // as soon as it is laid out, and the rest is laid out while the window keeps answering ("Page 1 of …"
    // until the number of pages is known). A failure is shown in a message box (the number, a line break,
    // the description) and leaves the view empty. `firstPage`, when given, is that layout begun already.
    void bindReport(std::unique_ptr<Reports::PageLayouter> firstPage = nullptr);
    // Lays out the rest of the report now, off the window's thread as one task (the print read on the task's
    // own connection), the program's progress box showing how far it has got. False when the layout was
    // stopped (it goes on in the background) or failed (the failure is told).
    bool finishLayout();
    // True once every page is laid out; never after a failed layout (layoutFailure()).
    bool layoutFinished() const;
    // What made the layout of the report fail (the model() carries it too), or an empty text.
    QString layoutFailure() const;

    // The pages laid out so far (every page once layoutFinished()), read as they are wanted.
    Reports::PageModel model() const;
    int currentPage() const;   // 0-based
    int pageCount() const;     // the pages laid out so far
    double zoom() const;

    // Page and zoom commands.
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void setZoomPercent(int percent);
    void zoomIn();
    void zoomOut();
    // Print: the print service asked for its printers off the window's thread, then the print dialog over
    // them (Reports::choosePrint), then the pages chosen printed; a machine without any printer, or whose
    // print service is not running or does not answer, is told so.
    void printReport();
    // Export: a file chooser, then the PDF; the file opens with the desktop's PDF viewer when there is one.
    // Returns the file written, or an empty text when nothing was written.
    QString exportPdf();
    // Writes the PDF file without asking (the export's own step), a progress bar showing the pages written
    // of the pages when it takes long. Throws std::runtime_error (Reports::Stopped when cancelled).
    void writePdf(const QString &file);
    // Prints `pages` on the print system's `printer`: the pages are written into a spool file, a progress bar
    // showing the pages written of the pages when it takes long, and the file goes to the printer only once it
    // is complete, so a cancelled print sends nothing. A print the printer or the print system refuses is told
    // (naming the printer and what to do), as is one that waits at a stopped printer. True when the printer's
    // queue took the job.
    bool printOnPrinter(const QString &printer, const Reports::JobOptions &options, const Reports::PageModel &pages);
    // Prints `pages` on `printer` as one job named `title` by a task captioned `caption` that owns what it
    // prints (Reports::printOnPrinter off the window's thread, the program's one progress box meanwhile): a print
    // service that does not answer never holds the window, and a stop leaves it there. A stop the clerk asked
    // for is in the outcome whenever it came: before the hand-over nothing is sent (Cancelled), during it the
    // job may still print (MayStillPrint) or was sent all the same (SentWhenStopped).
    static Reports::PrintOutcome printInTask(const QString &caption, const Reports::PageModel &pages, const QString &printer,
                                             const QString &title, const Reports::JobOptions &options);
    // Tells the user of a print that did not reach the printer, or waits there; `what` names what was printed
    // ("The report"), `notPrinted` is added when nothing was printed. Nothing for a print printed or cancelled.
    static void tellPrintOutcome(const Reports::PrintOutcome &outcome, const QString &what, const QString &notPrinted = QString());

    // When the progress box of the viewer's and the prints' tasks shows and how often it moves
    // (LongTask::setTiming): tests show it at once and take in every report (`showAfterMs` 0, `everyMs` 0).
    static void setProgressTiming(int showAfterMs, int everyMs);

    // Tests replace the file chooser and the opening of the written file.
    using SaveChooser = std::function<QString(QWidget *parent, const QString &suggested)>;
    static void setSaveChooser(SaveChooser chooser);
    using FileOpener = std::function<void(const QString &file)>;
    static void setFileOpener(FileOpener opener);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool handleKey(QKeyEvent *e);
    // True when the report has pages; else tells that nothing can be `how` ("printed", "exported").
    bool hasPagesToWrite(const QString &how);
    // Shows page `page` (0-based) once it is laid out; until then the page shown stays, the label says which
    // page is being laid out, and further page keys count from that page.
    void showPage(int page);
    // The page the keys count from: the page being laid out for showing, else the page shown.
    int aimedPage() const;
    // Shows the page asked for and not laid out then, once it is (or the report has ended before it).
    void showWantedPage();
    void updateCommands();
    // Lays out the rest of the report on the layout's own thread (LayoutWorker), once the window has shown
    // its first page; layoutMoved() hears it on the window's thread.
    void layOutTheRest();
    void layoutMoved(int worker);
    // Lays out the rest of the report (when it is not finished) and then runs `then` (when given), captioned
    // `caption`, as one task: one progress box over both. False when stopped or the layout failed; an
    // exception of `then` is thrown again once the view shows the layout's pages again.
    bool afterTheLayout(const QString &caption, const std::function<void(TaskControl &task)> &then);
    // The page shown, held apart from the layouter while a task lays out the rest.
    void holdShownPage();
    void layoutFailed(const std::exception &e);
    // Runs a long writing (export, print) with the window's commands off; a close meanwhile cancels it.
    void runBusy(const std::function<void()> &work);

    // Brings the page view's pages up to date with the layout (the pages laid out, their fonts).
    void refreshShown();

    Reports::PageModel m_model;                       // pages not laid out here (slips), or none
    Reports::PageModel m_shown;                       // what the page view shows: m_model, or the layout's pages
    // The print shown: its file, which the school's connection holds, and the window's own read-only connection
    // to it (a task opens one of its own); the layouter reads through it, so it goes after the layouter.
    QString m_printFile;
    Database m_reader{QStringLiteral("print-viewer")};
    std::unique_ptr<Reports::PageLayouter> m_layouter;   // the report of the print table, laid out in steps
    // The rest of the layout on a thread of its own: it holds the layouter while it lives (after the layouter).
    std::unique_ptr<Reports::LayoutWorker> m_worker;
    int m_wanted = -1;             // the page asked for and not laid out yet, or -1
    bool m_taskLaysOut = false;    // a task of the window lays the report out: no worker may start beside it
    int m_workers = 0;             // the number of the worker last started: what a late word of an earlier one is told by
    QTimer *m_layoutTimer = nullptr;   // starts the worker once the window has shown the first page
    bool m_busy = false, m_closeAsked = false;
    bool m_layoutFailed = false;   // a step of the layout failed: the report is laid out again before it is written
    bool m_notRead = false;        // the print bound last could not be read from the temporary folder (its box said why)
    Reports::PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QPushButton *cmdClose = nullptr;
    QToolButton *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
};
