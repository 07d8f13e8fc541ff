#pragma once
// The open-window strip: one push button per open child window of the main window, left to right
// in the order the windows were opened, all of one width; the active window's button is
// highlighted and carries its icon; a click brings the button's own window forward. With no child
// window open the first button shows the program's name and icon.
//
// The strip follows the workspace by itself (activation, opening, closing); a window that changed
// its header calls Workspace::RegMDIChild to have it shown at once.
#include <QPointer>
#include <QVector>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;
class mgButton;
class mgFlatBar;

class OpenWindowStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t ActiveColour = 0x00C0FFFF;   // the active window's face
    static constexpr uint32_t FaceColour = 0x00F3F3ED;     // the other buttons' face
    static constexpr int HeightTwips = 450;

    OpenWindowStrip(QMdiArea *area, QWidget *parent = nullptr);

    // The widest a button may become (twips); the main window sets it when it loads.
    int OpenFormsButtonWidth = 2895;

    // Lists every open child window anew (captions, places, widths).
    void rebuild();
    // Marks button `index` as the active window's.
    void highlight(int index);
    // Rebuild, then highlight the button of `window` (a child window or the widget inside one).
    void registerChild(QWidget *window);
    // What the strip shows while no child window is open.
    void showProgramButton();

    int buttonCount() const { return int(m_buttons.size()); }
    mgButton *button(int i) const { return m_buttons.value(i); }
    // The window that button `i` stands for (nullptr when it has closed).
    QMdiSubWindow *windowOf(int i) const;
    int indexOf(const QMdiSubWindow *w) const;
    // Width of each button (twips) for `count` windows on a bar `barTwips` wide: the bar shared
    // out, halves to the even neighbour, never wider than `maxTwips`.
    static int buttonWidthTwips(double barTwips, int count, int maxTwips);
    // Click on button i (the button's own click lands here).
    void click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    mgButton *makeButton();
    void place();
    void keyboardHome();
    QMdiSubWindow *subWindowOf(QWidget *w) const;
    void scheduleRebuild();

    QMdiArea *m_area;
    mgFlatBar *mgFlatBar1;
    QWidget *bgTabBack;
    QWidget *bgTab;
    QVector<mgButton *> m_buttons;                  // cmdOpenForms(0..n-1)
    QVector<QPointer<QMdiSubWindow>> m_windows;     // the window of each button
    bool m_rebuildPending = false;
};
