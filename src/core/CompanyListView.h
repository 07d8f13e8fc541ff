#pragma once
// The part the company list and the company picker share: the data-folder box, the list of
// companies found below it, and their keys (F2 type a folder, F3 choose one, Enter in the box
// lists the typed folder, F7 compacts the selected company, Enter / double-click picks it).
#include "CompanyWalk.h"
#include "Messages.h"
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CompanyListView : public QObject {
    Q_OBJECT
public:
    struct Options {
        ErrorForm listKeyErrors = ErrorForm::Short;          // how a failed key of the list (F3, F7) is reported
        ErrorForm folderKeyErrors = ErrorForm::VendorInformation;   // and a failed key of the path box
    };
    CompanyListView(QWidget *window, QLineEdit *pathBox, QTreeWidget *list, Options options);

    // Shows the stored data folder in the box and lists it; a folder that does not exist gives
    // "Path is not Valid" / "Please Enter a valid path" (no icon, no title). Trapped (short form).
    void listStoredFolder();
    // Lists `text` (a folder as typed or stored) into the list; false when it does not exist. A school that
    // other programs keep busy is waited for as a save waits (a task, with the one progress box, when the
    // walk's moment does not do) and listed, unread with a plain word beside it when the wait did not do.
    bool listFolder(const QString &text);

    int rowCount() const;
    // Name, file and folder of the selected row; empty when the list is empty. A school listed unread has
    // no name and says why in `unread`.
    CompanyEntry selected() const;
    // Selects the row of the company in `folder`; false when none is listed.
    bool select(const QString &folder);
    QTreeWidget *list() const { return m_list; }
    QLineEdit *pathBox() const { return m_path; }

    // The refresh of the company database `file` (F7 after its question): compacted, damage that lies only
    // in indexes mended, "Company has been refreshed successfully"; a failure is reported in `errors`.
    // Nothing starts while a window holds an entry not saved: the clerk is told which. The refresh runs as a
    // task with the one progress box (LongTask), the window answering meanwhile; a stop leaves the file as it
    // was and says nothing more. True when it was refreshed.
    static bool refreshCompanyFile(const QString &file, ErrorForm errors);

    // Every company list open reads the school of the database `file` again, for its row to say what is now
    // true of it: called once a refresh, a restore or a backup of it has succeeded (a school listed unread while
    // another program kept it busy is read by its name then). A school still busy is waited for as the listing
    // waits for one; one that is no longer a school goes from the list.
    static void readSchoolAgain(const QString &file);

    // The folder chooser behind F3 (tests replace it). Returns an empty text when cancelled.
    static std::function<QString(QWidget *)> &folderChooser();

signals:
    void picked(const CompanyEntry &entry);          // Enter or double-click on a row
    void selectionMoved(const QString &folder);      // the selected row's folder (empty: no row selected)
    void escapePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QVector<CompanyEntry> &rows);
    // Reads the row of the database `file` again, if the list has one (readSchoolAgain).
    void readRowAgain(const QString &file);
    // Reads again the schools of `rows` that could not be read (CompanyWalk::readAgain) as a task.
    void readUnread(QVector<CompanyEntry> &rows);
    void unlockPathBox();
    void lockPathBox();
    void chooseFolder(ErrorForm form);
    void listTypedFolder();
    void refreshSelected();
    void pickSelected();
    void invalidFolderBox();

    QWidget *m_window;
    QLineEdit *m_path;
    QTreeWidget *m_list;
    Options m_options;
};
