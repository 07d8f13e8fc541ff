/*
 * Declares three independent windows with no shared state; load prepares each one, and two of them
 * take their company from the picker through receiveCompanyPick.
 */
#pragma once
// "Delete Company", "Database Path" and "Map Company Path": removing a company, the data folder,
// and a company's path in the company register.
#include "frmSelectCompany.h"
#include <QWidget>

class QLineEdit;
class mgButton;

class frmDeleteCompany : public QWidget, public CompanyPickTarget {
    Q_OBJECT
public:
    explicit frmDeleteCompany(QWidget *parent = nullptr);
    void load();
    // May be called repeatedly; the latest pick replaces the one before.
    void receiveCompanyPick(const CompanyPick &pick) override;
    void cmdDelete_Click();

private:
    mgButton *cmdSelectCompany, *cmdDelete, *cmdClose;
    QLineEdit *txtCompany, *txtCompanyID, *txtPassword;
};

class frmChangeDatabasePath : public QWidget {
    Q_OBJECT
public:
    explicit frmChangeDatabasePath(QWidget *parent = nullptr);
    void load();
    void cmdChange_Click();
    // Stores the path shown in the box; cmdChange_Click on its own stores nothing.
    void cmdSave_Click();

private:
    mgButton *cmdChange, *cmdSave, *cmdClose;
    QLineEdit *txtPath;
};

class frmMapCompanyPath : public QWidget, public CompanyPickTarget {
    Q_OBJECT
public:
    explicit frmMapCompanyPath(QWidget *parent = nullptr);
    void load();
    void receiveCompanyPick(const CompanyPick &pick) override;
    void cmdBrowse_Click();
    // Needs a company delivered by receiveCompanyPick, and closes the window only when a register
    // entry was changed.
    void cmdMapPath_Click();

private:
    mgButton *cmdSelectCompany, *cmdBrowse, *cmdMapPath, *Command1;
    QLineEdit *txtCompanyName, *txtCompany, *txtCompanyID, *txtPath;
};
