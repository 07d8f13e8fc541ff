#pragma once
// A file a work writes in a folder of the clerk's under a name of its own until it is whole (a workbook's part,
// renamed to the workbook's name once packed). While the object lives the file is known to the program: should the
// program end with the work still writing (the quick exit after the end's limit), the end's tidying removes it, so
// that no half-written file is left behind in the clerk's folder. The object itself removes nothing: the work
// renames or removes the file as it ends.
#include <QString>

class UnfinishedFile {
public:
    explicit UnfinishedFile(QString path);
    ~UnfinishedFile();
    UnfinishedFile(const UnfinishedFile &) = delete;
    UnfinishedFile &operator=(const UnfinishedFile &) = delete;

    // The program's end: removes every file whose work has not ended yet, from any thread.
    static void removeAll();

private:
    QString m_path;
    quint64 m_id;
};
