/*
 * Compares the Qt version fixed at compile time with that of the loaded library, and turns a
 * mismatch into a message that is printed, shown in a box and answered with false.
 */
#include "QtVersionCheck.h"
#include "Messages.h"

#include <QVersionNumber>
#include <QtGlobal>

#include <cstdio>

namespace QtVersionCheck {

namespace {
QString g_runningForTests;
}

QString refusal(const QString &built, const QString &running)
{
    const QVersionNumber b = QVersionNumber::fromString(built);
    const QVersionNumber r = QVersionNumber::fromString(running);
    // Patch numbers play no part: built 6.4.2 accepts 6.4.9 and refuses 6.5.0. A text with fewer
    // than two numeric segments, such as an empty one, is refused too.
    if (b.segmentCount() >= 2 && r.segmentCount() >= 2 && b.majorVersion() == r.majorVersion() && b.minorVersion() == r.minorVersion())
        return {};
    return QStringLiteral("Orchardine was built with Qt %1, and this computer now has Qt %2.\n\n"
                          "The program hands the keys typed on to its windows through a part of Qt that changes from "
                          "one version to the next, so it does not start with another Qt than the one it was built "
                          "with: keys typed could be lost.\n\n"
                          "Build it again for this Qt (in the program's source folder: ./build.sh build, as its README "
                          "says), then start it again.")
        .arg(built, running);
}

bool allowsStart()
{
    const QString running = g_runningForTests.isEmpty() ? QString::fromLatin1(qVersion()) : g_runningForTests;
    const QString words = refusal(QStringLiteral(QT_VERSION_STR), running);
    if (words.isEmpty())
        return true;
    // Printed and flushed before the box is opened, so that the words on the standard error do not
    // depend on the box.
    std::fprintf(stderr, "%s\n", qPrintable(words));
    std::fflush(stderr);
    Msg::box(words, Msg::kProgramTitle, Msg::Icon::Critical);
    return false;
}

void setRunningForTests(const QString &version) { g_runningForTests = version; }

} // namespace QtVersionCheck
