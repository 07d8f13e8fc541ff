/*
 * Talks to the CUPS print service and carries one laid-out print from its page model to a
 * printer's queue. printOnPrinter asks the queue whether it takes jobs, writes the pages to a
 * private PDF, checks once more for a stop, submits the file and looks at the queue again;
 * printOutcomeText turns the result into words for the user. The questions go through the
 * PrintSystem interface, answered by libcups unless setPrintSystem has put another in its place.
 * Each CUPS question opens its own Connection, whose time limit is the shared wait, so a silent
 * service comes back as "not answering" rather than as a hang.
 */
#include "PrintSystem.h"
#include "PrintTable.h"
#include "PrivateFolder.h"
#include "TaskControl.h"
#include "TestHook.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QSizeF>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace Reports {

namespace {

// Milliseconds, shared by all connections: 15000 gives the service 15 seconds to take a
// connection, and as long again for an answer on it.
int g_waitMs = 15000;

// A connection to the computer's print service that gives up once an answer has been awaited for
// printServiceWaitMs(): a service that takes a question and never answers holds nothing for long.
class Connection {
public:
    Connection()
    {
        // Read once, so that connecting and waiting for answers on this connection keep to the
        // same limit even if the setting changes in between.
        const int waitMs = g_waitMs;
        // Cleared first, because an ETIMEDOUT left by some earlier call would make a plain refusal
        // look like a service that does not answer.
        errno = 0;
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, waitMs, nullptr);
        if (!m_http) {
            m_gaveUp = errno == ETIMEDOUT;
            return;
        }
        // The limit is in seconds here but in milliseconds above; dividing by 1000.0 keeps the
        // fraction, so 500 ms becomes 0.5 and not 0.
        httpSetTimeout(m_http, waitMs / 1000.0, &Connection::giveUp, this);
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    // Not copyable: the handle is closed once, by its one owner, and libcups holds this object's
    // address for the timeout callback.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    // Null when nothing took the connection (the service is not running, or did not take it in time).
    http_t *http() const { return m_http; }
    // True once the service was given up for not answering.
    bool gaveUp() const { return m_gaveUp; }

private:
    // libcups calls this when the limit has passed without an answer; it is static because a C
    // callback has no object, which comes in through the user pointer instead. Returning 0 makes
    // the pending call fail, so the caller must look at gaveUp() before it reads meaning into that
    // call's result or error.
    static int giveUp(http_t *, void *self)
    {
        static_cast<Connection *>(self)->m_gaveUp = true;
        return 0;   // no further wait
    }
    http_t *m_http = nullptr;
    bool m_gaveUp = false;
};

// The print system of the computer, spoken to through libcups, each question on a connection of its own
// that gives up on a service that does not answer. A machine without a running print service is answered
// at once (the local service is reached through its socket).
class CupsPrintSystem final : public PrintSystem {
public:
    bool running() override
    {
        Connection c;
        if (!c.http())
            return false;
        // What the answer says does not matter: a service with no default printer replies with an
        // error, and that still shows it is running. cupsDoRequest frees the request, so only the
        // answer is left to delete.
        ippDelete(cupsDoRequest(c.http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
        return !c.gaveUp() && !unreachable(cupsLastError());
    }

    PrintService ask() override
    {
        PrintService out;
        Connection c;
        if (!c.http()) {
            out.state = c.gaveUp() ? PrintService::State::NotAnswering : PrintService::State::NotRunning;
            return out;
        }
        // An empty list has three meanings, told apart in this order: the wait ran out, the
        // service could not be reached, or it answered and has no printers. In the last case the
        // state stays as PrintService starts it.
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(c.http(), &dests);
        if (c.gaveUp())
            out.state = PrintService::State::NotAnswering;
        else if (count <= 0 && unreachable(cupsLastError()))
            out.state = PrintService::State::NotRunning;
        else
            for (int i = 0; i < count; ++i) {
                out.printers << destName(dests[i]);
                if (dests[i].is_default)
                    out.defaultPrinter = out.printers.last();
            }
        cupsFreeDests(count, dests);
        // With no printer marked as default, the first of the list stands in, as it does in
        // defaultPrinter(), so the default is empty only when the list is.
        if (out.defaultPrinter.isEmpty() && !out.printers.isEmpty())
            out.defaultPrinter = out.printers.first();
        return out;
    }

    QString defaultPrinter() override
    {
        Connection c;
        if (!c.http())
            return QString();
        // A null name asks libcups for the user's default destination, which may be an instance;
        // destName keeps that part of the name.
        if (cups_dest_t *dest = cupsGetNamedDest(c.http(), nullptr, nullptr)) {
            const QString name = destName(*dest);
            cupsFreeDests(1, dest);
            return name;
        }
        // After a timeout the second question is not put, since it could cost another full wait on
        // the same silent service.
        if (c.gaveUp())
            return QString();
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(c.http(), &dests);
        const QString first = count > 0 ? destName(dests[0]) : QString();
        cupsFreeDests(count, dests);
        return first;
    }

    // Asks for the queue as a printer first and then as a class, both on the same connection, and
    // returns at the first that exists. When neither does, the kind is left as QueueState starts
    // it, which submit() and printOnPrinter treat as a queue unknown to the service and not as a
    // fault.
    QueueState queueState(const QString &printer) override
    {
        QueueState out;
        Connection c;
        if (!c.http()) {
            out.kind = c.gaveUp() ? QueueState::Kind::NotAnswering : QueueState::Kind::ServiceDown;
            return out;
        }
        const QByteArray name = baseName(printer);
        for (const char *kind : {"printers", "classes"}) {
            char uri[HTTP_MAX_URI];
            // CUPS keeps printers under /printers/ and classes under /classes/. The name is
            // encoded on the way in, so characters with a meaning in a URI do not change the path.
            httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/%s/%s", kind,
                             name.constData());
            ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
            static const char *const wanted[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message"};
            ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
            // The request belongs to cupsDoRequest, which frees it, so each round of the loop
            // builds a new one; the answer is ours and is deleted on every way out of the round.
            const std::unique_ptr<ipp_t, void (*)(ipp_t *)> answer(cupsDoRequest(c.http(), request, "/"), ippDelete);
            // Taken at once, because cupsLastError() tells only of the latest libcups call.
            const ipp_status_t status = cupsLastError();
            if (c.gaveUp()) {
                out.kind = QueueState::Kind::NotAnswering;
                return out;
            }
            if (unreachable(status)) {
                out.kind = QueueState::Kind::ServiceDown;
                return out;
            }
            // IPP numbers its successes below its errors and this is the last success, so an
            // answer such as "ok, some attributes ignored" still counts as found.
            if (!answer || status > IPP_STATUS_OK_EVENTS_COMPLETE)
                continue;   // not a printer of this name: perhaps a class
            if (ipp_attribute_t *a = ippFindAttribute(answer.get(), "printer-state-message", IPP_TAG_TEXT))
                out.message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
            ipp_attribute_t *accepting = ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
            ipp_attribute_t *state = ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM);
            // Refusing is tested before stopped: a queue that is both takes no job at all, while
            // one that is only stopped takes the job and keeps it until it is started again.
            if (accepting && !ippGetBoolean(accepting, 0))
                out.kind = QueueState::Kind::Refusing;
            else if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
                out.kind = QueueState::Kind::Stopped;
            else
                out.kind = QueueState::Kind::Ready;
            return out;
        }
        return out;   // unknown to the local service (a printer it finds on the network when a job comes)
    }

    // Builds the option list from the weakest source to the strongest, sends the file and sorts
    // the failures. cupsAddOption replaces an option of the same name, so a later add wins: a
    // "media" saved with the instance gives way to one in options.further, and that to
    // options.media.
    JobAnswer submit(const QString &printer, const QString &file, const QString &title, const JobOptions &options) override
    {
        JobAnswer out;
        Connection c;
        if (!c.http()) {
            out.kind = c.gaveUp() ? JobAnswer::Kind::NotAnswering : JobAnswer::Kind::ServiceDown;
            return out;
        }
        const QByteArray name = baseName(printer);
        cups_option_t *list = nullptr;
        int count = 0;
        // The options of a printer's instance ("name/instance") lie under those the dialog chose.
        const int slash = printer.indexOf(QLatin1Char('/'));
        // For "office/draft" the slash is at 6: the job goes to the queue "office", and the
        // options saved for "draft" are loaded first. A name without a slash brings in no saved
        // options here.
        if (slash > 0) {
            if (cups_dest_t *dest = cupsGetNamedDest(c.http(), name.constData(), printer.mid(slash + 1).toUtf8().constData())) {
                for (int i = 0; i < dest->num_options; ++i)
                    count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &list);
                cupsFreeDests(1, dest);
            }
        }
        // Adding an option may move the list and change its length, so both are captured by
        // reference and updated with each call.
        auto add = [&](const QString &option, const QString &value) {
            count = cupsAddOption(option.toUtf8().constData(), value.toUtf8().constData(), count, &list);
        };
        for (const auto &[option, value] : options.further)
            add(option, value);
        if (!options.media.isEmpty())
            add(QStringLiteral("media"), options.media);
        // A single copy adds neither option, so a copies value from the instance or from
        // options.further then stays in force.
        if (options.copies > 1) {
            add(QStringLiteral("copies"), QString::number(options.copies));
            add(QStringLiteral("Collate"), options.collate ? QStringLiteral("True") : QStringLiteral("False"));
        }
        switch (options.sides) {
        case JobOptions::Sides::OneSided:
            add(QStringLiteral("sides"), QStringLiteral("one-sided"));
            break;
        case JobOptions::Sides::LongEdge:
            add(QStringLiteral("sides"), QStringLiteral("two-sided-long-edge"));
            break;
        case JobOptions::Sides::ShortEdge:
            add(QStringLiteral("sides"), QStringLiteral("two-sided-short-edge"));
            break;
        }
        if (options.grayscale)
            add(QStringLiteral("print-color-mode"), QStringLiteral("monochrome"));
        // Returns the job's number, or 0 when the job was not taken; the queue gets the bare name,
        // as the instance has already been turned into options.
        out.jobId = cupsPrintFile2(c.http(), name.constData(), QFile::encodeName(file).constData(), title.toUtf8().constData(),
                                   count, list);
        cupsFreeOptions(count, list);
        if (out.jobId > 0) {
            out.kind = JobAnswer::Kind::Taken;
            return out;
        }
        // Status and text are read before anything else is asked, because queueState() below makes
        // libcups calls that would overwrite them.
        const ipp_status_t status = cupsLastError();
        out.message = QString::fromUtf8(cupsLastErrorString());
        if (c.gaveUp()) {
            out.kind = JobAnswer::Kind::NotAnswering;
            return out;
        }
        if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
            out.kind = JobAnswer::Kind::Refused;
            return out;
        }
        if (status == IPP_STATUS_ERROR_NOT_FOUND) {
            out.kind = JobAnswer::Kind::NoSuchPrinter;
            return out;
        }
        // libcups answers a printer it cannot find, or a service it cannot reach, with a fault of its own:
        // the service is asked what became of the printer.
        switch (queueState(printer).kind) {
        case QueueState::Kind::ServiceDown:
            out.kind = JobAnswer::Kind::ServiceDown;
            break;
        case QueueState::Kind::NotAnswering:
            out.kind = JobAnswer::Kind::NotAnswering;
            break;
        case QueueState::Kind::Unknown:
            // The local service has no such queue, but libcups may still know the printer from the
            // network. Then the printer exists and it was the job that failed; otherwise the name
            // itself is wrong.
            out.kind = knownDestination(c.http(), name) ? JobAnswer::Kind::Failed : JobAnswer::Kind::NoSuchPrinter;
            break;
        default:
            out.kind = JobAnswer::Kind::Failed;
            break;
        }
        return out;
    }

private:
    // Gives "name" or "name/instance", the same form that queueState() and submit() take apart
    // again, so a listed name can be handed straight back to them.
    static QString destName(const cups_dest_t &d)
    {
        const QString name = QString::fromUtf8(d.name);
        return d.instance ? name + QLatin1Char('/') + QString::fromUtf8(d.instance) : name;
    }
    // True when libcups knows a printer of this name (one of the service's, or one found on the network).
    static bool knownDestination(http_t *http, const QByteArray &name)
    {
        cups_dest_t *dest = cupsGetNamedDest(http, name.constData(), nullptr);
        cupsFreeDests(dest ? 1 : 0, dest);
        return dest != nullptr;
    }
    // The status libcups leaves when it cannot reach the service; other errors mean that something
    // did answer.
    static bool unreachable(ipp_status_t status) { return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE; }
    // The queue's name without an instance ("name/instance").
    static QByteArray baseName(const QString &printer) { return printer.section(QLatin1Char('/'), 0, 0).toUtf8(); }
};

// Not owned here: whoever sets it keeps it alive while it is in use, and setting null brings the
// CUPS system back.
PrintSystem *g_replacement = nullptr;

// A question to the print service, which may never be answered: a task's work that owns what it uses may be
// left waiting for it after a stop.
template <class Question> auto asked(Question &&question)
{
    // Lives exactly as long as the question, so only the wait for the service is marked as one
    // that may not end, and not the page writing between two questions.
    const MayNotAnswer waiting;
    return question();
}

QString quoted(const QString &printer) { return QStringLiteral("\"%1\"").arg(printer); }

QString notAnsweringWhatToDo()
{
    return QStringLiteral("Wait a moment and try again. If it still does not answer, restart the print service (CUPS), or ask "
                          "whoever looks after this computer to see to it.");
}

QString saying(const QString &message)
{
    // An empty message gives an empty string, so the sentence it is put into reads on without
    // empty brackets.
    return message.isEmpty() ? QString() : QStringLiteral(" (it says: \"%1\")").arg(message);
}

} // namespace

PrintSystem &printSystem()
{
    static CupsPrintSystem computer;
    return g_replacement ? *g_replacement : computer;
}

void setPrintSystem(PrintSystem *system) { g_replacement = system; }

int printServiceWaitMs() { return g_waitMs; }
// Zero and negative values become 1 ms, so a connection has a positive limit whatever is passed.
// Connections already open keep the wait they began with.
void setPrintServiceWaitMs(int ms) { g_waitMs = std::max(1, ms); }

// For print systems that answer only the single questions: the list holds the default printer or
// nothing. running() is asked only when there is no default, since a default already shows that
// the service answers.
PrintService PrintSystem::ask()
{
    PrintService out;
    out.defaultPrinter = defaultPrinter();
    if (!out.defaultPrinter.isEmpty())
        out.printers << out.defaultPrinter;
    else if (!running())
        out.state = PrintService::State::NotRunning;
    return out;
}

namespace {
// Run between the writing of the PDF and the last check for a stop, so a test can ask for a stop
// at just that moment.
TestHook g_beforeHandOver;
} // namespace

void setBeforeHandOverHook(std::function<void()> hook) { g_beforeHandOver.set(std::move(hook)); }

// Each early return before submit() means that nothing was sent. Once submit() has begun that is
// no longer certain, which is why handingOver is told beforehand what to report if the work is
// left waiting there.
PrintOutcome printOnPrinter(const PageModel &pages, const QString &printer, const QString &title, const JobOptions &options,
                            const Progress &progress, const std::function<void(const PrintOutcome &)> &handingOver)
{
    // Fetched once, so all questions about this job go to the same print system.
    PrintSystem &system = printSystem();
    PrintOutcome out;
    out.printer = printer;
    if (!pages.failure.isEmpty()) {
        out.kind = PrintOutcome::Kind::NotLaidOut;
        out.message = pages.failure;
        return out;
    }
    // A queue that takes nothing is told before a page is written.
    const QueueState before = asked([&] { return system.queueState(printer); });
    // Only a missing or silent service and a refusing queue end the print here. A stopped queue
    // still takes jobs, and an unknown one may be a network printer, so both go on to submit().
    if (before.kind == QueueState::Kind::ServiceDown || before.kind == QueueState::Kind::NotAnswering) {
        out.kind = before.kind == QueueState::Kind::ServiceDown ? PrintOutcome::Kind::ServiceDown : PrintOutcome::Kind::NotAnswering;
        return out;
    }
    if (before.kind == QueueState::Kind::Refusing) {
        out.kind = PrintOutcome::Kind::Refused;
        out.message = before.message;
        return out;
    }
    // The job's file is the user's alone, in the program's private folder; the PDF takes its place whole (the
    // writing keeps the file's mode) and goes to the printer only then.
    PrivateFile spool(QStringLiteral("job-XXXXXX.pdf"));
    if (!spool.isOpen()) {
        out.kind = PrintOutcome::Kind::NoSpoolFile;
        out.message = notWrittenWhy(spool.openError(), spool.errorString());
        return out;
    }
    // Closed but kept in scope: the PDF is written under this name, and the object lives until the
    // function returns, after submit() has read the file.
    spool.close();
    const QString file = spool.fileName();
    try {
        renderPageModelToPdf(pages, file, title, progress);
    } catch (const Stopped &) {
        out.kind = PrintOutcome::Kind::Cancelled;
        return out;
    } catch (const std::bad_alloc &) {
        // bad_alloc is itself a std::exception, so it has to be caught ahead of the general
        // handler, which would blame the spool file.
        out.message = QStringLiteral("there is not enough memory to write its pages");
        return out;
    } catch (const std::exception &e) {
        // The pages are laid out already: what fails now is the writing of the file.
        out.kind = PrintOutcome::Kind::NoSpoolFile;
        out.message = QString::fromUtf8(e.what());
        return out;
    }
    // The paper the pages are laid out on, by its name, unless the print says another.
    JobOptions job = options;
    // Named paper sizes are listed upright, so the shorter side goes first: a landscape page of
    // 842 x 595 points is looked up as 595 x 842 and found as A4. A size that matches no named
    // paper comes out as Custom and sets no media, leaving the choice to the queue.
    const QPageSize paper(QSizeF(std::min(pages.width, pages.height), std::max(pages.width, pages.height)), QPageSize::Point);
    if (job.media.isEmpty() && paper.id() != QPageSize::Custom)
        job.media = paper.key();
    // A stop asked for since the last page was written (while the file was closed, say) still sends nothing.
    g_beforeHandOver();
    const int count = pages.pageCount();
    // Reports all pages as done, and a false answer means stop. This is the last point at which a
    // stop surely keeps the job from the printer.
    if (progress && !progress(count, count)) {
        out.kind = PrintOutcome::Kind::Cancelled;
        return out;
    }
    // Handed over as a copy, before the call that may never return: if the work is abandoned
    // inside submit(), this is the outcome that holds, as nobody can then tell whether the job
    // arrived.
    if (handingOver) {
        PrintOutcome stopped = out;
        stopped.kind = PrintOutcome::Kind::MayStillPrint;
        handingOver(stopped);
    }
    const JobAnswer answer = asked([&] { return system.submit(printer, file, title, job); });
    out.message = answer.message;
    switch (answer.kind) {
    case JobAnswer::Kind::Taken: {
        // Taken: a work left from now on has sent the job, whatever the queue says next.
        if (handingOver) {
            PrintOutcome taken = out;
            taken.kind = PrintOutcome::Kind::SentWhenStopped;
            handingOver(taken);
        }
        const QueueState after = asked([&] { return system.queueState(printer); });
        // The job is already in the queue, so only a stopped printer changes the result; a service
        // that falls silent now, or a queue that has just begun to refuse, still counts as
        // printed.
        out.kind = after.kind == QueueState::Kind::Stopped ? PrintOutcome::Kind::Waiting : PrintOutcome::Kind::Printed;
        out.message = after.message;
        break;
    }
    case JobAnswer::Kind::Refused:
        out.kind = PrintOutcome::Kind::Refused;
        // The queue's own message, asked for afresh, replaces the error text of libcups, because
        // it can carry the reason given for refusing jobs.
        out.message = asked([&] { return system.queueState(printer); }).message;
        break;
    case JobAnswer::Kind::NoSuchPrinter:
        out.kind = PrintOutcome::Kind::NoSuchPrinter;
        break;
    case JobAnswer::Kind::ServiceDown:
        out.kind = PrintOutcome::Kind::ServiceDown;
        break;
    case JobAnswer::Kind::NotAnswering:
        out.kind = PrintOutcome::Kind::NotAnswering;
        break;
    case JobAnswer::Kind::Failed:
        out.kind = PrintOutcome::Kind::Failed;
        break;
    }
    return out;
}

// For a stop noticed only after the print had finished: a job that reached the queue is reported
// as sent, so the user learns that it has to be cancelled there. Outcomes in which nothing was
// sent pass through unchanged.
PrintOutcome stopSeen(PrintOutcome outcome)
{
    if (outcome.kind == PrintOutcome::Kind::Printed || outcome.kind == PrintOutcome::Kind::Waiting)
        outcome.kind = PrintOutcome::Kind::SentWhenStopped;
    return outcome;
}

// An empty result means there is nothing to tell the user, as after a finished print or one
// cancelled before it was sent.
QString printOutcomeText(const PrintOutcome &o, const QString &what)
{
    const QString printer = quoted(o.printer);
    switch (o.kind) {
    case PrintOutcome::Kind::Printed:
    case PrintOutcome::Kind::Cancelled:
        return QString();
    case PrintOutcome::Kind::MayStillPrint:
        // The values go into one arg() call, which fills all places in a single pass; with chained
        // calls, a title containing "%2" would have the printer's name put into it.
        return QStringLiteral("%1 was being handed to the print service when you stopped: it may still print on the printer %2.\n\n"
                              "See that printer's queue (in the computer's printer settings) and cancel the job there if it "
                              "should not print, before you print again.")
            .arg(what, printer);
    case PrintOutcome::Kind::SentWhenStopped:
        return QStringLiteral("%1 had already gone to the print service when you stopped: it was sent to the printer %2 and is in "
                              "that printer's queue.\n\n"
                              "See that printer's queue (in the computer's printer settings) and cancel the job there if it "
                              "should not print, before you print again.")
            .arg(what, printer);
    case PrintOutcome::Kind::Waiting:
        return QStringLiteral("%1 was sent to the printer %2, but that printer is stopped%3: the print waits in its queue and "
                              "comes out once the printer is started again.")
            .arg(what, printer, saying(o.message));
    case PrintOutcome::Kind::Refused:
        return QStringLiteral("%1 was not printed: the printer %2 is not accepting print jobs%3.\n\nHave the printer set to accept "
                              "jobs again in the computer's printer settings, or choose another printer, and print again.")
            .arg(what, printer, saying(o.message));
    case PrintOutcome::Kind::NoSuchPrinter:
        return QStringLiteral("%1 was not printed: the print system does not know the printer %2.\n\nChoose another printer, "
                              "or have this one installed again, and print again.")
            .arg(what, printer);
    case PrintOutcome::Kind::ServiceDown:
        return QStringLiteral("%1 was not printed: the print service of this computer is not running, so the printer %2 "
                              "cannot be reached.\n\nStart the print service (CUPS), or ask whoever looks after this computer to "
                              "start it, and print again.")
            .arg(what, printer);
    case PrintOutcome::Kind::NotAnswering:
        return QStringLiteral("%1 was not printed: the print service of this computer does not answer, so the printer %2 cannot be "
                              "reached.\n\n%3")
            .arg(what, printer, notAnsweringWhatToDo());
    case PrintOutcome::Kind::NoSpoolFile:
        return QStringLiteral("%1 was not printed: its pages could not be written for the printer in the temporary folder \"%2\"%3.\n\n"
                              "Make room on the disk of that folder, or see that the folder is there and can be written, then "
                              "print again.")
            .arg(what, printFolder(), o.message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(o.message));
    case PrintOutcome::Kind::NotLaidOut:
        return QStringLiteral("%1 was not printed: its pages could not be laid out%2. Nothing was sent to the printer %3.")
            .arg(what, o.message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(o.message), printer);
    case PrintOutcome::Kind::Failed:
        break;
    }
    // Failed ends up here. With the message "Bad file" the first sentence ends in the printer's
    // name followed by ": Bad file."; without a message the full stop comes right after the name.
    return QStringLiteral("%1 was not printed on the printer %2%3.\n\nCheck the printer and print again.")
        .arg(what, printer, o.message.isEmpty() ? QString() : QStringLiteral(": ") + o.message);
}

// soWhat finishes the sentence, so it starts in lower case and brings its own full stop, as in
// "nothing was printed.". The state is looked at before the list, because an empty list means
// "none installed" only when the service answered.
QString noPrinterText(const PrintService &service, const QString &soWhat)
{
    switch (service.state) {
    case PrintService::State::NotRunning:
        return QStringLiteral("The print service of this computer is not running, so no printer can be reached and %1\n\nStart the "
                              "print service (CUPS), or ask whoever looks after this computer to start it.")
            .arg(soWhat);
    case PrintService::State::NotAnswering:
        return QStringLiteral("The print service of this computer does not answer, so no printer can be reached and %1\n\n%2")
            .arg(soWhat, notAnsweringWhatToDo());
    case PrintService::State::Answers:
        break;
    }
    // An empty text says that there is a printer to choose and nothing to explain.
    if (!service.printers.isEmpty())
        return QString();
    return QStringLiteral("No printer is installed on this computer, so %1\n\nInstall a printer in the computer's printer settings, "
                          "or ask whoever looks after this computer to install one.")
        .arg(soWhat);
}

} // namespace Reports
