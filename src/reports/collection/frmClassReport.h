#pragma once
// The class report: the students chosen by up to three student fields and a status, in order of
// class and roll number, counted, and printed as the class report.
#include "ClassReport.h"
#include "ReportWindowFrame.h"

class frmClassReport : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmClassReport(QWidget *parent = nullptr);

    // Lists the students of the choice now in the choosers and boxes.
    // Reads the students of the choice; false when the clerk stopped the read (the list stays as it was).
    bool BuildStudentQuery();
    void FillStudentList();
    void printReport();

private:
    ClassReport::Choice currentChoice() const;
    QComboBox *cboSearch, *cboSearch1, *cboSearch2, *cboSearch3;
    QLineEdit *txtSearch, *txtSearch1, *txtSearch2, *txtNetFees;
    QVector<ClassReport::StudentRow> m_rows;   // the students the list shows
    bool m_queryFailed = false;
};
