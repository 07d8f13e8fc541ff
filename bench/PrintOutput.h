// What a print produced, so that a benchmark that times the program's print against a baseline of the same
// print compares what both made as well as how long they took: the number of pages, and what page 1, the last
// page (where a report's totals stand) and every page say (a digest of each page's texts, line by line).
// A difference is a failed run of the benchmark (Bench::fail: a FAILED line, exit code 1).
#pragma once

#include "BenchMain.h"
#include "PageModel.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>
#include <string>

namespace Bench {

struct PrintOutput {
    int pages = 0;
    QByteArray firstPage, lastPage, everyPage;   // digests of their texts, in hex

    // What every page of `model` says (laid out to its end: a page footer still saying "Page 1 of …" differs from
    // the finished one).
    static PrintOutput of(const Reports::PageModel &model)
    {
        PrintOutput out;
        out.pages = model.pageCount();
        QCryptographicHash every(QCryptographicHash::Sha1);
        for (int p = 0; p < out.pages; ++p) {
            QCryptographicHash page(QCryptographicHash::Sha1);
            for (const QString &line : model.pageLines(p)) {
                page.addData(line.toUtf8());
                page.addData(QByteArrayView("\n"));
            }
            const QByteArray digest = page.result().toHex();
            every.addData(digest);
            if (p == 0)
                out.firstPage = digest;
            if (p == out.pages - 1)
                out.lastPage = digest;
        }
        out.everyPage = every.result().toHex();
        return out;
    }

    // As one line a child process writes ("print_output PAGES FIRST LAST EVERY"), and read back from it.
    QByteArray line() const
    {
        return "print_output " + QByteArray::number(pages) + ' ' + firstPage + ' ' + lastPage + ' ' + everyPage;
    }
    static std::optional<PrintOutput> fromLine(const QByteArray &line)
    {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() != 5 || parts[0] != "print_output")
            return std::nullopt;
        bool ok = false;
        PrintOutput out{parts[1].toInt(&ok), parts[2], parts[3], parts[4]};
        return ok ? std::optional<PrintOutput>(out) : std::nullopt;
    }

    // What differs between the program's print and its baseline's, in words; empty when they agree.
    static std::string difference(const PrintOutput &program, const PrintOutput &baseline)
    {
        if (program.pages != baseline.pages)
            return std::to_string(program.pages) + " pages against " + std::to_string(baseline.pages);
        if (program.firstPage != baseline.firstPage)
            return "page 1 says something else";
        if (program.lastPage != baseline.lastPage)
            return "the last page (its totals) says something else";
        if (program.everyPage != baseline.everyPage)
            return "a page between the first and the last says something else";
        return {};
    }
};

// Fails the run (a FAILED line naming `what`, exit code 1) when the program's print and its baseline's differ.
// When one of the two is missing (its run left out by a filter, or failed: its own FAILED line says so), the
// other is compared with nothing: a "nothing compared" line, and exit code 2 unless a run failed. Nothing when
// both are missing (neither chosen).
inline void comparePrints(const std::string &what, const std::optional<PrintOutput> &program,
                          const std::optional<PrintOutput> &baseline)
{
    if (!program && !baseline)
        return;
    if (!program || !baseline) {
        nothingCompared(what, !program ? "the program's print was not made (its run left out by a filter, or failed)"
                                       : "its baseline's print was not made (its run left out by a filter, or failed)");
        return;
    }
    const std::string d = PrintOutput::difference(*program, *baseline);
    if (!d.empty())
        fail(what + ": " + d);
    else
        std::printf("same print: %s: %d pages, page 1, the last page and every page say the same\n", what.c_str(),
                    program->pages);
}

// The pages of a PDF written by Qt: its page objects ("/Type /Page", not "/Type /Pages"); -1 when it cannot be read.
inline int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    int n = 0;
    for (qsizetype at = b.indexOf("/Type /Page"); at >= 0; at = b.indexOf("/Type /Page", at + 1))
        if (at + 11 >= b.size() || b[at + 11] != 's')
            ++n;
    return n;
}

} // namespace Bench
