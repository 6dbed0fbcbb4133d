#pragma once
// The flat owner-drawn look of a form's menus: the menu bar, its drop-down
// menus, the form's popup menus and the popups of the memo, the light
// viewer and link labels. One manager per form (a child of the form) owns a
// style over the application's style, set on every menu it draws; that
// style draws and measures the items that carry the manager's hook and
// leaves every other item to the application's style.
//
// Items are QActions: text() is the caption (a TAB and the shortcut text may
// follow), isSeparator() the "-" item, checkable and checked the check
// mark, an exclusive QActionGroup the radio item, QMenu::defaultAction() the
// default item. The action property "ImageIndex" (default -1) picks the
// item's image from the image list in the menu property "Images"
// (TImageList*), looked up on the menu and then on the menus above it.
// Main thread only.

#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>

#include "foundation/canvas.h"
#include "foundation/colors.h"

class QAction;
class QMenu;
class QStyle;
class QWidget;
class TImageList;

// The states an item is drawn in.
using TOwnerDrawState = unsigned;
inline constexpr TOwnerDrawState odSelected = 0x1;  // the current item
inline constexpr TOwnerDrawState odHotLight = 0x2;  // a menu-bar item under the mouse
inline constexpr TOwnerDrawState odInactive = 0x4;  // the form is not the active window
inline constexpr TOwnerDrawState odNoAccel = 0x8;   // accelerators are not underlined

class TMyMenuSkinMgr : public QObject {
    Q_OBJECT
public:
    // The manager of `owner`'s menus, with its colours set.
    explicit TMyMenuSkinMgr(QWidget* owner);
    ~TMyMenuSkinMgr() override;

    TColor SeparatorColor = clNone;
    TColor SelectedFrameColor = clNone;
    TColor SelectedFillColor = clNone;
    TColor GreyFrameColor = clNone;
    TColor GreyFillColor = clNone;

    void SetColors();
    // Walks the owner's components in order: menu bars (drawn, separators,
    // accelerators), popup menus (drawn, separators), menu items (hooked),
    // and the popup menus of the memo (its top-level items), the light
    // viewer (its top-level items and their sub-items) and a link label's
    // drop-down menu (its items). Windows of their own, and the insides of
    // controls that make their own menus (the three above, Qt's edit
    // controls with their standard context menus), are not the form's
    // components.
    void HookFormMenus();
    // Draws the menu, recomputes its separators and hooks its top-level
    // items; captions keep their accelerators.
    void HookPopupMenu(QMenu* menu);
    // True when this manager draws and measures the item.
    bool Hooks(const QAction* item) const;
    // The style set on every menu this manager draws.
    QStyle* MenuStyle() const { return style_.get(); }

    // The style's entry points: the item shown by `menu` (a QMenu or a
    // QMenuBar).
    void DoDrawItem(QObject* sender, const QWidget* menu, TCanvas& canvas, const TRect& rect, TOwnerDrawState state);
    void DoMeasureItem(QObject* sender, const QWidget* menu, TCanvas& canvas, int& width, int& height);
    void DrawMenuItem(QAction* item, const QWidget* menu, TCanvas& canvas, const TRect& rect, TOwnerDrawState state);
    // Sets the size of a drop-down item (a separator only gets its height);
    // a menu-bar item keeps the size it comes with.
    void MeasureMenuItem(QAction* item, const QWidget* menu, TCanvas& canvas, int& width, int& height);

    // Shows every separator of the items (and, first, of their sub-menus),
    // then hides doubled, leading and trailing ones; other items keep their
    // visibility, so a second run after items were shown or hidden starts
    // afresh.
    static void HideRedundantSeparators(const QList<QAction*>& items);

private:
    void OwnerDraw(QWidget* menu);
    void HookItem(QAction* item);
    void HandleComponent(QObject* component);
    void WalkComponents(QObject* parent);
    void DrawCheckMark(TCanvas& canvas, const TRect& gutter, const QAction* item, const TImageList* images) const;
    void DrawItemCaption(TCanvas& canvas, const QAction* item, const QWidget* menu, const TRect& rect, bool barItem,
                         TOwnerDrawState state) const;

    std::unique_ptr<QStyle> style_;
    QList<QPointer<QWidget>> drawnMenus_;
};

// The menu's image list: its property "Images", else that of the menu above
// it; null without one.
TImageList* MenuImages(const QWidget* menu);
