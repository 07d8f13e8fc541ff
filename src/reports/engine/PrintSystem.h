#pragma once
// Printing on a printer of the computer's print system (CUPS).
//
// A print is first written whole into a spool file (a PDF of its own pages) and handed to the printer's queue
// as one job only once every page is in it: a print stopped half-way sends nothing at all, and the print
// system's answer (a queue that refuses jobs, a printer that is gone, a print service that is not running)
// is heard and told, never taken as printed.
#include "PageModel.h"

#include <QPair>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Reports {

// How the job is to be printed, as the print dialog chose it.
struct JobOptions {
    int copies = 1;
    bool collate = true;
    enum class Sides { OneSided, LongEdge, ShortEdge } sides = Sides::OneSided;
    bool grayscale = false;
    QString media;                              // the paper by its name ("A4"); empty: the pages' own paper
    QVector<QPair<QString, QString>> further;   // further options of the printer's own, name and value
};

// What a printer's queue says of itself.
struct QueueState {
    enum class Kind {
        Ready,         // takes jobs and prints them
        Stopped,       // takes jobs but holds them until the printer is started again
        Refusing,      // takes no jobs
        Unknown,       // the print service does not know the printer (or could not say)
        ServiceDown,   // the print service is not running
        NotAnswering,  // the print service took the question but gave no answer in time
    } kind = Kind::Unknown;
    QString message;   // the print system's own words on the printer's state, when it has some
};

// The print system's answer to a job handed over.
struct JobAnswer {
    enum class Kind { Taken, Refused, NoSuchPrinter, ServiceDown, NotAnswering, Failed } kind = Kind::Failed;
    int jobId = 0;
    QString message;   // the print system's words on a job not taken
};

// What the print service said when asked which printers there are.
struct PrintService {
    enum class State {
        Answers,        // it answered (perhaps with no printer at all)
        NotRunning,     // it is not running (nothing takes the question)
        NotAnswering,   // it took the question but gave no answer in time
    } state = State::Answers;
    QStringList printers;     // every printer it offers ("name", or "name/instance")
    QString defaultPrinter;   // the one that prints when none is chosen; empty when there is no printer
};

// The computer's print system, as the program uses it. Tests put a print system of their own in its place.
// Every question may wait on the print service: it is asked off the window's thread, and a service that does
// not answer is given up after printServiceWaitMs().
class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // Which printers there are and which is the default (from defaultPrinter and running unless a print
    // system says more).
    virtual PrintService ask();
    // True when the print service answers.
    virtual bool running() = 0;
    // The printer that prints when none is chosen: the computer's default printer, else the first it has; empty
    // when it has none (or the print service does not answer).
    virtual QString defaultPrinter() = 0;
    virtual QueueState queueState(const QString &printer) = 0;
    // Hands the finished PDF `file` to the queue of `printer` as one job named `title`.
    virtual JobAnswer submit(const QString &printer, const QString &file, const QString &title, const JobOptions &options) = 0;
};

PrintSystem &printSystem();
// How long the computer's print system waits for an answer of the print service before it gives up, in ms;
// tests make it short.
int printServiceWaitMs();
void setPrintServiceWaitMs(int ms);
// Puts `system` in the place of the computer's print system (nullptr: the computer's again). The caller keeps
// it alive while it is in place.
void setPrintSystem(PrintSystem *system);

// How a print to a printer ended.
struct PrintOutcome {
    enum class Kind {
        Printed,         // the job is in the printer's queue
        Waiting,         // the job is in the queue, but the printer is stopped and holds it
        Cancelled,       // stopped before the job was handed over: nothing was sent
        MayStillPrint,   // stopped while the job was being handed to the print service: it may still print
        SentWhenStopped, // stopped once the job was with the print service, which took it all the same: it is in the queue
        Refused,         // the printer's queue takes no jobs
        NoSuchPrinter,   // the print service does not know the printer
        ServiceDown,     // the print service is not running
        NotAnswering,    // the print service gave no answer in time
        NoSpoolFile,     // its spool file could not be written in the temporary folder (a full disk, say)
        NotLaidOut,      // its pages could not be laid out (the model carries the failure): nothing was sent
        Failed,          // the job could not be made or handed over
    } kind = Kind::Failed;
    QString printer;
    QString message;   // the print system's (or the spool file's) own words, when there are some
    bool sent() const { return kind == Kind::Printed || kind == Kind::Waiting || kind == Kind::SentWhenStopped; }
};

// Prints `pages` on `printer`: the pages are written into a spool file (`progress` hears of every page
// written and may stop the writing) and the file goes to the printer's queue as one job named `title` once
// it is complete. A printer that refuses jobs, or a print service that is down, is found before a page is
// written. Throws nothing: every ending is in the outcome. `handingOver`, when set, hears the outcome of a
// print stopped from the moment the job is being handed to the print service (MayStillPrint), and again once
// the service took the job (SentWhenStopped): a task's work that is left there after a stop has told its
// caller so. A stop asked for up to the moment the job is handed over sends nothing (Cancelled); a model that
// carries a failure of its layout prints nothing (NotLaidOut). A stop that comes later reaches no further into
// the print service: whoever asked for it tells the outcome through stopSeen.
PrintOutcome printOnPrinter(const PageModel &pages, const QString &printer, const QString &title, const JobOptions &options,
                            const Progress &progress = {}, const std::function<void(const PrintOutcome &)> &handingOver = {});
// The outcome of a print whose stop was asked for and seen by whoever asked, told as what it came to: a job the
// printer's queue took all the same (the stop came while the print service had it) is SentWhenStopped, so the
// clerk hears that it prints and where to cancel it; every other ending stays as it was.
PrintOutcome stopSeen(PrintOutcome outcome);
// Tests stop a print in the last moment before its job is handed over: `hook` is called there, on the thread
// that prints, once the job's file is complete (nullptr: nothing is called).
void setBeforeHandOverHook(std::function<void()> hook);

// The words for a print that did not reach the printer (or waits there): `what` names what was printed ("The
// report", "The slip of receipt No. 12"), and the text names the printer, says what happened and what to do.
// Empty for a print that was printed or cancelled.
QString printOutcomeText(const PrintOutcome &outcome, const QString &what);

// The words for a computer on which no printer can be reached (the print service not running or not
// answering, or no printer installed), followed by `soWhat`, which ends the sentence ("the slip is shown in
// the preview."); what to do follows. Empty when the service offers a printer.
QString noPrinterText(const PrintService &service, const QString &soWhat);

} // namespace Reports
