// Restores two backups over one company by turns, through the restore the restore window uses, and
// prints the number of each restore once it is complete.
#include "BackupRestore.h"
#include "CompanyFiles.h"
#include "CrashChild.h"
#include "clsHuffman.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER BACKUP1 BACKUP2\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString backups[2] = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    CrashChild::say("S\n");
    clsHuffman h;
    try {
        for (int n = 0;; ++n) {
            Companies::restoreCompany(backups[n % 2], folder, h);
            CrashChild::say("R %d\n", n);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}
