// Writes the placeholder student photo "HAPPY.jpg" into the folder given (the program folder).
#include "PlaceholderPhoto.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: orchardine-placeholder FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    if (!PlaceholderPhoto::write(QDir(folder).filePath(QStringLiteral("HAPPY.jpg")))) {
        std::fprintf(stderr, "cannot write HAPPY.jpg\n");
        return 1;
    }
    return 0;
}
