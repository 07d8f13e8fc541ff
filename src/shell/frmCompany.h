#pragma once
// The school information window "School Information": the school's name, affiliation, address,
// contact details and session name, the single row of the current company's Company table.
#include <QWidget>

class QLineEdit;
class mgButton;

class frmCompany : public QWidget {
    Q_OBJECT
public:
    explicit frmCompany(QWidget *parent = nullptr);

    void update();   // cmdUpdate
    // The boxes in tab order with the column each shows.
    struct Field { QLineEdit *box; const char *column; };
    QVector<Field> fields() const { return m_fields; }

private:
    void clearBoxes();
    void showRow();

    QVector<Field> m_fields;
    QLineEdit *txtCompanyName = nullptr;
    mgButton *cmdUpdate = nullptr;
    mgButton *cmdClose = nullptr;
};
