// mgButton: mouse, keyboard, focus and hover sequences, the events they raise and their order,
// and the option groups of a container.
#include "mgButton.h"
#include "WindowWait.h"
#include <QSignalSpy>
#include <QTest>

namespace {

// Records every event a button raises, as text, in order.
struct Recorder {
    // Shared by the lambdas below. Most tests compare the whole list, so one extra or misplaced
    // event fails them.
    QStringList log;
    // The lambdas capture this recorder's address, so it has to stay where it was built while the
    // button raises events; a copy would have a log that nothing writes to.
    explicit Recorder(mgButton *b)
    {
        QObject::connect(b, &mgButton::mouseDown, [this](int bt, int, float, float) { log << QString("MouseDown(%1)").arg(bt); });
        QObject::connect(b, &mgButton::mouseUp, [this](int bt, int, float, float) { log << QString("MouseUp(%1)").arg(bt); });
        QObject::connect(b, &mgButton::keyDown, [this](int k, int) { log << QString("KeyDown(%1)").arg(k); });
        QObject::connect(b, &mgButton::keyUp, [this](int k, int) { log << QString("KeyUp(%1)").arg(k); });
        QObject::connect(b, &mgButton::mouseOnButton, [this](bool on) { log << QString("MouseOnButton(%1)").arg(on); });
        QObject::connect(b, &mgButton::clicked, [this] { log << "Click"; });
        QObject::connect(b, &mgButton::doubleClicked, [this](int bt) { log << QString("DoubleClick(%1)").arg(bt); });
        // Changes of other properties are dropped, so that a log depends only on input events and
        // on the value.
        QObject::connect(b, &mgButton::propertyChanged, [this](const QString &k) {
            if (k == "Value")
                log << "Value";
        });
    }
};

// Sends one mouse event straight to the widget. sendEvent returns after the handler has run, so
// the caller can check state and log at once. The real cursor is not involved; a test that needs
// the hover state sends a move first.
void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint at = {10, 10},
           Qt::MouseButtons held = Qt::NoButton)
{
    // Qt lists the buttons that are down after the event: a press includes its own button, a
    // release no longer does.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {10, 10})
{
    mouse(w, QEvent::MouseButtonPress, button, at);
    mouse(w, QEvent::MouseButtonRelease, button, at);
}

void key(QWidget *w, QEvent::Type type, Qt::Key k, const QString &text = {}, bool repeat = false)
{
    QKeyEvent e(type, k, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(w, &e);
}

// A move is caused by no button, so that argument stays NoButton; a drag is told from a plain move
// only by held.
void moveTo(QWidget *w, QPoint at, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Collects the keys posted to a container.
struct KeyCatcher : QObject {
    QList<int> keys;
    // Returning false lets the event go on to the container: the catcher watches and takes nothing
    // away.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(e)->key();
        return false;
    }
};

// Reads the option group back from the dynamic properties that the buttons keep on their
// container: a count and one numbered object entry per member, starting at 1.
QStringList groupNames(QWidget *c)
{
    QStringList out;
    const int n = c->property("lv_OptCount").toInt();
    // Goes one entry past the count, so that a leftover behind the end would show up as a caption.
    // With two members left the expected result is A, C and "-".
    for (int i = 1; i <= n + 1; ++i) {
        // A missing property gives an invalid variant, which converts to a null pointer and ends
        // as "-".
        auto *b = qobject_cast<mgButton *>(c->property(QByteArray("lv_Obj") + QByteArray::number(i)).value<QObject *>());
        out << (b ? b->caption() : QString("-"));
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for its
// namesake. The class has no fields; each test builds its own widgets, so no test depends on
// another.
class TstButtonInput : public QObject {
    Q_OBJECT
private slots:
    void mouseSequences_data();
    void mouseSequences();
    void doubleClick();
    void rightDoubleClickReportsPosition();
    void optionGroupIsExclusive();
    void groupMembershipFollowsMode();
    void destroyedButtonLeavesItsGroup();
    void leavingAGroupNotJoinedRemovesNothing();
    void loadingTwoSelectedOptions();
    void spaceBar_data();
    void spaceBar();
    void arrowsGoToTheContainer();
    void shiftKeyHasNoKeyUp();
    void enterAndEscape();
    void focusSelectsInAnEmptyGroup();
    void hoverEntersOnceAndEndsOnLeave();
    void pressThatLeavesAndComesBack();
    void handlerMayDeleteTheButton_data();
    void handlerMayDeleteTheButton();
};

// Buttons are stored as int and cast back in the test. The expected lists fix the order as well as
// the events: a check box changes its value after MouseUp and before Click, so a Click handler
// already reads the new value.
void TstButtonInput::mouseSequences_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("valueAfter");
    QTest::newRow("left on command") << 0 << int(Qt::LeftButton) << 1
                                     << QStringList{"MouseDown(1)", "MouseUp(1)", "Click"} << false;
    QTest::newRow("right on command") << 0 << int(Qt::RightButton) << 1 << QStringList{"MouseDown(2)", "MouseUp(2)"} << false;
    QTest::newRow("left on check box") << 1 << int(Qt::LeftButton) << 1
                                       << QStringList{"MouseDown(1)", "MouseUp(1)", "Value", "Click"} << true;
    // The second click takes the tick away again: false, true, false, with a Value event each
    // time.
    QTest::newRow("two on check box") << 1 << int(Qt::LeftButton) << 2
                                      << QStringList{"MouseDown(1)", "MouseUp(1)", "Value", "Click",
                                                     "MouseDown(1)", "MouseUp(1)", "Value", "Click"} << false;
}

void TstButtonInput::mouseSequences()
{
    QFETCH(int, mode);
    QFETCH(int, button);
    QFETCH(int, clicks);
    QFETCH(QStringList, expected);
    QFETCH(bool, valueAfter);
    // The host is declared before its child button on purpose. Locals are destroyed in reverse
    // order, so the button goes first and the host never tries to delete a child that lives on the
    // stack.
    QWidget host;
    mgButton b("Go", &host);
    b.resize(75, 23);
    b.setMode(mode);
    // Attached after the set-up, so that nothing raised by setMode gets into the log.
    Recorder r(&b);
    for (int i = 0; i < clicks; ++i) {
        mouse(&b, QEvent::MouseButtonPress, Qt::MouseButton(button));
        // The pressed look only for the left button.
        QCOMPARE(bool(b.stateFlags() & mgButton::ButtonDown), button == Qt::LeftButton);
        mouse(&b, QEvent::MouseButtonRelease, Qt::MouseButton(button));
    }
    QCOMPARE(r.log, expected);
    QCOMPARE(b.value(), valueAfter);
    QCOMPARE(b.stateFlags() & mgButton::ButtonDown, 0);
}

void TstButtonInput::doubleClick()
{
    QWidget host;
    mgButton b("Tick", &host);
    b.resize(75, 23);
    b.setMode(1);
    Recorder r(&b);
    mouse(&b, QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton);
    // Qt sends the double-click event in place of the second press, so a double click is press,
    // release, double click, release. The button reports DoubleClick and then a MouseDown for it,
    // but the last release brings neither Value nor Click.
    mouse(&b, QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton);
    QCOMPARE(r.log, (QStringList{"MouseDown(1)", "MouseUp(1)", "Value", "Click", "DoubleClick(1)", "MouseDown(1)", "MouseUp(1)"}));
    QCOMPARE(b.value(), true);   // toggled once
}

void TstButtonInput::rightDoubleClickReportsPosition()
{
    mgButton b("Go");
    b.resize(75, 23);
    QList<QPointF> downs;
    QList<int> doubles;
    // The recorder drops coordinates, so this test collects them itself. The second MouseDown has
    // to carry the point of the double click, (31, 13), and not that of the first press, (30, 12).
    connect(&b, &mgButton::mouseDown, [&](int bt, int, float x, float y) {
        if (bt == 2)
            downs << QPointF(x, y);
    });
    connect(&b, &mgButton::doubleClicked, [&](int bt) { doubles << bt; });
    click(&b, Qt::RightButton, {30, 12});
    mouse(&b, QEvent::MouseButtonDblClick, Qt::RightButton, {31, 13});
    QCOMPARE(doubles, QList<int>{2});
    QCOMPARE(downs.size(), 2);
    QCOMPARE(downs.last(), QPointF(31, 13));
}

void TstButtonInput::optionGroupIsExclusive()
{
    QWidget host;
    mgButton a("A", &host), b("B", &host), c("C", &host);
    for (mgButton *o : {&a, &b, &c}) {
        o->resize(60, 23);
        o->setMode(2);
    }
    // A is selected before the recorders exist, so the click on B has something to deselect. A may
    // report its changed value, but losing the selection must not count as a click on it.
    a.setValue(true);
    Recorder ra(&a), rb(&b), rc(&c);
    click(&b);
    QCOMPARE(a.value(), false);
    QCOMPARE(b.value(), true);
    QCOMPARE(c.value(), false);
    QVERIFY(!ra.log.contains("Click"));
    QVERIFY(!rc.log.contains("Click"));
    QCOMPARE(rb.log.count("Click"), 1);

    // A selected option button stays selected and raises nothing.
    rb.log.clear();
    click(&b);
    QCOMPARE(b.value(), true);
    QVERIFY(!rb.log.contains("Click"));

    // Buttons of another container are another group.
    QWidget other;
    mgButton d("D", &other);
    d.setMode(2);
    d.setValue(true);
    QCOMPARE(b.value(), true);
}

void TstButtonInput::groupMembershipFollowsMode()
{
    QWidget host;
    mgButton a("A", &host), b("B", &host), c("C", &host);
    for (mgButton *o : {&a, &b, &c})
        o->setMode(2);
    QCOMPARE(host.property("lv_OptCount").toInt(), 3);
    // Taking out the middle member closes the gap: C moves from entry 3 to entry 2, the count
    // drops to 2 and entry 3 is removed.
    b.setMode(0);
    QCOMPARE(host.property("lv_OptCount").toInt(), 2);
    QCOMPARE(groupNames(&host), (QStringList{"A", "C", "-"}));
    QVERIFY(!host.property("lv_Obj3").isValid());
    // Either other mode leaves the group. With the last member gone the count property is removed
    // altogether, not left at 0.
    a.setMode(1);
    c.setMode(0);
    QVERIFY(!host.property("lv_OptCount").isValid());
}

void TstButtonInput::destroyedButtonLeavesItsGroup()
{
    // The buttons are on the heap so that the middle one, which is also the selected one, can be
    // deleted while the others live on.
    QWidget host;
    auto *a = new mgButton("A", &host);
    auto *b = new mgButton("B", &host);
    auto *c = new mgButton("C", &host);
    for (mgButton *o : {a, b, c})
        o->setMode(2);
    b->setValue(true);
    delete b;
    QCOMPARE(groupNames(&host), (QStringList{"A", "C", "-"}));
    // The survivors still work as a group, without reaching the destroyed one.
    a->setValue(true);
    c->setValue(true);
    QCOMPARE(a->value(), false);
    delete a;
    delete c;
    QVERIFY(!host.property("lv_OptCount").isValid());
    QVERIFY(!host.property("lv_Obj1").isValid());

    // A container that goes with its option buttons inside.
    auto *box = new QWidget;
    for (const char *name : {"X", "Y", "Z"})
        (new mgButton(name, box))->setMode(2);
    delete box;
}

void TstButtonInput::leavingAGroupNotJoinedRemovesNothing()
{
    QWidget host;
    mgButton a("A", &host), b("B", &host);
    a.setMode(2);
    b.setMode(2);
    // The container's list loses B (for instance restored from an older state).
    host.setProperty("lv_OptCount", 1);
    // Setting an invalid variant removes a dynamic property.
    host.setProperty("lv_Obj2", QVariant());
    // Leaving must look for the button itself. Lowering the count blindly would make it 0 and lose
    // A, which is still a member.
    b.setMode(0);   // B leaves a group it is not in
    QCOMPARE(host.property("lv_OptCount").toInt(), 1);
    QCOMPARE(groupNames(&host), (QStringList{"A", "-"}));
}

void TstButtonInput::loadingTwoSelectedOptions()
{
    QWidget host;
    mgPropertyBag selected;
    selected.write("Mode", 2);
    selected.write("Value", true);
    mgButton first(&host), second(&host);
    QVERIFY(first.readProperties(selected));
    // Loading a selected option deselects the one loaded before it, so the last one loaded wins.
    QVERIFY(second.readProperties(selected));
    QCOMPARE(first.value(), false);
    QCOMPARE(second.value(), true);
}

// Both rows expect two KeyDown entries, since the repeated press is reported too, but one KeyUp.
// The modes differ in when Click comes: before KeyUp for a command button, after it for a check
// box.
void TstButtonInput::spaceBar_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("command: Click before KeyUp") << 0 << QStringList{"KeyDown(32)", "KeyDown(32)", "Click", "KeyUp(32)"};
    QTest::newRow("check box: KeyUp first") << 1 << QStringList{"KeyDown(32)", "KeyDown(32)", "KeyUp(32)", "Value", "Click"};
}

void TstButtonInput::spaceBar()
{
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    QWidget host;
    mgButton b("Go", &host);
    b.resize(75, 23);
    b.setMode(mode);
    Recorder r(&b);
    key(&b, QEvent::KeyPress, Qt::Key_Space, " ");
    QVERIFY(b.stateFlags() & mgButton::ButtonDown);
    key(&b, QEvent::KeyPress, Qt::Key_Space, " ", true);     // held: repeated key-downs
    key(&b, QEvent::KeyRelease, Qt::Key_Space, " ", true);   // the repeat's release is not the end
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(b.stateFlags() & mgButton::ButtonDown, int(mgButton::ButtonDown));
    key(&b, QEvent::KeyRelease, Qt::Key_Space, " ");
    QCOMPARE(r.log, expected);
    QCOMPARE(b.stateFlags() & mgButton::ButtonDown, 0);
}

void TstButtonInput::arrowsGoToTheContainer()
{
    QWidget host;
    KeyCatcher catcher;
    host.installEventFilter(&catcher);
    mgButton b("Opt", &host);
    b.setMode(2);
    Recorder r(&b);
    key(&b, QEvent::KeyPress, Qt::Key_Right);
    // The button posts the arrow key to its container and does not send it, so the queue has to be
    // emptied before the catcher can see it.
    QCoreApplication::sendPostedEvents(&host);
    QCOMPARE(catcher.keys, QList<int>{Qt::Key_Right});
    key(&b, QEvent::KeyRelease, Qt::Key_Right);
    // No KeyDown or KeyUp for arrows; the release selects an unselected option button.
    QCOMPARE(r.log, (QStringList{"Value", "Click"}));
    QCOMPARE(b.value(), true);
}

void TstButtonInput::shiftKeyHasNoKeyUp()
{
    mgButton b("Go");
    Recorder r(&b);
    key(&b, QEvent::KeyPress, Qt::Key_Shift);
    key(&b, QEvent::KeyRelease, Qt::Key_Shift);
    // The reported code is 16, which is not Qt's value for this key: the button translates key
    // codes before it raises the event.
    QCOMPARE(r.log, QStringList{"KeyDown(16)"});
}

void TstButtonInput::enterAndEscape()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *ok = new mgButton("&OK", &window);
    auto *cancel = new mgButton("Cancel", &window);
    auto *check = new mgButton("Tick", &window);
    check->setMode(1);
    ok->setDefault(true);
    cancel->setCancel(true);
    // Focus and shortcuts work only in an active window, so this test needs a real one on the
    // screen and waits for the activation.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, TestSupport::kWindowWaitMs));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    Recorder rok(ok), rcancel(cancel), rcheck(check);

    // Enter in a text box clicks the default button; Esc the cancel button.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    // The keys went to the text box, so each button logs a bare Click without key events.
    QCOMPARE(rok.log, QStringList{"Click"});
    QCOMPARE(rcancel.log, QStringList{"Click"});
    // The default button shows the default look while no other command button has the focus.
    QVERIFY(ok->stateFlags() & mgButton::ShowsDefault);

    // A focused command button takes Enter itself; the default one loses its look meanwhile.
    cancel->setFocus();
    QTRY_VERIFY(cancel->hasFocus());
    QVERIFY(!(ok->stateFlags() & mgButton::ShowsDefault));
    QVERIFY(cancel->stateFlags() & mgButton::ShowsDefault);
    QTest::keyClick(cancel, Qt::Key_Return);
    // The exact comparison also shows that Enter on a focused command button raises Click alone,
    // with no KeyDown or KeyUp.
    QCOMPARE(rcancel.log, (QStringList{"Click", "Click"}));
    QCOMPARE(rok.log, QStringList{"Click"});

    // Enter never ticks a check box, even as the default button.
    check->setDefault(true);
    ok->setDefault(false);
    check->setFocus();
    QTRY_VERIFY(check->hasFocus());
    QTest::keyClick(check, Qt::Key_Return);
    QCOMPARE(check->value(), false);
    // Only Click is ruled out here; the check box may report the key itself.
    QVERIFY(!rcheck.log.contains("Click"));

    // Alt and the access key click the button.
    QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    QCOMPARE(rok.log, (QStringList{"Click", "Click"}));
}

void TstButtonInput::focusSelectsInAnEmptyGroup()
{
    QWidget window;
    // Comes first in the tab order, so it takes the focus when the window becomes active.
    // Otherwise A would get it, and be selected before its recorder is attached.
    auto *edit = new QLineEdit(&window);
    auto *a = new mgButton("A", &window);
    auto *b = new mgButton("B", &window);
    a->setMode(2);
    b->setMode(2);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, TestSupport::kWindowWaitMs));
    Recorder ra(a), rb(b);
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    QCOMPARE(a->value(), true);
    QCOMPARE(ra.log, (QStringList{"Value", "Click"}));
    // With a member selected, focus changes nothing.
    rb.log.clear();
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    QCOMPARE(b->value(), false);
    QCOMPARE(a->value(), true);
    QVERIFY(rb.log.isEmpty());
    Q_UNUSED(edit);
}

void TstButtonInput::hoverEntersOnceAndEndsOnLeave()
{
    QWidget host;
    mgButton b("Go", &host);
    b.resize(75, 23);
    b.setHoverBackColor(0x0000FF00);   // green while the pointer is over it
    Recorder r(&b);
    moveTo(&b, {10, 10});
    // The second move stays inside the button, so it must not raise the event again.
    moveTo(&b, {20, 10});
    QCOMPARE(r.log, QStringList{"MouseOnButton(1)"});
    QVERIFY(b.isHovering());
    // The point (6, 6) lies on the face, inside the edges, so it shows the hover colour now and
    // the normal face colour after the leave.
    QCOMPARE(QColor(b.canvas().pixel(6, 6)), QColor(0, 255, 0));

    // Moves sent by hand do not make Qt produce a leave event, so the test sends its own.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    QCOMPARE(r.log, (QStringList{"MouseOnButton(1)", "MouseOnButton(0)"}));
    QVERIFY(!b.isHovering());
    QCOMPARE(b.stateFlags() & mgButton::PointerOver, 0);
    QCOMPARE(QColor(b.canvas().pixel(6, 6)), QColor(0xF0, 0xF0, 0xF0));

    // Disabling a hovered button ends the hover too.
    moveTo(&b, {10, 10});
    b.setEnabled(false);
    QVERIFY(!b.isHovering());
}

void TstButtonInput::pressThatLeavesAndComesBack()
{
    QWidget host;
    mgButton b("Go", &host);
    b.resize(75, 23);
    Recorder r(&b);
    moveTo(&b, {10, 10});
    mouse(&b, QEvent::MouseButtonPress, Qt::LeftButton);
    // The pressed look needs both flags. Press: both set. Pointer at x = 200, outside the 75-pixel
    // width: ButtonDown alone. Back at x = 12: both again.
    const int pressed = mgButton::ButtonDown | mgButton::PointerOver;
    QCOMPARE(b.stateFlags() & pressed, pressed);
    // Remembered instead of named, so the test holds whatever colour the style gives the pressed
    // edge.
    const QRgb pressedEdge = b.canvas().pixel(0, 10);
    moveTo(&b, {200, 10}, Qt::LeftButton);   // out: the pressed look goes, the press stays
    QCOMPARE(b.stateFlags() & pressed, int(mgButton::ButtonDown));
    moveTo(&b, {12, 10}, Qt::LeftButton);    // back: it returns
    QCOMPARE(b.stateFlags() & pressed, pressed);
    QVERIFY(b.isHeldDown());
    QCOMPARE(b.canvas().pixel(0, 10), pressedEdge);
    moveTo(&b, {200, 10}, Qt::LeftButton);
    mouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton, {200, 10});
    QVERIFY(!r.log.contains("Click"));       // released outside: no click
    QCOMPARE(b.stateFlags() & pressed, 0);
}

void TstButtonInput::handlerMayDeleteTheButton_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("command, mouse") << 0 << false;
    QTest::newRow("command, space") << 0 << true;
    QTest::newRow("check box, mouse") << 1 << false;
    QTest::newRow("check box, space") << 1 << true;
}

// The button is destroyed inside its own signal, while its event handler is still running, so
// after Click the handler may not touch the object. The command button with the space bar is the
// special row: its KeyUp normally follows Click and cannot be raised here.
void TstButtonInput::handlerMayDeleteTheButton()
{
    // A window that closes (and deletes) its button from the button's own Click.
    QFETCH(int, mode);
    QFETCH(bool, byKey);
    QWidget host;
    // Becomes null when the button is destroyed, which the last check relies on.
    QPointer<mgButton> b = new mgButton("Close", &host);
    b->resize(75, 23);
    b->setMode(mode);
    int clicks = 0;
    connect(b, &mgButton::clicked, [&] {
        ++clicks;
        delete b.data();
    });
    if (byKey) {
        key(b, QEvent::KeyPress, Qt::Key_Space, " ");
        key(b, QEvent::KeyRelease, Qt::Key_Space, " ");
    } else {
        moveTo(b, {10, 10});
        // The helper keeps a plain pointer for both halves of the click. That works because Click
        // comes with the release, the last event sent.
        click(b);
    }
    QCOMPARE(clicks, 1);
    QVERIFY(b.isNull());
}

// Creates the QApplication that widgets need before any test runs. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstButtonInput)
#include "tst_button_input.moc"
