#pragma once
// The home dashboard: the roll per class and route, the summary of the receipts of a period with
// its collections per fee head, class and month, and three charts; prints its daily summary page
// as report kind 34. The main window shows and hides it (it is never closed by the user). Each time it
// becomes the active child window, and on OK, it brings its figures up to date: nothing is read when
// neither the receipts nor the period changed, and only the saved rows after this program's saves.
#include "DayTotals.h"

#include <QDate>
#include <QWidget>

class QChartView;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class frmHome : public QWidget {
    Q_OBJECT
public:
    explicit frmHome(QWidget *parent = nullptr);

    // The number of refreshes run so far (the program's tests follow the refreshes with it).
    int refreshes() const { return m_refreshes; }
    // What the last refresh had to do (nothing, when nothing it shows had changed).
    Home::DayTotals::Work lastWork() const { return m_lastWork; }

public slots:
    // Brings every list and chart up to date for the period in the pickers: nothing is done when
    // neither the data nor the period changed since the last refresh, and after a save only what
    // was saved is read. Each step reports its own failure once and the others still run.
    void RefreshDashboard();
    void Print();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidget *makeList(QWidget *page, const QString &name, const QString &first, const QString &second, int left, int top,
                          int width, int height, int firstWidth, int secondWidth);
    QChartView *makeChart(QWidget *page, const QString &name, const QString &title, const QString &categoryTitle);
    static void fillList(QTreeWidget *list, const Home::ListRows &rows);
    void drawChart(QChartView *chart, const QTreeWidget *list, const QString &columnLabel);

    QTabWidget *SSTab1 = nullptr;
    QDateEdit *dtpFromDate = nullptr;
    QDateEdit *dtpDayBook = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdPrint = nullptr;
    QTreeWidget *lv1 = nullptr, *lv2 = nullptr, *lv5 = nullptr, *lv6 = nullptr, *lv7 = nullptr, *lv8 = nullptr, *lv9 = nullptr,
                *LV10 = nullptr, *lv11 = nullptr;
    QChartView *MSChart1 = nullptr, *MSChart2 = nullptr, *MSChart3 = nullptr;

    // What the daily summary page shows, and the period it was computed for.
    Home::ListRows m_period, m_feeHeads, m_classes, m_months;
    QDate m_from, m_to;
    Home::DayTotals m_totals;
    Home::DayTotals::Work m_lastWork = Home::DayTotals::Work::None;
    int m_refreshes = 0;
    bool m_hiddenSinceRefresh = false;
};
