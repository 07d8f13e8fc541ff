#pragma once
// The plan window: the amount of one fee head (frmFeesPlan, "CONFIGURE FEES PLAN") or of one
// transport route (frmRoutePlan, "CREATE ROUTE PLAN") for chosen classes and categories. One
// window with the settings of its kind.
//
// States, kept in the captions of the buttons: browsing (cmdAdd "&Add", cmdClose "&Close"),
// entering a new plan (cmdAdd "&Save", cmdClose "&Cancel") and editing a loaded plan (cmdAdd
// disabled, cmdClose "&Cancel").
#include "FeeEntryWindow.h"
#include "FeeSetup.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class frmPlanWindow : public FeeEntryWindow {
    Q_OBJECT
public:
    explicit frmPlanWindow(FeeSetup::PlanKind kind, QWidget *parent = nullptr);
    FeeSetup::PlanKind kind() const { return m_kind; }

    // The handlers, as the controls call them (Add and Close: FeeEntryWindow).
    void cmdUpdate_Click() override;
    void cmdDelete_Click() override;
    void lv1_DblClick();
    void cboMaster_LostFocus();
    void FillPlanList();

    QLabel *lblHeader = nullptr;
    QGroupBox *fraInformation = nullptr;   // fraFeesInformation / fraRouteInformation
    QComboBox *cboMaster = nullptr;        // cboFeesName / cboRouteName
    QLineEdit *txtValue = nullptr;         // txtFeesValue / txtRouteValue
    QTreeWidget *lvClass = nullptr;
    QTreeWidget *lvCategory = nullptr;
    QLineEdit *txtSearch1 = nullptr;       // class
    QLineEdit *txtSearch2 = nullptr;       // head or route
    QLineEdit *txtSearch3 = nullptr;       // category
    QLineEdit *txtSearch4 = nullptr;       // value
    QTreeWidget *lv1 = nullptr;
    QLineEdit *txtPlanID = nullptr;        // txtFeesPlanID / txtRoutePlanID, in a frame never shown

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void AddEntry() override;
    void SaveEntry() override;
    void CancelEntry() override;

private:
    const FeeSetup::PlanSettings &settings() const { return FeeSetup::planSettings(m_kind); }
    void ClearPlanEntry();
    void ColourTextBoxes();
    void FillMasterBox();
    void FillChoices(QTreeWidget *list, const QVector<FeeSetup::Pick> &picks);
    void LoadPlanForEdit(qint64 planId);
    FeeSetup::PlanEntry ReadEntry() const;
    QVector<FeeSetup::Pick> Ticked(QTreeWidget *list) const;
    void ShowSkipped(const FeeSetup::PlanOutcome &o);
    void BackToBrowsing();
    // The plan number of the entry (0: none), and its text in txtPlanID.
    void ShowPlanId(qint64 id);

    FeeSetup::PlanKind m_kind;
    qint64 m_planId = 0;
};

class frmFeesPlan : public frmPlanWindow {
    Q_OBJECT
public:
    explicit frmFeesPlan(QWidget *parent = nullptr) : frmPlanWindow(FeeSetup::PlanKind::Fees, parent) {}
};

class frmRoutePlan : public frmPlanWindow {
    Q_OBJECT
public:
    explicit frmRoutePlan(QWidget *parent = nullptr) : frmPlanWindow(FeeSetup::PlanKind::Route, parent) {}
};
