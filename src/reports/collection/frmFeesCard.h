#pragma once
// The fees card of one student: found by admission number; OK fills the month grid (what was paid
// per fee head and calendar month in the period) and the list of every receipt of the student.
#include "FeesCard.h"
#include "ReportWindowFrame.h"

#include <optional>

class frmFeesCard : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmFeesCard(QWidget *parent = nullptr);

    // Enter in the admission box: finds the student and shows the name, father and class.
    void findStudent();
    // OK: the month grid and the receipt list of the student last found.
    void showCard();
    void printReport();

private:
    QLineEdit *txtRegnNo, *txtStudentID, *txtStudent1, *txtStudent2, *txtStudent3;
    // The student last found, and the student whose card the lists show.
    std::optional<FeesCard::Student> m_found;
    std::optional<FeesCard::Student> m_shown;
    // The rows the month grid and the receipt list show.
    QVector<FeesCard::GridRow> m_grid;
    QVector<FeesCard::ReceiptRow> m_receipts;
};
