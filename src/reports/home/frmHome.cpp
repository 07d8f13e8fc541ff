#include "frmHome.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "ReportHandOff.h"
#include "ReportWindowFrame.h"
#include "FormKit.h"
#include "Workspace.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QHorizontalBarSeries>
#include <QChart>
#include <QChartView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QHideEvent>
#include <QShowEvent>
#include <QTreeWidget>

#include <exception>
#include <optional>

frmHome::frmHome(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmHome"));
    Form::applyWindowFont(this);
    setFixedSize(tw(15360), tw(8400));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(twRect(60, 60, 15240, 8280));
    auto page = [this](const QString &caption) {
        auto *p = new QWidget;
        SSTab1->addTab(p, caption);
        return p;
    };
    QWidget *nutshell = page(QStringLiteral("Nutshell"));
    QWidget *daily = page(QStringLiteral("Daily Summary"));
    QWidget *classPage = page(QStringLiteral("Class Wise Collection"));
    QWidget *headPage = page(QStringLiteral("Fees Head Wise Collection"));
    QWidget *monthPage = page(QStringLiteral("Month Wise Collection"));

    // Page 0: the roll.
    QFont title(QStringLiteral("Liberation Sans"), 11, QFont::Bold);
    auto *label1 = new QLabel(QStringLiteral("CLASS WISE STRENGTH"), nutshell);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(title);
    label1->setGeometry(twRect(240, 240, 7000, 360));
    auto *label2 = new QLabel(QStringLiteral("ROUTE WISE STRENGTH"), nutshell);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(title);
    label2->setGeometry(twRect(7560, 240, 7000, 360));
    lv2 = makeList(nutshell, QStringLiteral("lv2"), QStringLiteral("Class"), QStringLiteral("Strength"), 240, 660, 7100, 7000, 4500, 2200);
    lv5 = makeList(nutshell, QStringLiteral("lv5"), QStringLiteral("Route"), QStringLiteral("Strength"), 7560, 660, 7100, 7000, 4500, 2200);

    // Page 1: the period, its summary and its collections.
    auto *frame = Form::frame(daily, QString(), QStringLiteral("Search"), 240, 120, 14700, 700);
    auto *label3 = Form::label(frame, QStringLiteral("Label3"), QStringLiteral("From"), 200, 330, 500, 255);
    dtpFromDate = Form::datePicker(frame, QStringLiteral("dtpFromDate"), 750, 290, 1600, 315);
    dtpFromDate->setDate(QDate::currentDate());
    auto *label7 = Form::label(frame, QStringLiteral("Label7"), QStringLiteral("To"), 2550, 330, 300, 255);
    dtpDayBook = Form::datePicker(frame, QStringLiteral("dtpDayBook"), 2900, 290, 1600, 315);
    dtpDayBook->setDate(QDate::currentDate());
    cmdOK = new QPushButton(QStringLiteral("&OK"), frame);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twRect(4800, 260, 1100, 375));
    cmdPrint = new QPushButton(QStringLiteral("&Print"), frame);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(twRect(6000, 260, 1100, 375));
    lv1 = makeList(daily, QStringLiteral("lv1"), QStringLiteral("Particulars"), QStringLiteral("Amt."), 240, 960, 4900, 6900, 3000, 1700);
    lv6 = makeList(daily, QStringLiteral("lv6"), QStringLiteral("Fees Head"), QStringLiteral("Collection"), 5220, 960, 4900, 3400, 3000, 1700);
    lv7 = makeList(daily, QStringLiteral("lv7"), QStringLiteral("Class"), QStringLiteral("Collection"), 5220, 4460, 4900, 3400, 3000, 1700);
    LV10 = makeList(daily, QStringLiteral("LV10"), QStringLiteral("Month"), QStringLiteral("Collection"), 10200, 960, 4900, 6900, 3000, 1700);

    // Pages 2 to 4: a chart beside its list.
    lv8 = makeList(classPage, QStringLiteral("lv8"), QStringLiteral("Class"), QStringLiteral("Collection"), 240, 240, 4900, 7600, 3000, 1700);
    lv9 = makeList(headPage, QStringLiteral("lv9"), QStringLiteral("Fees Head"), QStringLiteral("Collection"), 240, 240, 4900, 7600, 3000, 1700);
    lv11 = makeList(monthPage, QStringLiteral("lv11"), QStringLiteral("Month"), QStringLiteral("Collection"), 240, 240, 4900, 7600, 3000, 1700);
    MSChart1 = makeChart(classPage, QStringLiteral("MSChart1"), QStringLiteral("Class Wise Collection"), QStringLiteral("Class Name"));
    MSChart2 = makeChart(headPage, QStringLiteral("MSChart2"), QStringLiteral("Fees Head Wise Collection"), QStringLiteral("Fees Head"));
    MSChart3 = makeChart(monthPage, QStringLiteral("MSChart3"), QStringLiteral("Month Wise Collection"), QStringLiteral("Month"));

    SSTab1->setCurrentIndex(0);
    // The period covers every receipt on record.
    dtpFromDate->setDate(InitDatePickerToFirstVoucherDate(dtpFromDate));
    dtpDayBook->setDate(InitDatePickerToLastVoucherDate(dtpDayBook));

    installEnterAsTab(this);
    // Page Up and Page Down go through the window before the control that has the focus.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmHome::RefreshDashboard);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHome::Print);
    // Each time the window becomes the active child window of the workspace (its first showing
    // included); a message box closing over the main window is no activation of it.
    Workspace::onActivation(this, [this] { RefreshDashboard(); });
}

QTreeWidget *frmHome::makeList(QWidget *page, const QString &name, const QString &first, const QString &second, int left, int top,
                               int width, int height, int firstWidth, int secondWidth)
{
    auto *l = new QTreeWidget(page);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setRootIsDecorated(false);
    l->setItemsExpandable(false);
    l->setUniformRowHeights(true);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setAllColumnsShowFocus(true);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setColumnCount(2);
    l->setHeaderLabels({first, second});
    l->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    l->header()->setStretchLastSection(false);
    l->setColumnWidth(0, tw(firstWidth));
    l->setColumnWidth(1, tw(secondWidth));
    Form::keepRowCursor(l);
    return l;
}

QChartView *frmHome::makeChart(QWidget *page, const QString &name, const QString &title, const QString &categoryTitle)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    QFont f = chart->titleFont();
    f.setBold(true);
    f.setPointSize(11);
    chart->setTitleFont(f);
    // Bars lie across the page, so that every name on the axis beside them reads whole, one under
    // the other.
    auto *series = new QHorizontalBarSeries;
    series->append(new QBarSet(QString()));
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->setTitleText(categoryTitle);
    // The amounts are marked in the grouped form ("150,000,000"), drawn at their values.
    auto *values = new QCategoryAxis;
    values->setTitleText(QStringLiteral("Fees Amount"));
    values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(categories, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(categories);
    series->attachAxis(values);
    chart->legend()->setVisible(false);
    // Room on the right for the half of the last amount that stands past the end of its axis.
    QMargins margins = chart->margins();
    margins.setRight(margins.right() + 45);
    chart->setMargins(margins);
    auto *view = new QChartView(chart, page);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setGeometry(twRect(5300, 240, 9700, 7600));
    return view;
}

void frmHome::fillList(QTreeWidget *list, const Home::ListRows &rows)
{
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const Home::ListRow &r : rows) {
        auto *it = new QTreeWidgetItem(QStringList{r.name, r.figure});
        it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (r.value)
            it->setData(1, Qt::UserRole, *r.value);   // the number the figure shows, for the chart
        items << it;
    }
    list->addTopLevelItems(items);
}

void frmHome::RefreshDashboard()
{
    using Work = Home::DayTotals::Work;
    using Part = Home::DayTotals::Part;
    ++m_refreshes;
    m_hiddenSinceRefresh = false;
    Database &db = App::CompanyDatabase();
    const QDate from = dtpFromDate->date(), to = dtpDayBook->date();
    m_lastWork = m_totals.plan(db, from, to);
    if (m_lastWork == Work::None)
        return;
    const bool read = m_lastWork != Work::Period;
    // The parts read whole (all four the first time: seconds at a large school) are read as one task of the
    // program, on the task's own connection, and the roll with them when it is wanted: the window's thread then
    // only shows what the task read. Each part's failure (and the roll's) is told by its own step below.
    // Stopped, the dashboard keeps what it showed.
    const bool wantRoll = m_lastWork != Work::Period;
    struct Read {
        QVector<Part> parts;
        QVector<Home::DayTotals::Days> days;
        QVector<std::exception_ptr> failures;
        bool roll = false;   // the class and route strengths were read too
        Home::ListRows classes, routes;
        std::exception_ptr classesFailed, routesFailed;
    };
    std::optional<Read> whole;
    if (read && !m_totals.partsToRead().isEmpty()) {
        bool stopped = false;
        const bool ok = trapped(ErrorForm::Short, [&] {
            whole = ReportWindowFrame::readRows(this, [parts = m_totals.partsToRead(), wantRoll](Database &school) {
                Read r;
                for (Part p : parts) {
                    r.parts << p;
                    try {
                        r.days << Home::DayTotals::readWhole(school, p);
                        r.failures << std::exception_ptr();
                    } catch (const DbError &) {
                        r.days << Home::DayTotals::Days();
                        r.failures << std::current_exception();
                    }
                }
                if (wantRoll) {
                    r.roll = true;
                    const auto readInto = [&school](Home::ListRows (*list)(Database &), Home::ListRows &rows, std::exception_ptr &failed) {
                        try {
                            rows = list(school);
                        } catch (const DbError &) {
                            failed = std::current_exception();
                        }
                    };
                    readInto(Home::classStrength, r.classes, r.classesFailed);
                    readInto(Home::routeStrength, r.routes, r.routesFailed);
                }
                return r;
            });
            stopped = !whole;
        });
        if (!ok || stopped)
            return;
    }
    // Each step empties its lists first, so a failing one shows nothing rather than old figures.
    auto step = [](ErrorForm form, std::initializer_list<QTreeWidget *> lists, const std::function<void()> &work) {
        for (QTreeWidget *l : lists)
            l->clear();
        trapped(form, work);
    };
    // The roll does not depend on the period: what the task read, or read here when no task ran.
    if (wantRoll) {
        const auto roll = [&](Home::ListRows Read::*rows, std::exception_ptr Read::*failed, Home::ListRows (*list)(Database &)) {
            if (!whole || !whole->roll)
                return list(db);
            if ((*whole).*failed)
                std::rethrow_exception((*whole).*failed);
            return std::move((*whole).*rows);
        };
        step(ErrorForm::Vendor, {lv2}, [&] { fillList(lv2, roll(&Read::classes, &Read::classesFailed, Home::classStrength)); });
        step(ErrorForm::Vendor, {lv5}, [&] { fillList(lv5, roll(&Read::routes, &Read::routesFailed, Home::routeStrength)); });
    }

    m_period.clear();
    m_feeHeads.clear();
    m_classes.clear();
    m_months.clear();
    m_from = from;
    m_to = to;
    auto bring = [&](Part part) {
        if (!read)
            return;
        const qsizetype i = whole ? whole->parts.indexOf(part) : -1;
        if (i < 0) {
            m_totals.bring(db, part);   // the rows this connection saved, applied
            return;
        }
        if (whole->failures[i])
            std::rethrow_exception(whole->failures[i]);
        m_totals.bring(part, std::move(whole->days[i]));
    };
    step(ErrorForm::Short, {lv1}, [&] {
        bring(Part::Summary);
        m_period = m_totals.periodSummary(from, to);
        fillList(lv1, m_period);
    });
    step(ErrorForm::Short, {lv6, lv9}, [&] {
        bring(Part::FeeHeads);
        m_feeHeads = m_totals.feeHeads(from, to);
        fillList(lv6, m_feeHeads);
        fillList(lv9, m_feeHeads);
    });
    step(ErrorForm::Short, {lv7, lv8}, [&] {
        bring(Part::Classes);
        m_classes = m_totals.classes(from, to);
        fillList(lv7, m_classes);
        fillList(lv8, m_classes);
    });
    step(ErrorForm::Short, {LV10, lv11}, [&] {
        bring(Part::Months);
        m_months = m_totals.months(from, to);
        fillList(LV10, m_months);
        fillList(lv11, m_months);
    });
    if (read)
        m_totals.finish(db);
    drawChart(MSChart1, lv8, QStringLiteral("Items Col"));
    drawChart(MSChart2, lv9, QString());
    drawChart(MSChart3, lv11, QString());
}

void frmHome::drawChart(QChartView *view, const QTreeWidget *list, const QString &columnLabel)
{
    const int n = list->topLevelItemCount();
    if (n == 0) {
        view->hide();
        return;
    }
    Home::ListRows rows;
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem *it = list->topLevelItem(i);
        const QVariant value = it->data(1, Qt::UserRole);
        rows.push_back({it->text(0), it->text(1), value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt});
    }
    QChart *chart = view->chart();
    auto *series = static_cast<QHorizontalBarSeries *>(chart->series().constFirst());
    QBarSet *set = series->barSets().constFirst();
    set->remove(0, set->count());
    set->setLabel(columnLabel);
    auto *categories = static_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).constFirst());
    auto *values = static_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).constFirst());
    QStringList labels;
    double top = 0;
    // The axis draws its first category at the bottom: the rows go in from the last, so that the
    // list's first row is the top bar.
    const QVector<Home::ChartPoint> points = Home::chartPoints(rows);
    for (auto p = points.crbegin(); p != points.crend(); ++p) {
        // The axis keeps one label per bar: an empty name is drawn as a blank.
        labels << (p->label.isEmpty() ? QStringLiteral(" ") : p->label);
        set->append(p->value);
        top = std::max(top, p->value);
    }
    categories->setCategories(labels);
    for (const QString &old : values->categoriesLabels())
        values->remove(old);
    const QVector<Home::AxisMark> marks = Home::amountAxisMarks(top);
    values->setStartValue(0);
    for (const Home::AxisMark &m : marks)
        values->append(m.label, m.value);
    values->setRange(0, marks.constLast().value);
    chart->legend()->setVisible(!columnLabel.isEmpty());
    view->show();
}

void frmHome::Print()
{
    if (m_period.isEmpty())
        return;
    trapped(ErrorForm::Vendor, [&] {
        // The lines made in the print's task, from copies of the lists shown.
        ShowCompiledReport(rptDailySummary,
                           Reports::LinesMaker([period = m_period, heads = m_feeHeads, months = m_months, classes = m_classes](Database &, const Reports::Progress &) {
                               return Home::dailySummaryPrintLines(period, heads, months, classes);
                           }),
                           Home::dailySummaryTitle(m_from, m_to));
    });
}

bool frmHome::eventFilter(QObject *watched, QEvent *event)
{
    // Once per key press: where it first arrives (the focused control, or the window itself).
    QWidget *focus = QApplication::focusWidget();
    const bool first = watched == focus || (watched == this && (!focus || !isAncestorOf(focus)));
    if (first && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int page = SSTab1->currentIndex();
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && page >= 0 && page <= 2) {
            // Page Up shows the next and Page Down the previous of the first three pages.
            const int next = key == Qt::Key_PageUp ? (page + 1) % 3 : (page + 2) % 3;
            SSTab1->setCurrentIndex(next);
        }
    }
    return false;
}

void frmHome::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_hiddenSinceRefresh = true;
}

void frmHome::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again after being put away: when the workspace does not count that as a new activation
    // (it was the active child window when it was hidden), refresh all the same, once.
    if (!event->spontaneous() && m_hiddenSinceRefresh)
        QTimer::singleShot(0, this, [this] {
            if (m_hiddenSinceRefresh && isVisible())
                RefreshDashboard();
        });
}

void frmHome::closeEvent(QCloseEvent *event)
{
    // The dashboard is put away, never closed: the close box of its frame hides it as the main
    // window's home command does, and the command then reads "Show &Home Screen" again.
    event->ignore();
    QWidget *frame = this;
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(p))
            frame = p;
    frame->hide();
    if (frame != this)
        if (auto *item = frame->window()->findChild<QAction *>(QStringLiteral("mnuShowHomeScreen")))
            item->setText(QStringLiteral("Show &Home Screen"));
    if (Workspace::WindowHost *host = Workspace::windowHost())
        host->registerChild(host->activeChild());
}
