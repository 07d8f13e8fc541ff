#pragma once
// The owner-drawn menus of the main window. Installed once on a window, the engine prepares each
// popup of the window's menu bar when it opens (reads its items, parses and measures their
// captions in the caption language of MenuCaption.h, builds the side bar) and paints it: pictures
// from the small picture list, a check area, the caption, the shortcut in its own column,
// separators with or without a title, and the side bar with vertical text on a graded strip.
//
// The menu items themselves (captions, shortcuts, enabled, checked, visible) stay the toolkit's;
// the engine reads them each time a popup opens.
#include "clsMyMenu.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QAction;
class QMainWindow;
class QMenu;
class QPainter;
class QProxyStyle;
class QStyleOptionMenuItem;

class MenuEngine : public QObject {
    Q_OBJECT
public:
    // Installs the engine on `window` with the pictures that "{IMG:n}" names (n from 1). A second
    // install on the same window, or a null window, changes nothing. Returns the engine.
    static MenuEngine *InstallOwnerDrawMenus(QMainWindow *window, const QList<QPixmap> &images);
    static MenuEngine *of(const QWidget *window);

    // Prepares a popup as it opens (the engine does this itself on aboutToShow).
    void PrepareMenuPopup(QMenu *menu);
    // Paints a popup (the engine does this itself on its paint events).
    void paintMenu(QMenu *menu, QPainter &p, const QRect &clip);

    clsMyMenu &state() { return m_state; }
    // Chooses the record of `action` in `menu`; false when it has none.
    bool select(QAction *action, QMenu *menu);

    // The size the toolkit is told for an item (used by the engine's style).
    QSize itemSize(const QMenu *menu, const QStyleOptionMenuItem *opt) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MenuEngine(QMainWindow *window, const QList<QPixmap> &images);
    void hook(QMenu *menu);
    void BuildSideBar(const QString &caption, clsMyMenu::PanelArray &panel, QString &sideText);
    void paintSideBar(QPainter &p, const clsMyMenu::PanelArray &pi, const QString &sideText);
    void paintItem(QMenu *menu, QAction *a, const QRect &rc, const clsMyMenu::PanelArray &pi);
    static QString optionText(const QAction *a);
    void invalidate(QMenu *menu);

    QPointer<QMainWindow> m_window;
    clsMyMenu m_state;
    QProxyStyle *m_style = nullptr;
    struct MenuSizes {
        QHash<QString, int> heights;   // item text as the toolkit gives it -> row height
        int width = 0;                 // every row as wide as the popup
        int adjust = 0;                // what the toolkit adds to the widest row on its own
    };
    QHash<const QMenu *, MenuSizes> m_sizes;
    QHash<quintptr, QPixmap> m_pictures;   // pictures of picture side bars, by their key
};
