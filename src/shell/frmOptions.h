#pragma once
// The options window "OPTIONS": the four receipt options of the current company, the single row
// of its Options table (heading of the grouped one-time charges, grouping them on the slip,
// printing the slip without preview, locking the proposed receipt number).
#include <QWidget>

class QCheckBox;
class QLineEdit;
class mgButton;

class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(QWidget *parent = nullptr);
    void update();   // cmdUpdate

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showOptions();

    QLineEdit *txtOT6 = nullptr;
    QCheckBox *chkGroupAnnualCharges = nullptr;
    QCheckBox *chkPrint = nullptr;
    QCheckBox *chkLockReceipt = nullptr;
    mgButton *cmdUpdate = nullptr;
    mgButton *cmdClose = nullptr;
};
