// The window register: single windows reused while open and made anew once gone, new windows on
// every opening, the workspace owning what the register made, record requests reaching the window,
// and a key nobody registered refused with a plain message.
#include "Messages.h"
#include "Workspace.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {
class Probe : public QWidget, public RecordWindow {
public:
    Probe() { ++made; }
    void openRecord(const RecordRequest &r) override { requests << qMakePair(int(r.kind), r.id); }
    QList<QPair<int, qint64>> requests;
    static inline int made = 0;
};

void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

Workspace::WindowKind probe(const QString &key, Workspace::Reuse reuse, Workspace::Frame frame = Workspace::Frame::Child)
{
    return {key, QStringLiteral("The probe window"), reuse, [] { return static_cast<QWidget *>(new Probe); }, frame};
}
} // namespace

class TestWindowRegistry : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Probe::made = 0;
        Workspace::clearWindows();
    }
    void cleanup()
    {
        Workspace::setChildHost(nullptr);
        Workspace::clearWindows();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        settle();
    }

    void reuseDecidesWhatAnOpeningMakes_data()
    {
        QTest::addColumn<int>("reuse");
        QTest::addColumn<bool>("commandsShareOne");
        QTest::addColumn<bool>("recordsShareOne");
        QTest::newRow("single") << int(Workspace::Reuse::Single) << true << true;
        QTest::newRow("new each time") << int(Workspace::Reuse::NewEachTime) << false << false;
        QTest::newRow("new for each record") << int(Workspace::Reuse::NewForEachRecord) << true << false;
    }
    void reuseDecidesWhatAnOpeningMakes()
    {
        QFETCH(int, reuse);
        QFETCH(bool, commandsShareOne);
        QFETCH(bool, recordsShareOne);
        Workspace::registerWindow(probe(QStringLiteral("frmProbe"), Workspace::Reuse(reuse)));
        QWidget *a = Workspace::openWindow(QStringLiteral("frmProbe"));
        QWidget *b = Workspace::openWindow(QStringLiteral("frmProbe"));
        QVERIFY(a && b && a->isVisible() && b->isVisible());
        QCOMPARE(a == b, commandsShareOne);
        QCOMPARE(Workspace::openInstance(QStringLiteral("frmProbe")), commandsShareOne ? a : nullptr);
        const int afterCommands = Probe::made;
        QCOMPARE(afterCommands, commandsShareOne ? 1 : 2);

        QWidget *r1 = Workspace::openWindow(QStringLiteral("frmProbe"), {RecordRequest::Kind::Student, 5});
        QWidget *r2 = Workspace::openWindow(QStringLiteral("frmProbe"), {RecordRequest::Kind::Student, 6});
        QCOMPARE(r1 == r2, recordsShareOne);
        QCOMPARE(Probe::made, afterCommands + (recordsShareOne ? 0 : 2));
        if (recordsShareOne) {
            // The open single window receives both requests, in order.
            QCOMPARE(r1, a);
            QCOMPARE(static_cast<Probe *>(r1)->requests,
                     (QList<QPair<int, qint64>>{{int(RecordRequest::Kind::Student), 5}, {int(RecordRequest::Kind::Student), 6}}));
        } else {
            QVERIFY(r1 != a && r2 != a);
            QCOMPARE(static_cast<Probe *>(r2)->requests, (QList<QPair<int, qint64>>{{int(RecordRequest::Kind::Student), 6}}));
            // A window opened on a record never becomes the commands' window.
            QCOMPARE(Workspace::openInstance(QStringLiteral("frmProbe")), commandsShareOne ? a : nullptr);
        }
    }

    // Whether a single window exists is its guarded pointer, never its visibility: a hidden one is
    // shown again, a closed one is made anew.
    void singleWindowAfterHidingAndClosing()
    {
        Workspace::registerWindow(probe(QStringLiteral("frmProbe"), Workspace::Reuse::Single));
        QPointer<QWidget> first = Workspace::openWindow(QStringLiteral("frmProbe"));
        first->hide();
        QCOMPARE(Workspace::openWindow(QStringLiteral("frmProbe")), first.data());
        QVERIFY(first->isVisible());
        QCOMPARE(Probe::made, 1);

        first->close();
        settle();
        QVERIFY(!first);   // the workspace deleted it on close
        QVERIFY(!Workspace::openInstance(QStringLiteral("frmProbe")));
        QWidget *second = Workspace::openWindow(QStringLiteral("frmProbe"));
        QVERIFY(second && second->isVisible());
        QCOMPARE(Probe::made, 2);
        QCOMPARE(Workspace::openInstance(QStringLiteral("frmProbe")), second);
    }

    // A child window goes to the workspace's host and is deleted with it; a window of its own never
    // goes to the host.
    void theWorkspaceOwnsWhatTheRegisterMade()
    {
        auto *area = new QMdiArea;
        area->show();
        int hosted = 0;
        Workspace::setChildHost([&](QWidget *w) {
            ++hosted;
            QMdiSubWindow *sw = area->addSubWindow(w);
            sw->setAttribute(Qt::WA_DeleteOnClose);
            sw->show();
        });
        Workspace::registerWindow(probe(QStringLiteral("frmChild"), Workspace::Reuse::Single));
        Workspace::registerWindow(probe(QStringLiteral("frmOwn"), Workspace::Reuse::Single, Workspace::Frame::OwnWindow));

        QPointer<QWidget> child = Workspace::openWindow(QStringLiteral("frmChild"));
        QCOMPARE(hosted, 1);
        QVERIFY(area->isAncestorOf(child));
        Workspace::openWindow(QStringLiteral("frmChild"));   // open: brought forward, not hosted again
        QCOMPARE(hosted, 1);
        QCOMPARE(area->subWindowList().size(), 1);

        QPointer<QWidget> own = Workspace::openWindow(QStringLiteral("frmOwn"));
        QCOMPARE(hosted, 1);
        QVERIFY(own->isWindow() && own->isVisible());
        QVERIFY(own->testAttribute(Qt::WA_DeleteOnClose));

        delete area;
        QVERIFY(!child);
        QVERIFY(!Workspace::openInstance(QStringLiteral("frmChild")));
        own->close();
        settle();
        QVERIFY(!own);
    }

    void unknownKeysAreRefusedPlainly()
    {
        Msg::ScriptGuard boxes;
        Workspace::registerWindow({QStringLiteral("frmEmpty"), QStringLiteral("A window nobody makes"), Workspace::Reuse::Single,
                                   [] { return static_cast<QWidget *>(nullptr); }});
        QVERIFY(!Workspace::openWindow(QStringLiteral("frmNowhere")));
        QVERIFY(!Workspace::openWindow(QStringLiteral("frmNowhere"), {RecordRequest::Kind::Receipt, 1}));
        QVERIFY(!Workspace::prepareWindow(QStringLiteral("frmNowhere")).window);
        QCOMPARE(boxes.shown().size(), 3);
        for (const Msg::Box &b : boxes.shown())
            QCOMPARE(b.text, QStringLiteral("The window frmNowhere is not part of this version of the program yet."));
        QVERIFY(!Workspace::hasWindow(QStringLiteral("frmNowhere")));
        // A factory that gives nothing: nothing is shown and nothing is remembered.
        QVERIFY(!Workspace::openWindow(QStringLiteral("frmEmpty")));
        QVERIFY(!Workspace::openInstance(QStringLiteral("frmEmpty")));
        QCOMPARE(boxes.shown().size(), 3);
    }
};

QTEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
