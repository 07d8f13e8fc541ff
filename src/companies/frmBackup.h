#pragma once
// "Backup" and "Restore": a company's database packed into a backup file, and a backup file put
// back in place of a company's database.
#include "frmSelectCompany.h"
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class ProgressBar;
class clsHuffman;
class mgButton;

class frmBackup : public QWidget, public CompanyPickTarget {
    Q_OBJECT
public:
    explicit frmBackup(QWidget *parent = nullptr);
    void load();
    void receiveCompanyPick(const CompanyPick &pick) override;
    void cmdBrowse_Click();
    void cmdCreateBackup_Click();
    bool busy() const { return m_busy; }
    // The file a backup goes to with the present pick and folder.
    QString backupFile() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void progress(int procent);
    mgButton *cmdSelectCompany, *cmdBrowse, *cmdCreateBackup, *Command1;
    QLineEdit *txtCompanyName, *txtCompany, *txtCompanyID, *txtPath;
    QLabel *Label3;
    ProgressBar *ProgressBar1;
    clsHuffman *Huffman;
    QString m_folder;          // the folder of this window's own pick
    QString m_folderName;      // its last path element, for companies outside the register
    bool m_registered = false;
    bool m_busy = false;
};

class frmRestore : public QWidget, public CompanyPickTarget {
    Q_OBJECT
public:
    explicit frmRestore(QWidget *parent = nullptr);
    void load();
    void receiveCompanyPick(const CompanyPick &pick) override;
    // Shows `folder` in the folder and file lists (the drive list follows).
    void showFolder(const QString &folder);
    // A drive chosen in the drive list; a drive that cannot be read falls back to the system drive.
    void Drive1_Change(const QString &drive);
    void File1_Click(const QString &name);
    void cmdRestore_Click();
    bool busy() const { return m_busy; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void progress(int procent);
    mgButton *cmdSelectCompany, *cmdRestore, *cmdExit;
    QLineEdit *txtCompanyName, *txtCompany, *txtCompanyID;
    QComboBox *Drive1;
    QListWidget *Dir1, *File1;
    QLabel *Label1_1, *Label3, *lblFolder;
    ProgressBar *ProgressBar1;
    clsHuffman *Huffman;
    QString m_folder;
    QString m_dir;
    bool m_busy = false;
};
