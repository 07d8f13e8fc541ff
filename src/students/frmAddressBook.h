#pragma once
// The address book: the register filtered by three fields and a birth month, ordered by three
// sort keys, shown a page of 18 rows at a time (fast search) or whole; the photo of the current
// row; a student opened in a student window of its own; the list exported to the desktop.
#include "FormKit.h"
#include "StudentLists.h"

#include <QWidget>

class PageLinkBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class ZereZive;

class frmAddressBook : public QWidget {
    Q_OBJECT
public:
    explicit frmAddressBook(QWidget *parent = nullptr);

    void RunAddressQuery();
    void ShowAddressPage(int page);
    void ShowAllAddresses();
    void openCurrentStudent();
    void showCurrentPhoto();
    void cmdPrint_Click();
    AddressBook::Query currentQuery() const;
    // The students of the last query, in list order.
    const QVector<qint64> &resultIds() const { return m_ids; }

    QLabel *lblHeader = nullptr;
    QComboBox *cboSearch = nullptr, *cboSearch1 = nullptr, *cboSearch2 = nullptr, *cboSearch3 = nullptr;
    QLineEdit *txtSearch = nullptr, *txtSearch1 = nullptr, *txtSearch2 = nullptr;
    QComboBox *cboSort1 = nullptr, *cboSort2 = nullptr, *cboSort3 = nullptr;
    QCheckBox *chkDesc1 = nullptr, *chkDesc2 = nullptr, *chkDesc3 = nullptr;
    QCheckBox *chkEnableFastSearch = nullptr;
    PageLinkBar *fraWindow = nullptr;
    ZereZive *lv1 = nullptr;
    QLabel *imgPhoto = nullptr;
    CommandButton *cmdPrint = nullptr, *cmdClose = nullptr;

private:
    void SetUpAddressGrid();
    void addRow(const AddressBook::Line &l);
    QVector<qint64> m_ids;              // the result: its keys in list order
    QVector<AddressBook::Line> m_all;   // its rows, read only for the full list
    static constexpr int PageSize = Paging::PageSize;
};
