/*
 * Builds the count labels once and replaces the row of page links each time showPage runs. Link
 * texts and their meaning come from Paging; m_links and m_labels are filled in step, so a label's
 * position in one is its index in the other. A left-button release on a link is queued, turned
 * into a page number by clickLink and sent out as pageRequested. The bar does not change page
 * itself: the receiver has to call showPage to bring up the new links.
 */
#include "PageLinkBar.h"
#include "FormKit.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

PageLinkBar::PageLinkBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraWindow"));
    auto *watch = new QLabel(QStringLiteral("Watch Window No. :"), this);
    watch->setGeometry(twRect(60, 60, 1560, 285));
    T_Page0 = new QLabel(QStringLiteral("0"), this);
    T_Page0->setObjectName(QStringLiteral("T_Page"));
    T_Page0->setGeometry(twRect(1650, 60, 150, 285));
    T_Page0->hide();
    auto *results = new QLabel(QStringLiteral("Results :"), this);
    results->setGeometry(twRect(60, 420, 780, 285));
    T_Results = new QLabel(this);
    T_Results->setObjectName(QStringLiteral("T_Results"));
    T_Results->setGeometry(twRect(840, 420, 1000, 285));
    auto *showing = new QLabel(QStringLiteral("Showing :"), this);
    showing->setGeometry(twRect(1920, 420, 840, 285));
    T_Showing_Records = new QLabel(this);
    T_Showing_Records->setObjectName(QStringLiteral("T_Showing_Records"));
    T_Showing_Records->setGeometry(twRect(2760, 420, 1400, 285));
}

QStringList PageLinkBar::captions() const
{
    QStringList c;
    for (const QLabel *l : m_labels)
        c << l->text();
    return c;
}

void PageLinkBar::showPage(int rows, int page)
{
    setVisible(true);
    T_Results->setText(QString::number(rows));
    T_Showing_Records->setText(Paging::showingText(rows, page));
    // Deletes the labels at once, so showPage must not run inside a label's own mouse event.
    qDeleteAll(m_labels);
    m_labels.clear();
    m_links = Paging::links(rows, page);
    // The hidden template label sets where the row starts and its height on the frame.
    int left = T_Page0->x() + T_Page0->width() + tw(90);
    for (int i = 0; i < m_links.size(); ++i) {
        auto *l = new QLabel(m_links[i].caption, this);
        l->setObjectName(QStringLiteral("T_Page"));
        l->setProperty("index", i + 1);
        l->setStyleSheet(m_links[i].current ? QStringLiteral("color: #FF0000;") : QStringLiteral("color: #0000FF;"));
        l->setCursor(Qt::PointingHandCursor);
        l->adjustSize();
        l->move(left, T_Page0->y());
        left += l->width() + tw(90);
        l->installEventFilter(this);
        // A child added to a frame that is already visible stays hidden until it is shown.
        l->show();
        m_labels.push_back(l);
    }
}

void PageLinkBar::clickLink(int index)
{
    // The call may come from the queue after the list has become shorter.
    if (index < 0 || index >= m_links.size())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Worked out before the signal, because a receiver that calls showPage replaces m_links.
    const int page = Paging::pageOfLink(m_links, index);
    emit pageRequested(page);
    QApplication::restoreOverrideCursor();
}

bool PageLinkBar::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        const int i = m_labels.indexOf(static_cast<QLabel *>(o));
        if (i >= 0) {
            // The links are rebuilt by the page shown; finish with this event first.
            QMetaObject::invokeMethod(this, [this, i] { clickLink(i); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}
