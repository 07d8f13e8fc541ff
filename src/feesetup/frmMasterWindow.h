#pragma once
// The master window of a table of named rows with a frequency and twelve month flags: the fee
// heads (frmFees, "CREATE FEES HEADING") and the transport routes (frmRoute, "CREATE ROUTE
// MASTER") are this one window with their own settings.
//
// States, kept in the captions of the buttons: browsing (entry frame disabled), adding (cmdAdd
// reads "&Save") and editing (a row loaded, cmdAdd disabled, cmdClose reads "&Cancel").
#include "FeeEntryWindow.h"
#include "FeeSetup.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class ZereZive;

class frmMasterWindow : public FeeEntryWindow {
    Q_OBJECT
public:
    explicit frmMasterWindow(FeeSetup::MasterKind kind, QWidget *parent = nullptr);
    FeeSetup::MasterKind kind() const { return m_kind; }

    // The handlers, as the controls call them (Add and Close: FeeEntryWindow).
    void cmdUpdate_Click() override;
    void cmdDelete_Click() override;
    void lv1_DblClick();
    void FillList();

    QLabel *lblHeader = nullptr;
    QLineEdit *txtID = nullptr;        // txtFeesID / txtRouteID
    QLineEdit *txtName = nullptr;      // txtFeesName / txtRouteName
    QComboBox *cboFrequency = nullptr; // cboFeesFrequency / cboRouteFrequency
    QLabel *lblMsg = nullptr;
    QGroupBox *fraInformation = nullptr;
    std::array<QCheckBox *, 12> chkMonth{};
    QLineEdit *txtSearch = nullptr;
    QLineEdit *txtSearch1 = nullptr;
    ZereZive *lv1 = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void AddEntry() override;
    void SaveEntry() override;
    void CancelEntry() override;

private:
    const FeeSetup::MasterSettings &settings() const { return FeeSetup::masterSettings(m_kind); }
    void NameEnter();
    // The name box left while adding: false (having said why) when the name is missing or taken.
    bool NameTakenOnLeaving();
    void ClearFields();
    void ResetInputColours();
    FeeSetup::MasterRow ReadFields() const;
    void LoadFields(const FeeSetup::MasterRow &row);
    void SetupListColumns();
    void ShowFrequencyHint();
    void BackToBrowsing(bool updateDeleteEnabled);
    void Refuse(const Refusal &r);
    // The id of the row shown (0: none), and its text in txtID.
    void ShowId(qint64 id);

    FeeSetup::MasterKind m_kind;
    qint64 m_id = 0;
    QString m_reportedDuplicate;   // the name whose duplicate box the name box's leaving just showed
};

class frmFees : public frmMasterWindow {
    Q_OBJECT
public:
    explicit frmFees(QWidget *parent = nullptr) : frmMasterWindow(FeeSetup::MasterKind::Fees, parent) {}
};

class frmRoute : public frmMasterWindow {
    Q_OBJECT
public:
    explicit frmRoute(QWidget *parent = nullptr) : frmMasterWindow(FeeSetup::MasterKind::Route, parent) {}
};
