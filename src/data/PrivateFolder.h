#pragma once
// This running copy's own folder in the system's temporary folder, for whatever the program keeps of a school
// outside the school's folder (a print, its laid-out pages, a printer job's file, a check's copy of the school):
// only this user may enter it (mode 0700), its name is not to be guessed, and a lock file in it (QLockFile)
// tells the other copies that its copy is running. Each file made there (PrivateFile) is the user's alone
// (0600), made anew under a name of its own: never an existing file, never one a link points to. The folder
// goes with the last file in it (its lock last). A copy that was killed leaves its folder behind; the next start
// of any copy, and the next file any copy makes, remove it (and every other folder whose lock no one holds),
// never a folder of a running copy.
#include <QString>
#include <QTemporaryFile>
#include <memory>

class PrivateFolder {
public:
    // The copy's folder in the temporary folder as it is named now (QDir::tempPath()), shared by everything the
    // copy keeps there until the last of it lets the folder go; made when there is none. The folders that
    // copies no longer running left in the temporary folder are removed first. Null, with `error` set (when
    // given) to what the system said, when the folder cannot be made.
    static std::shared_ptr<PrivateFolder> hold(QString *error = nullptr);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    QString path() const;
    // Removes from `tempFolder` the folders of copies of the program that no longer run (their lock free:
    // killed, or the computer started again; or without their lock, an empty one once a few seconds old), and the print files and printer jobs' folders that earlier
    // versions of the program left there when they ended without tidying up; what a running copy still uses,
    // or another user's, stays.
    static void removeLeftovers(const QString &tempFolder);
    // The program's end: removes this copy's folders with all in them, whatever still holds them (a window
    // never closed, a work still running), their locks too. From then on no file is made there (nor a folder
    // anew): a work still running is refused.
    static void removeOwn();

    struct Impl;

private:
    explicit PrivateFolder(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d;
};

// The temporary folder as the clerk knows it, for a message: the system's (QDir::tempPath()), or, when the
// folder TMPDIR names is gone (the system's is then no name at all), that name as it was given.
QString temporaryFolderName();

// True when a write that failed with the system's error `error` (errno) failed for want of room: the disk full,
// the user's share of it used up, or the file at the largest size the system lets the program write (a limit
// set with `ulimit -f`, its signal ignored).
bool outOfRoom(int error);

// Why a file could not be made or written in a folder, for a message that names the folder: the cause in the
// program's own words for the system's error `error` (errno) when it tells one (no room on the disk, no leave to
// write there, a disk that can only be read, the folder gone); else `systemWords` (what the device says), when they
// say more than that something failed, or that a write failed.
QString notWrittenWhy(int error, const QString &systemWords);

namespace PrivateFolderDetail {
// The folder a PrivateFile holds, made before the file and let go after it.
struct Hold {
    Hold();
    QString why;      // what the system said when the folder could not be made
    int whyError = 0; // the system's error (errno) when the folder, or the file made in it, could not be made
    std::shared_ptr<PrivateFolder> folder;
};
} // namespace PrivateFolderDetail

// A file of this copy's private folder (PrivateFolder): made and opened at once, empty, 0600, under the name
// `pattern` with its "XXXXXX" replaced by letters no one can guess ("report-XXXXXX.db"); removed when the
// object goes (the folder with it, when it was the last thing there). isOpen() is false, errorString() saying
// why, when the folder or the file could not be made, and openError() the system's error (errno; 0 when it gave
// none). It may be closed and written again by its name.
class PrivateFile : private PrivateFolderDetail::Hold, public QTemporaryFile {
public:
    explicit PrivateFile(const QString &pattern);
    ~PrivateFile() override;

    int openError() const { return whyError; }
    // Writes `bytes` at the end of the open file and hands them to the system, whole or not at all: 0 once they
    // are written, else the system's error (errno; -1 when it gave none), what was written of them taken back.
    // The device's own error says no more than that a write fell short when the disk filled part-way through it.
    int append(const QByteArray &bytes);
};
