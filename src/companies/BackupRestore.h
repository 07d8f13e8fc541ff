#pragma once
// Backing a company's database up into a packed backup file, and restoring one.
#include <QString>

class clsHuffman;

namespace Companies {

// The number of the refusal of a damaged backup file by the restore.
inline constexpr qint64 ErrDamagedBackup = 3049;

// The backup file for a company: folder, "/", the id, "_", the name, "_Backup.bk". A character that
// a file name may not hold ("/", "\", ":", "*", "?", quotes, "<", ">", "|", control characters) is
// replaced by "-", so the name never makes a path of its own.
QString backupFileName(const QString &folder, const QString &id, const QString &companyName);
QString safeFileNamePart(const QString &text);

// Backs the company in `companyFolder` up into `backupFile`, whose Progress the caller may follow from
// 0 to 100. The database's pages are read into memory under one read transaction (a consistent
// snapshot; another copy of the program saving meanwhile waits only that long), then checked and
// packed from memory once the transaction has ended: packing takes seconds for a large school, and a
// read transaction held that long would make the other copy's saves wait as long or be refused as
// busy. Only without memory for the pages (see setPageMemoryLimit) are they packed straight from the
// file, under the read transaction, which then lasts until the backup is written. A database kept
// with a write-ahead log is copied through the engine into memory first (0 to 30) and packed from
// there. The database is checked meanwhile as thoroughly as the refresh checks it (every index
// against its table), as a restore checks a backup; the backup file ends in a SHA-256 digest of
// the pages it holds, which the restore proves them against. An earlier backup of that name is
// replaced only once the new one is complete and the check has passed. A damaged database (an empty
// file too) raises DbError DatabaseCheck::ErrDamaged with a text that names the file, what the check
// found and the restore of the last good backup. On any failure (a damaged database, the target
// folder cannot be written, the disk fills, another program holds the database) DbError is raised,
// no work file stays, an earlier backup stays as it was and the database is untouched.
// Another copy of the program saving meanwhile is waited for as a save waits for it (in short steps,
// up to five seconds); only a database held longer is refused as in use (ErrFileInUse), saying so.
// Meant to run off the window's thread: it reports through `huffman`'s Progress on its own thread
// and ends with HuffmanError Kind::Stopped, undone as a failure is, once `huffman`'s stop is asked; it calls
// no event loop.
void backupCompany(const QString &companyFolder, const QString &backupFile, clsHuffman &huffman);

// The most bytes of pages the backup copies into memory; a larger database, or one for which the
// system has no memory, is packed straight from the file. Negative (the start): no limit but the
// system's.
void setPageMemoryLimit(qint64 bytes);

// Restores `backupFile` over the database of `companyFolder`: the backup is unpacked into memory,
// proven against the digest it ends in (a backup made before digests has the container's own checks
// alone) and checked to be an intact company database as thoroughly as the backup checks; a damaged
// backup is refused with a text that names the file and says the school was left as it was; then every connection of the program to the database is
// closed and the restored pages are written into the database file in one transaction of the engine.
// The file keeps its identity: another copy of the program working in it keeps a valid connection,
// its saves wait for the restore or are refused as busy, and none goes to a replaced file. A file in
// place that is no database at all is replaced in one rename instead. On any failure DbError is
// raised, the company database is untouched and no work file stays. Another copy of the program
// saving meanwhile is waited for as for the backup. Progress and stop as for the backup: a stop asked
// before the change is complete leaves the database as it was (the change is rolled back through the
// journal). Run on the window's thread, it closes the program's own connections to the database
// before the change is complete; run on another, its caller closes them first (closeConnectionsTo).
void restoreCompany(const QString &backupFile, const QString &companyFolder, clsHuffman &huffman);

} // namespace Companies
