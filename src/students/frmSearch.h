#pragma once
// The student search: finds students by the beginning of the name, class name and father's name
// and hands the picked student to the window that asked (StudentPick.h).
#include "FormKit.h"
#include "StudentLists.h"

#include <QWidget>

class PageLinkBar;
class QCheckBox;
class QLineEdit;
class QTreeWidget;

class frmSearch : public QWidget {
    Q_OBJECT
public:
    explicit frmSearch(QWidget *parent = nullptr);

    void RunStudentSearch();
    void ShowSearchPage(int page);
    void ShowAllSearchRows();
    // The pick of the selected row: true when it was handed over (the window then closes).
    bool pick();

    QLineEdit *txtSearch = nullptr, *txtSearch2 = nullptr, *txtSearch3 = nullptr;
    CommandButton *cmdOK = nullptr, *cmdClose = nullptr;
    QTreeWidget *lv1 = nullptr;
    QCheckBox *chkEnableFastSearch = nullptr;
    PageLinkBar *fraWindow = nullptr;
    // The students of the last search, in list order.
    const QVector<qint64> &resultIds() const { return m_ids; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void addRow(const StudentSearch::Line &l);
    void ResetInputColours();
    QVector<qint64> m_ids;                 // the result: its keys in list order
    QVector<StudentSearch::Line> m_all;    // its rows, read only for the full list
};
