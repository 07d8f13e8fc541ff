// orchardine-pack: packs any file into the backup container format, or unpacks a container.
//
//   orchardine-pack pack IN OUT      IN packed into the container OUT
//   orchardine-pack unpack IN OUT    the container IN unpacked into OUT
//
// OUT is written to a work file beside it and replaces an existing OUT only when complete. Exit status 0 on
// success, 1 when the work failed, 2 for a wrong command line; the reason goes to stderr.
#include "clsHuffman.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

void say(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
}

int usage()
{
    say(QStringLiteral("usage: orchardine-pack pack IN OUT\n"
                       "       orchardine-pack unpack IN OUT"));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return usage();
    const QString &mode = args[1];
    const QString in = args[2], out = args[3];
    if (mode != QLatin1String("pack") && mode != QLatin1String("unpack"))
        return usage();
    if (QFileInfo(in).isDir()) {
        say(QStringLiteral("orchardine-pack: \"%1\" is a folder, not a file").arg(QDir::toNativeSeparators(in)));
        return 1;
    }
    try {
        clsHuffman huffman;
        if (mode == QLatin1String("pack"))
            huffman.EncodeFile(in, out);
        else
            huffman.DecodeFile(in, out);
    } catch (const HuffmanError &e) {
        say(QStringLiteral("orchardine-pack: %1: %2").arg(QDir::toNativeSeparators(in), e.description()));
        return 1;
    } catch (const std::exception &e) {
        say(QStringLiteral("orchardine-pack: %1: %2").arg(QDir::toNativeSeparators(in), QString::fromLocal8Bit(e.what())));
        return 1;
    }
    return 0;
}
