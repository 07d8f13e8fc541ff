#include "WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

namespace WindowDriver {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void settleClosing()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
}

void key(Qt::Key k, Qt::KeyboardModifiers m)
{
    QWidget *f = QApplication::focusWidget();
    QVERIFY(f);
    QTest::keyClick(f, k, m);
    settle();
}

void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
    settle();
}

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    for (QWidget *p = f; p; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p))
            return p->objectName();
    return f ? f->objectName() : QString();
}

void clickTick(QTreeWidget *list, QTreeWidgetItem *item)
{
    const QRect r = list->visualItemRect(item);
    const int x = r.left() + list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 +
                  list->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, r.center().y()));
    settle();
}

QStringList texts(const Msg::ScriptGuard &g)
{
    QStringList t;
    for (const Msg::Box &b : g.shown())
        t << b.text;
    return t;
}

} // namespace WindowDriver
