#pragma once
// The fees structure window: what a class, category and route are charged over the year.
#include "ReportWindowFrame.h"
#include "registers/RegisterList.h"

class QComboBox;

class frmFeesStructure : public ReportWindowFrame {
    Q_OBJECT
public:
    frmFeesStructure();
    void LoadStructure();    // OK
    void PrintStructure();   // Print

private:
    ReportList *lv1 = nullptr;
    QComboBox *cboClassName = nullptr, *cboCategoryName = nullptr, *cboRouteName = nullptr;
    Registers::ListTable m_shown;
    QString m_title;          // the title of the choice the list was filled for
};

class frmFeesCategoryWiseDetails : public ReportWindowFrame {
    Q_OBJECT
public:
    frmFeesCategoryWiseDetails();
    void LoadDetails();
    void PrintDetails();

private:
    ReportList *lv1 = nullptr;
    QComboBox *cboCategoryName = nullptr;
    Registers::ListTable m_shown;
    QString m_title;
};
