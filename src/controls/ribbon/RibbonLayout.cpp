// Layout of the ribbon: the tab strip, the groups of the current tab and the buttons of each group.
// Every run first removes what the previous run created and builds from the templates (element 0
// of each array) again. A step that cannot be done (an element that is not there) is skipped.
#include "mgRibbon.h"

#include <cmath>

namespace {

using E = RibbonEl;

// Whole twips, a half going to the even neighbour.
int roundEven(double v) { return int(std::nearbyint(v)); }

} // namespace

// Lines the tabs up from left to right, each a left piece, a body as wide as its caption and a
// right piece. Tab 0 uses the template elements themselves, so only elements from 1 up are removed
// and created again. Each position builds on values set just before: with end pieces 75 wide and a
// caption 600 wide, tab 0 has its pieces at 90, 165 and 765, and tab 1 begins at 840.
void mgRibbon::LayoutTabs()
{
    RibbonElements &el = m_els;
    // Remove the previous tabs.
    for (int i = 1; i < m_tabCount; ++i)
        for (E a : {E::Tab_caption, E::Tab_left, E::Tab_center, E::Tab_right, E::Tab_left_over,
                    E::Tab_center_over, E::Tab_right_over, E::TabMouse})
            el.remove(a, i);

    // The selected look goes on the current tab (the first tab when none has been made current).
    const int selected = (m_currentTabIndex >= 0 && m_currentTabIndex < m_tabCount) ? m_currentTabIndex : 0;

    for (int i = 0; i < m_tabCount; ++i) {
        if (i > 0) {
            // These are copies of element 0, which by now has been laid out as the first tab; what
            // differs between tabs is therefore set again below.
            for (E a : {E::Tab_caption, E::Tab_left, E::Tab_center, E::Tab_right, E::Tab_left_over,
                        E::Tab_center_over, E::Tab_right_over, E::TabMouse})
                el.create(a, i);
            const RibbonElement *prevRight = el.get(E::Tab_right, i - 1);
            const RibbonElement *right = el.get(E::Tab_right, i);
            if (prevRight && right)
                el.setLeft(E::Tab_left, i, prevRight->left + right->width);
        } else {
            el.setLeft(E::Tab_left, i, 90);
        }
        const RibbonElement *left = el.get(E::Tab_left, i);
        const RibbonElement *body = el.get(E::Tab_center, i);
        const RibbonElement *right = el.get(E::Tab_right, i);
        const RibbonElement *caption = el.get(E::Tab_caption, i);
        if (!left || !body || !right || !caption)
            continue;
        el.setLeft(E::TabMouse, i, left->left);
        el.setTop(E::Tab_caption, i, 60);
        for (E a : {E::Tab_center, E::Tab_left, E::Tab_right, E::Tab_center_over, E::Tab_left_over,
                    E::Tab_right_over, E::TabMouse})
            el.setTop(a, i, 0);
        // Must come before the widths: an auto-sized caption gets its width here, and the body
        // takes it over in the next step.
        el.setText(E::Tab_caption, i, m_tabs[size_t(i)].Caption);
        el.setWidth(E::Tab_center, i, caption->width);
        el.setLeft(E::Tab_center, i, left->left + left->width);
        el.setLeft(E::Tab_caption, i, body->left);
        el.setLeft(E::Tab_right, i, body->left + body->width);
        el.setWidth(E::Tab_center_over, i, body->width);
        el.setLeft(E::Tab_center_over, i, body->left);
        el.setLeft(E::Tab_left_over, i, left->left);
        el.setLeft(E::Tab_right_over, i, right->left);
        el.setWidth(E::TabMouse, i, left->width + right->width + body->width);
        el.setForeColor(E::Tab_caption, i, m_tabForeColor);
        el.setVisible(E::Tab_caption, i, true);
        const bool current = i == selected;
        el.setVisible(E::Tab_left, i, current);
        el.setVisible(E::Tab_center, i, current);
        el.setVisible(E::Tab_right, i, current);
        if (current)
            el.setForeColor(E::Tab_caption, i, m_currentTabForeColor);
        el.setVisible(E::TabMouse, i, true);
        // The last one ends in front, so TabMouse lies over the caption, and the caption over the
        // normal and hover pictures.
        for (E a : {E::Tab_center, E::Tab_left, E::Tab_right, E::Tab_center_over, E::Tab_left_over,
                    E::Tab_right_over, E::Tab_caption, E::TabMouse})
            el.bringToFront(a, i);
    }
}

// Lays out the current tab's groups and, through LayoutButtons(), their buttons. Group 0 sits in
// the template elements and further groups in copies, while buttons start at element 1 and leave
// their templates hidden. A group's width is known only after its buttons are placed, so the left
// edge comes first, then the buttons, then the body, the right piece and whatever depends on them.
void mgRibbon::LayoutCats()
{
    RibbonElements &el = m_els;
    static constexpr E groupArrays[] = {E::Cat_Left_off, E::Cat_Left_on, E::Cat_Right_off, E::Cat_Right_on,
                                        E::Cat_Center_off, E::Cat_Center_on, E::Cat_Caption, E::CatMouse,
                                        E::Cat_Dlg, E::Cat_Dlg_on, E::Cat_Dlg_over};
    static constexpr E buttonArrays[] = {E::Button_left, E::Button_center, E::Button_right,
                                         E::Button_left_over, E::Button_center_over, E::Button_right_over,
                                         E::Button_Caption, E::Button_Icon, E::Glip_on, E::Glip_off,
                                         E::ButMouse};

    // 1. Tops of the templates; elements created below take them over.
    for (E a : {E::Cat_Center_off, E::Cat_Center_on, E::Cat_Left_off, E::Cat_Left_on, E::Cat_Right_off,
                E::Cat_Right_on, E::CatMouse})
        el.setTop(a, 0, 360);
    el.setTop(E::Cat_Caption, 0, 1400);

    // 2. The current tab's groups, in the order they were added.
    std::vector<const CatEntry *> groups;
    for (int s = 0; s < m_catCount; ++s) {
        const CatEntry &c = m_cats[size_t(s)];
        // Groups without a tab never show, and none do while there is no current tab, even though
        // two empty names would match.
        if (!c.Tab.isEmpty() && !m_currentTab.isEmpty() && c.Tab == m_currentTab)
            groups.push_back(&c);
    }

    // 3. and 4. Remove the previous groups and buttons.
    for (int j = 1, last = el.highest(E::CatMouse); j <= last; ++j)
        for (E a : groupArrays)
            el.remove(a, j);
    // Clearing the old buttons lets the numbering in LayoutButtons() start at 1 again. The limit
    // is read once, before the removals shorten the array.
    for (int j = 1, last = el.highest(E::Button_center); j <= last; ++j)
        for (E a : buttonArrays)
            el.remove(a, j);

    // 5. Hide the templates.
    for (E a : {E::Button_left, E::Button_center, E::Button_right, E::Button_Caption, E::Button_Icon,
                E::ButMouse, E::Cat_Left_off, E::Cat_Left_on, E::Cat_Right_off, E::Cat_Right_on,
                E::Cat_Center_off, E::Cat_Center_on, E::Cat_Caption, E::CatMouse, E::Cat_Dlg, E::Cat_Dlg_on,
                E::Cat_Dlg_over})
        el.setVisible(a, 0, false);

    // 6. Each group.
    for (int k = 0; k < int(groups.size()); ++k) {
        const CatEntry &g = *groups[size_t(k)];
        if (k > 0) {
            for (E a : groupArrays)
                el.create(a, k);
            const RibbonElement *prevRight = el.get(E::Cat_Right_off, k - 1);
            const RibbonElement *right = el.get(E::Cat_Right_off, k);
            if (prevRight && right)
                el.setLeft(E::Cat_Left_off, k, prevRight->left + right->width);
        } else {
            el.setLeft(E::Cat_Left_off, k, 120);
        }
        const RibbonElement *left = el.get(E::Cat_Left_off, k);
        const RibbonElement *body = el.get(E::Cat_Center_off, k);
        const RibbonElement *right = el.get(E::Cat_Right_off, k);
        const RibbonElement *caption = el.get(E::Cat_Caption, k);
        const RibbonElement *dlg = el.get(E::Cat_Dlg, k);
        if (!left || !body || !right || !caption || !dlg)
            continue;
        el.setLeft(E::CatMouse, k, left->left);
        el.setText(E::Cat_Caption, k, g.Caption);
        el.setTag(E::Cat_Caption, k, g.ID);
        el.setLeft(E::Cat_Center_off, k, left->left + left->width);

        // Needs body->left, set just above, and gives back the width of the button row. A group
        // without buttons yields -30, so its caption decides the width below.
        const int W = LayoutButtons(g.ID, roundEven(body->left), k);

        // Caption and launcher give the smallest width. With a caption 900 wide and a button row
        // of 1500, the body grows to 1500 and the caption moves 300 to the right to stay centred.
        el.setWidth(E::Cat_Center_off, k, g.DlgButton ? caption->width + dlg->width : caption->width);
        if (body->width < W) {
            el.setWidth(E::Cat_Center_off, k, W);
            el.setLeft(E::Cat_Caption, k, body->left + (body->width - caption->width) / 2);
        } else {
            el.setLeft(E::Cat_Caption, k, body->left);
        }
        el.setLeft(E::Cat_Right_off, k, body->left + body->width);
        el.setWidth(E::Cat_Center_on, k, body->width);
        el.setLeft(E::Cat_Center_on, k, body->left);
        el.setLeft(E::Cat_Left_on, k, left->left);
        el.setLeft(E::Cat_Right_on, k, right->left);
        el.setWidth(E::CatMouse, k, left->width + right->width + body->width);
        for (E a : {E::Cat_Caption, E::Cat_Center_off, E::Cat_Left_off, E::Cat_Right_off, E::CatMouse})
            el.setVisible(a, k, true);
        for (E a : {E::Cat_Center_off, E::Cat_Left_off, E::Cat_Right_off, E::Cat_Center_on, E::Cat_Left_on,
                    E::Cat_Right_on, E::Cat_Caption, E::CatMouse})
            el.bringToFront(a, k);

        // The launcher corner at the group's bottom right.
        const double dlgLeft = right->left - dlg->width + 15;
        const double dlgTop = right->top + right->height - (dlg->height + 60);
        for (E a : {E::Cat_Dlg, E::Cat_Dlg_on, E::Cat_Dlg_over}) {
            el.setLeft(a, k, dlgLeft);
            el.setTop(a, k, dlgTop);
        }
        el.setVisible(E::Cat_Dlg_on, k, false);
        el.setVisible(E::Cat_Dlg_over, k, false);
        // No hiding is needed otherwise: step 5 hid it for group 0, and copies start hidden.
        if (g.DlgButton)
            el.setVisible(E::Cat_Dlg, k, true);
        // Raised after CatMouse, so that frontAt() finds the launcher before the group's catcher.
        for (E a : {E::Cat_Dlg, E::Cat_Dlg_on, E::Cat_Dlg_over})
            el.bringToFront(a, k);
    }

    // 7. Every button in front of every group; within a button the catcher in front of the rest.
    // (No waiting events are handled during the layout: a second tab click waits for this one.)
    for (int m = 0, last = el.highest(E::ButMouse); m <= last; ++m) {
        // Done after all groups, since raising a later group puts it over the buttons of the
        // earlier ones. Starting at 0 also hides the template's hover pieces, which step 5 leaves
        // out.
        for (E a : {E::Button_left, E::Button_right, E::Button_center, E::Button_left_over,
                    E::Button_right_over, E::Button_center_over}) {
            el.setVisible(a, m, false);
            el.bringToFront(a, m);
        }
        for (E a : {E::Button_Icon, E::Button_Caption, E::Glip_off, E::Glip_on, E::ButMouse})
            el.bringToFront(a, m);
    }
}

// Places one group's buttons in a row from x rightwards and returns the row's width in twips.
// Elements are numbered on through the groups: three buttons in the first take 1 to 3, and the
// next group starts at 4. LayoutCats() must have removed the old buttons and set the top of
// Cat_Left_off before.
int mgRibbon::LayoutButtons(const QString &CatID, int x, int k)
{
    RibbonElements &el = m_els;
    double W = 0;
    std::vector<const ButtonEntry *> list;
    for (int b = 0; b < m_buttonCount; ++b)
        if (m_buttons[size_t(b)].SubCat == CatID)
            list.push_back(&m_buttons[size_t(b)]);
    const int first = el.highest(E::ButMouse) + 1;
    const RibbonElement *band = el.get(E::Cat_Left_off, 0);
    const double top = band->top + 60;

    for (int j = 0; j < int(list.size()); ++j) {
        const ButtonEntry &b = *list[size_t(j)];
        const int e = first + j;
        for (E a : {E::Button_left, E::Button_center, E::Button_right, E::Button_left_over,
                    E::Button_center_over, E::Button_right_over, E::Button_Caption, E::Button_Icon, E::Glip_on,
                    E::Glip_off, E::ButMouse})
            el.create(a, e);
        const RibbonElement *catcher = el.get(E::ButMouse, e);
        const RibbonElement *left = el.get(E::Button_left, e);
        const RibbonElement *body = el.get(E::Button_center, e);
        const RibbonElement *right = el.get(E::Button_right, e);
        const RibbonElement *caption = el.get(E::Button_Caption, e);
        const RibbonElement *icon = el.get(E::Button_Icon, e);
        const RibbonElement *arrow = el.get(E::Glip_off, e);
        const RibbonElement *arrowOn = el.get(E::Glip_on, e);
        if (!catcher || !left || !body || !right || !caption || !icon || !arrow || !arrowOn)
            continue;

        el.setTag(E::ButMouse, e, b.ID);
        el.setTag(E::Button_center, e, QString::number(k));
        for (E a : {E::ButMouse, E::Button_left, E::Button_center, E::Button_right, E::Button_left_over,
                    E::Button_center_over, E::Button_right_over})
            el.setTop(a, e, top);

        double L = x;
        // The first button keeps x, since element e - 1 belongs to the previous group or is the
        // template. Later ones leave a gap of 2 pixels: a neighbour at 300, 900 wide, gives 1230.
        if (e != first) {
            const RibbonElement *prev = el.get(E::ButMouse, e - 1);
            if (prev)
                L = prev->left + prev->width + 30;
        }
        el.setLeft(E::ButMouse, e, L);
        el.setLeft(E::Button_left, e, L);
        el.setLeft(E::Button_left_over, e, L);
        el.setLeft(E::Button_center, e, L + left->width);
        el.setLeft(E::Button_center_over, e, L + left->width);

        // Text and picture come before any placing, because they can change the size of caption
        // and icon.
        el.setText(E::Button_Caption, e, b.Caption);
        el.setPicture(E::Button_Icon, e, b.Picture);

        if (m_buttonCenter) {
            // F is the height that icon and caption leave free, negative when they are taller than
            // the body. With a body of 1000, an icon of 480 and a caption of 200, F is 320: the
            // icon goes 160 down, or 110 with More, where half a caption height is taken off
            // first.
            const double F = body->height - (icon->height + caption->height);
            el.setTop(E::Button_Icon, e, b.More ? body->top + (F - caption->height / 2) / 2 : body->top + F / 2);
        } else {
            el.setTop(E::Button_Icon, e, body->top + 90);
        }
        el.setTop(E::Button_Caption, e, icon->top + icon->height);
        // Centres the arrow in a row as high as the caption, directly below it: a caption at 590,
        // height 200, and an arrow of height 60 give 860.
        const double arrowTop = caption->top + caption->height + (caption->height - arrow->height) / 2;
        el.setTop(E::Glip_off, e, arrowTop);
        el.setTop(E::Glip_on, e, arrowTop);

        double content;
        // The wider of the two sets the width and is placed first, because the other is centred on
        // its left edge. A caption of 600 with an icon of 480 shifts the icon by 60.
        if (caption->width > icon->width) {
            el.setLeft(E::Button_Caption, e, body->left);
            el.setLeft(E::Button_Icon, e, caption->left + (caption->width - icon->width) / 2);
            content = caption->width;
        } else {
            el.setLeft(E::Button_Icon, e, body->left);
            el.setLeft(E::Button_Caption, e, icon->left + (icon->width - caption->width) / 2);
            content = icon->width;
        }
        const double arrowLeft = caption->left + (caption->width - arrowOn->width) / 2;
        el.setLeft(E::Glip_off, e, arrowLeft);
        el.setLeft(E::Glip_on, e, arrowLeft);
        el.setWidth(E::Button_center, e, content);
        el.setWidth(E::Button_center_over, e, content);
        el.setLeft(E::Button_right, e, body->left + body->width);
        el.setLeft(E::Button_right_over, e, body->left + body->width);
        el.setWidth(E::ButMouse, e, left->width + body->width + right->width);
        el.setToolTip(E::ButMouse, e, b.ToolTip);
        el.setVisible(E::Button_Icon, e, true);
        el.setVisible(E::Button_Caption, e, true);
        el.setVisible(E::ButMouse, e, true);
        if (b.More) {
            el.setVisible(E::Glip_off, e, true);
            el.bringToFront(E::Glip_off, e);
            el.bringToFront(E::Glip_on, e);
        }
        // Counts a gap after each button; the last one is taken off at the end. Two catchers of
        // 900 give 930 + 930 - 30 = 1830.
        W += catcher->width + 30;
    }
    return roundEven(W - 30);
}
