#pragma once
// The company list "Welcome": every company found below the data folder, opened with Enter or a
// double-click (which leads to the sign-in), and the buttons of the company maintenance windows.
#include "FormKit.h"
#include <QWidget>

class CompanyListView;
class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;
struct CompanyEntry;

class frmCompanyMaster : public QWidget {
    Q_OBJECT
public:
    explicit frmCompanyMaster(QWidget *parent = nullptr);
    // The window's loading: reads the data folder and lists the companies.
    void load();
    // Lists the stored data folder anew (what happens when the list becomes active again).
    void relist();
    CompanyListView *view() const { return m_view; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void openCompany(const CompanyEntry &entry);
    void toggleMore();
    // Lists anew when `window` (one this list opened) closes.
    void watchClosing(QWidget *window);

    QTreeWidget *lv1;
    QLineEdit *txtDefaultPath;
    QLineEdit *txtSearch;
    QFrame *fraMore;
    CommandButton *cmdMore;
    CompanyListView *m_view;
    bool m_handedOver = false;   // another window of the program took the focus
    bool m_more = false;         // the more frame is open
    QList<QWidget *> m_watched;  // the open windows this list opened
};
