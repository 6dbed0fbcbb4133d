#include "controls/menu_skin.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "controls/menu_accelerators.h"
#include "controls/qv_link_label.h"
#include "foundation/disabled_image.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/string_routines.h"
#include "foundation/text_drawing.h"

namespace {

// The action property that names the object drawing the item; an item
// keeps the first one it gets.
constexpr const char* kDrawHandlerProperty = "OnDrawItem";

constexpr TColor kCheckMarkColor = 0x555555;
constexpr TColor kRadioDotColor = 0x333333;

int S(int v) { return ScaleForDpi(v); }

bool InheritsAny(const QObject* object, std::initializer_list<const char*> classNames) {
    for (const char* name : classNames)
        if (object->inherits(name)) return true;
    return false;
}

// The caption as the item's text: "-" for a separator.
std::string ItemCaption(const QAction* item) { return item->isSeparator() ? "-" : item->text().toStdString(); }

// The caption up to its first TAB, and five blanks with the rest behind them
// (empty without a TAB).
void SplitShortcutText(const std::string& caption, std::string& text, std::string& shortcut) {
    const auto tab = caption.find('\t');
    if (tab == std::string::npos) {
        text = caption;
        shortcut.clear();
        return;
    }
    text = caption.substr(0, tab);
    shortcut = "     " + caption.substr(tab + 1);
}

bool IsBarItem(const QWidget* menu) { return qobject_cast<const QMenuBar*>(menu) != nullptr; }

bool IsDefaultItem(const QAction* item, const QWidget* menu) {
    const auto* dropDown = qobject_cast<const QMenu*>(menu);
    return dropDown != nullptr && dropDown->defaultAction() == item;
}

bool IsRadioItem(const QAction* item) {
    const QActionGroup* group = item->actionGroup();
    return group != nullptr && group->isExclusive();
}

bool IsChecked(const QAction* item) { return item->isCheckable() && item->isChecked(); }

int ImageIndexOf(const QAction* item) {
    const QVariant index = item->property("ImageIndex");
    return index.isValid() ? index.toInt() : -1;
}

QMenu* MenuOf(const QObject* object, const char* propertyName) {
    return qobject_cast<QMenu*>(object->property(propertyName).value<QObject*>());
}

// The menu or menu bar that shows the menu as a sub-menu, if any.
QWidget* ParentMenu(const QWidget* menu) {
    const auto* dropDown = qobject_cast<const QMenu*>(menu);
    if (dropDown == nullptr) return nullptr;
    for (QObject* holder : dropDown->menuAction()->associatedObjects())
        if (qobject_cast<QMenu*>(holder) != nullptr || qobject_cast<QMenuBar*>(holder) != nullptr)
            return static_cast<QWidget*>(holder);
    return nullptr;
}

QRect ActionGeometry(const QWidget* menu, const QAction* action) {
    if (const auto* dropDown = qobject_cast<const QMenu*>(menu))
        return dropDown->actionGeometry(const_cast<QAction*>(action));
    if (const auto* bar = qobject_cast<const QMenuBar*>(menu)) return bar->actionGeometry(const_cast<QAction*>(action));
    return {};
}

// The item drawn in `rect`: the one whose geometry it is.
QAction* ActionAt(const QWidget* menu, const QRect& rect) {
    for (QAction* action : menu->actions())
        if (ActionGeometry(menu, action) == rect) return action;
    return nullptr;
}

// The width QMenu adds to its items for the shortcut column: the widest
// text behind a TAB, or of a shortcut it shows itself.
int QtShortcutColumnWidth(const QMenu& menu) {
    const QFontMetrics metrics = menu.fontMetrics();
    bool underBar = false;
    for (const QWidget* above = ParentMenu(&menu); above != nullptr; above = ParentMenu(above))
        if (IsBarItem(above)) underBar = true;
    int width = 0;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator()) continue;
        const QString text = action->text();
        const auto tab = text.indexOf(u'\t');
        if (tab >= 0) {
            width = std::max(width, metrics.horizontalAdvance(text.mid(tab + 1)));
        } else if ((action->isShortcutVisibleInContextMenu() || underBar) && !action->shortcut().isEmpty()) {
            width = std::max(width, metrics.horizontalAdvance(action->shortcut().toString(QKeySequence::NativeText)));
        }
    }
    return width;
}

// The item QMenu is measuring: the first visible one whose option this is
// (items with the same caption measure alike), preferring a hooked one.
QAction* MeasuredAction(const QMenu& menu, const QStyleOptionMenuItem& option, const TMyMenuSkinMgr& manager) {
    QAction* found = nullptr;
    const bool separator = option.menuItemType == QStyleOptionMenuItem::Separator;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator() != separator) continue;
        if (!separator) {
            const QString text = action->text();
            const bool same = option.text == text || (!text.contains(u'\t') && option.text.startsWith(text + u'\t'));
            if (!same) continue;
        }
        if (manager.Hooks(action)) return action;
        if (found == nullptr) found = action;
    }
    return found;
}

QStyle* NewBaseStyle() {
    QStyle* current = QApplication::style();
    return current != nullptr ? QStyleFactory::create(current->name()) : nullptr;
}

// The style of the skinned menus.
class TMenuSkinStyle : public QProxyStyle {
public:
    explicit TMenuSkinStyle(TMyMenuSkinMgr* manager) : QProxyStyle(NewBaseStyle()), manager_(manager) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if ((element == CE_MenuItem || element == CE_MenuBarItem) && widget != nullptr && painter != nullptr) {
            QAction* action = ActionAt(widget, option->rect);
            if (action != nullptr && manager_->Hooks(action)) {
                TCanvas canvas(painter, option->rect);
                manager_->DoDrawItem(action, widget, canvas, FromQRect(option->rect), StateOf(element, option, widget));
                canvas.EndPaint();
                DrawSubMenuArrow(option, painter, widget, action->isEnabled());
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type != CT_MenuItem) return base;
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (menu == nullptr || item == nullptr) return base;
        QAction* action = MeasuredAction(*menu, *item, *manager_);
        if (action == nullptr || !manager_->Hooks(action)) return base;
        int width = base.width();
        int height = base.height();
        TCanvas canvas = TCanvas::Measuring(widget);
        manager_->DoMeasureItem(action, widget, canvas, width, height);
        // QMenu widens every item by its shortcut column afterwards; the
        // measured width already holds the shortcut text.
        return QSize(std::max(1, width - QtShortcutColumnWidth(*menu)), height);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // A disabled item can be the current one, and draws so.
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    // The system adds the arrow of an item that opens a sub-menu after the
    // item drew itself.
    void DrawSubMenuArrow(const QStyleOption* option, QPainter* painter, const QWidget* widget, bool enabled) const {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item == nullptr || item->menuItemType != QStyleOptionMenuItem::SubMenu) return;
        const QRect& r = option->rect;
        const int size = (r.height() - 4) / 2;
        QStyleOptionMenuItem arrow = *item;
        arrow.rect = QRect(r.right() - ScaleForDpi(3) - size, r.top() + r.height() / 2 - size / 2, size, size);
        const QColor color = ColorToQColor(enabled ? clMenuText : clGrayText);
        arrow.palette.setColor(QPalette::WindowText, color);
        arrow.palette.setColor(QPalette::ButtonText, color);
        arrow.palette.setColor(QPalette::Text, color);
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }

    TOwnerDrawState StateOf(ControlElement element, const QStyleOption* option, const QWidget* widget) const {
        TOwnerDrawState state = 0;
        const bool selected = (option->state & State_Selected) != 0;
        if (element == CE_MenuBarItem) {
            // Hovered, or with its drop-down open.
            if (selected) state |= (option->state & State_Sunken) != 0 ? odSelected : odHotLight;
            if (!widget->isActiveWindow()) state |= odInactive;
        } else if (selected) {
            state |= odSelected;
        }
        if (proxy()->styleHint(SH_UnderlineShortcut, option, widget) == 0) state |= odNoAccel;
        return state;
    }

    TMyMenuSkinMgr* manager_;
};

// Pen of `color`, the rectangle with the current brush; the rectangle inside
// the frame.
TRect FrameRectangle(TCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Pen.Color = color;
    canvas.Rectangle(rect);
    return Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
}

void Fill(TCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = color;
    canvas.FillRect(rect);
}

void FrameAndFill(TCanvas& canvas, const TRect& rect, TColor frame, TColor fill) {
    Fill(canvas, FrameRectangle(canvas, rect, frame), fill);
}

TRect GutterOf(const TRect& item, const TImageList* images) {
    int width = images != nullptr ? images->Width() + S(8) : S(24);
    width = std::max(width, item.Height());
    return Rect(item.Left, item.Top, item.Left + width, item.Bottom);
}

// A filled ellipse in the pen and brush colour over left..right-1 and
// top..bottom-1.
void FillEllipse(TCanvas& canvas, const TRect& rect, TColor color) {
    QPainter* painter = canvas.Painter();
    if (painter == nullptr) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(ColorToQColor(color));
    painter->setBrush(ColorToQColor(color));
    painter->drawEllipse(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
    painter->restore();
}

// A pair of tags that acts on the whole caption: the styles it adds, the
// colour it sets (clNone: none) and the styles it takes off again before the
// shortcut is drawn (the colour tags take bold off as well).
struct TCaptionMarkup {
    const char* open;
    const char* close;
    TFontStyles style;
    TColor color;
    TFontStyles undo;
};

// In the order they are tested; a later colour wins.
constexpr TCaptionMarkup kCaptionMarkups[] = {
    {"[b]", "[/b]", fsBold, clNone, fsBold},     {"[i]", "[/i]", fsItalic, clNone, fsItalic},
    {"[h]", "[/h]", 0, clHighlight, 0},          {"[h1]", "[/h1]", fsBold, 0x984E00, fsBold},
    {"[h2]", "[/h2]", fsBold, 0x606060, fsBold}, {"[red]", "[/red]", 0, 0x0000C0, fsBold},
    {"[blue]", "[/blue]", 0, 0xC75C1B, fsBold}};

// True when both tags occur in the text (exactly); then every occurrence of
// either, in any case, is removed.
bool TakeMarkup(std::string& text, const TCaptionMarkup& markup) {
    if (text.find(markup.open) == std::string::npos || text.find(markup.close) == std::string::npos) return false;
    text = StrReplaceAll(text, markup.open, "", true);
    text = StrReplaceAll(text, markup.close, "", true);
    return true;
}

// The pairs that act on the caption, taken off its text.
std::vector<const TCaptionMarkup*> TakeCaptionMarkup(std::string& text) {
    std::vector<const TCaptionMarkup*> applied;
    for (const TCaptionMarkup& markup : kCaptionMarkups)
        if (TakeMarkup(text, markup)) applied.push_back(&markup);
    return applied;
}

// Components handled by the first kind that fits; controls that make their
// own menus are not walked into.
bool MakesOwnMenus(const QObject* object) {
    return InheritsAny(object, {"TPlusMemo", "TWebViewLite", "TQVLinkLabel", "QLineEdit", "QTextEdit", "QPlainTextEdit",
                                "QAbstractSpinBox", "QComboBox"});
}

bool IsSubMenu(const QMenu* menu) { return ParentMenu(menu) != nullptr; }

QMenu* LinkLabelDropDownMenu(QObject* label) {
    auto* link = qobject_cast<TQVLinkLabel*>(label);
    return link != nullptr ? link->GetDropDownMenu() : nullptr;
}

}  // namespace

TImageList* MenuImages(const QWidget* menu) {
    // Sub-menus use the image list of the menu they hang from.
    for (int depth = 0; menu != nullptr && depth < 64; ++depth, menu = ParentMenu(menu))
        if (auto* images = qobject_cast<TImageList*>(menu->property("Images").value<QObject*>())) return images;
    return nullptr;
}

TMyMenuSkinMgr::TMyMenuSkinMgr(QWidget* owner) : QObject(owner), style_(new TMenuSkinStyle(this)) { SetColors(); }

TMyMenuSkinMgr::~TMyMenuSkinMgr() {
    // Menus that outlive the manager go back to the application's style.
    for (const QPointer<QWidget>& menu : drawnMenus_)
        if (menu != nullptr && menu->style() == style_.get()) menu->setStyle(nullptr);
}

void TMyMenuSkinMgr::SetColors() {
    SeparatorColor = DarkerColor(clBtnFace, 25);
    SelectedFrameColor = clHighlight;
    SelectedFillColor = LighterColor(BlendColors(clHighlight, clWindow, 77), 15);
    GreyFrameColor = DarkerColor(clBtnFace, 12);
    GreyFillColor = DarkerColor(clBtnFace, 12);
}

bool TMyMenuSkinMgr::Hooks(const QAction* item) const {
    if (item == nullptr) return false;
    const QVariant handler = item->property(kDrawHandlerProperty);
    return handler.metaType() == QMetaType::fromType<QPointer<QObject>>() && handler.value<QPointer<QObject>>() == this;
}

void TMyMenuSkinMgr::HookItem(QAction* item) {
    // An item that has a draw handler keeps it; one whose handler is gone
    // has none.
    const QVariant handler = item->property(kDrawHandlerProperty);
    if (handler.isValid()) {
        if (handler.metaType() != QMetaType::fromType<QPointer<QObject>>()) return;
        if (handler.value<QPointer<QObject>>() != nullptr) return;
    }
    item->setProperty(kDrawHandlerProperty, QVariant::fromValue(QPointer<QObject>(this)));
}

void TMyMenuSkinMgr::OwnerDraw(QWidget* menu) {
    std::set<QWidget*> seen;
    auto apply = [&](auto&& self, QWidget* widget) -> void {
        if (widget == nullptr || !seen.insert(widget).second) return;
        if (widget->style() != style_.get()) {
            widget->setStyle(style_.get());
            drawnMenus_.append(widget);
        }
        // Separators are shown and hidden by HideRedundantSeparators alone.
        if (auto* dropDown = qobject_cast<QMenu*>(widget)) dropDown->setSeparatorsCollapsible(false);
        for (QAction* action : widget->actions()) self(self, action->menu());
    };
    apply(apply, menu);
    drawnMenus_.removeAll(nullptr);
}

void TMyMenuSkinMgr::HookPopupMenu(QMenu* menu) {
    if (menu == nullptr) return;
    OwnerDraw(menu);
    HideRedundantSeparators(menu->actions());
    for (QAction* item : menu->actions()) HookItem(item);
}

void TMyMenuSkinMgr::HandleComponent(QObject* component) {
    if (auto* bar = qobject_cast<QMenuBar*>(component)) {
        OwnerDraw(bar);
        HideRedundantSeparators(bar->actions());
        AssignAccelerators(bar->actions());
    } else if (auto* menu = qobject_cast<QMenu*>(component)) {
        // A sub-menu is part of its item, not a menu of its own.
        if (IsSubMenu(menu)) return;
        OwnerDraw(menu);
        HideRedundantSeparators(menu->actions());
    } else if (auto* item = qobject_cast<QAction*>(component)) {
        HookItem(item);
    } else if (component->inherits("TPlusMemo")) {
        HookPopupMenu(MenuOf(component, "PopupMenu"));
    } else if (component->inherits("TWebViewLite")) {
        for (QObject* child : component->findChildren<QObject*>()) {
            if (!child->inherits("TInnerPanel")) continue;
            QMenu* popup = MenuOf(child, "PopupMenu");
            if (popup == nullptr) break;
            HookPopupMenu(popup);
            for (QAction* item : popup->actions())
                if (QMenu* subMenu = item->menu())
                    for (QAction* subItem : subMenu->actions()) HookItem(subItem);
            break;
        }
    } else if (component->inherits("TQVLinkLabel")) {
        HookPopupMenu(LinkLabelDropDownMenu(component));
    }
}

void TMyMenuSkinMgr::WalkComponents(QObject* parent) {
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        if (child == this) continue;
        // Other windows are forms of their own; menus are windows too.
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr)
            continue;
        HandleComponent(child);
        if (!MakesOwnMenus(child)) WalkComponents(child);
    }
}

void TMyMenuSkinMgr::HookFormMenus() {
    if (QObject* form = parent()) WalkComponents(form);
}

void TMyMenuSkinMgr::DoDrawItem(QObject* sender, const QWidget* menu, TCanvas& canvas, const TRect& rect,
                                TOwnerDrawState state) {
    if (auto* item = qobject_cast<QAction*>(sender)) DrawMenuItem(item, menu, canvas, rect, state);
}

void TMyMenuSkinMgr::DoMeasureItem(QObject* sender, const QWidget* menu, TCanvas& canvas, int& width, int& height) {
    if (auto* item = qobject_cast<QAction*>(sender)) MeasureMenuItem(item, menu, canvas, width, height);
}

void TMyMenuSkinMgr::DrawMenuItem(QAction* item, const QWidget* menu, TCanvas& canvas, const TRect& rect,
                                  TOwnerDrawState state) {
    const bool barItem = IsBarItem(menu);
    const TImageList* images = MenuImages(menu);
    const TRect gutter = barItem ? Rect(rect.Left, rect.Top, rect.Left, rect.Bottom) : GutterOf(rect, images);
    TRect content = Rect(gutter.Right, rect.Top, rect.Right, rect.Bottom);
    canvas.Font = DefaultCanvasFont();
    canvas.Font.Color = clMenuText;

    if (barItem) {
        if ((state & (odSelected | odHotLight)) != 0)
            FrameAndFill(canvas, rect, SelectedFrameColor, SelectedFillColor);
        else
            Fill(canvas, rect, clMenu);
        if ((state & odInactive) != 0) canvas.Font.Color = clGrayText;
        DrawItemCaption(canvas, item, menu, rect, true, state);
        return;
    }

    const bool checked = IsChecked(item);
    if ((state & odSelected) != 0) {
        if (item->isEnabled())
            FrameAndFill(canvas, rect, SelectedFrameColor, SelectedFillColor);
        else
            FrameAndFill(canvas, rect, GreyFrameColor, GreyFillColor);
        if (checked) DrawCheckMark(canvas, gutter, item, images);
    } else {
        Fill(canvas, gutter, clMenu);
        if (checked) DrawCheckMark(canvas, gutter, item, images);
        Fill(canvas, content, clMenu);
    }
    content.Left += S(6);

    const int imageIndex = ImageIndexOf(item);
    if (images != nullptr && imageIndex > -1 && imageIndex < images->Count()) {
        const int dx = S(3);
        const int dy = (rect.Height() - images->Height()) / 2;
        if (item->isEnabled())
            images->Draw(canvas, gutter.Left + dx, gutter.Top + dy, imageIndex);
        else
            DrawImageDisabled(canvas, gutter, dx, dy, *images, imageIndex);
    } else if (!item->icon().isNull()) {
        const QSize size = item->icon().actualSize(QSize(S(16), S(16)));
        const QImage bitmap = item->icon().pixmap(size).toImage();
        canvas.Draw(gutter.Left + S(3), gutter.Top + (rect.Height() - bitmap.height()) / 2, bitmap);
    }

    if (item->isSeparator()) {
        canvas.Pen.Color = SeparatorColor;
        canvas.MoveTo(content.Left, content.Top + S(3));
        canvas.LineTo(content.Right - canvas.TextWidth(" "), content.Top + S(3));
    } else {
        DrawItemCaption(canvas, item, menu, content, false, state);
    }
}

void TMyMenuSkinMgr::DrawCheckMark(TCanvas& canvas, const TRect& gutter, const QAction* item,
                                   const TImageList* images) const {
    const TRect box = Rect(gutter.Left + S(1), gutter.Top + S(1), gutter.Right - S(1) - S(2), gutter.Bottom - S(1));
    if (item->isEnabled())
        FrameAndFill(canvas, box, SelectedFrameColor, SelectedFillColor);
    else
        FrameAndFill(canvas, box, DarkerColor(clBtnFace, 50), DarkerColor(clBtnFace, 20));
    // The item's image shows on the box instead of a mark.
    if (images != nullptr && ImageIndexOf(item) != -1) return;

    if (IsRadioItem(item)) {
        // Placed by the gutter's width, also vertically.
        const int d = gutter.Width() / 2 - S(1);
        FillEllipse(canvas,
                    Rect(gutter.Left + d - S(2), gutter.Top + d - S(2), gutter.Left + d + S(3), gutter.Top + d + S(3)),
                    kRadioDotColor);
        return;
    }
    canvas.Pen.Color = kCheckMarkColor;
    for (int i = 0; i <= S(2); ++i) {
        canvas.MoveTo(gutter.Left + S(7), gutter.Top + S(11) + i);
        canvas.LineTo(gutter.Left + S(9), gutter.Top + S(13) + i);
        canvas.LineTo(gutter.Left + S(15), gutter.Top + S(7) + i);
    }
}

void TMyMenuSkinMgr::DrawItemCaption(TCanvas& canvas, const QAction* item, const QWidget* menu, const TRect& rect,
                                     bool barItem, TOwnerDrawState state) const {
    unsigned flags = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
    if (barItem) flags |= DT_CENTER;
    if ((state & odNoAccel) != 0) flags |= DT_HIDEPREFIX;
    canvas.Brush.Style = TBrushStyle::bsClear;
    const TFontStyles savedStyle = canvas.Font.Style;
    const TColor savedColor = canvas.Font.Color;

    if (IsDefaultItem(item, menu)) canvas.Font.Style |= fsBold;
    if (!item->isEnabled()) canvas.Font.Color = clGrayText;

    std::string text;
    std::string shortcut;
    SplitShortcutText(ItemCaption(item), text, shortcut);

    // Each pair acts on the whole caption; a later colour wins.
    const std::vector<const TCaptionMarkup*> markups = TakeCaptionMarkup(text);
    for (const TCaptionMarkup* markup : markups) {
        canvas.Font.Style |= markup->style;
        if (markup->color != clNone) canvas.Font.Color = markup->color;
    }

    TRect textRect = rect;
    DrawTextOnCanvas(canvas, text, textRect, flags);

    // The shortcut goes without the markup's colours and styles.
    for (const TCaptionMarkup* markup : markups) {
        canvas.Font.Style &= ~markup->undo;
        if (markup->color != clNone) canvas.Font.Color = savedColor;
    }

    if (!shortcut.empty() && !barItem) {
        TRect shortcutRect = rect;
        shortcutRect.Right -= S(10);
        DrawTextOnCanvas(canvas, shortcut, shortcutRect, flags | DT_RIGHT);
    }
    canvas.Font.Style = savedStyle;
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void TMyMenuSkinMgr::MeasureMenuItem(QAction* item, const QWidget* menu, TCanvas& canvas, int& width, int& height) {
    std::string text;
    std::string shortcut;
    SplitShortcutText(ItemCaption(item), text, shortcut);
    if (item->isSeparator()) {
        height = S(7);
        return;
    }
    if (IsBarItem(menu)) return;
    // Measured in the regular font with any markup tags in place.
    canvas.Font = DefaultCanvasFont();
    const TImageList* images = MenuImages(menu);
    const int imageWidth = images != nullptr ? images->Width() : S(16);
    const int imageHeight = images != nullptr ? images->Height() : S(16);
    width = GetCaptionTextWidth(canvas, text + shortcut) + imageWidth + S(20);
    const int textHeight = canvas.TextHeight("Yy") + S(7);
    height = images != nullptr ? std::max(textHeight, imageHeight + S(7)) : textHeight;

    // That width is the gutter of an image list (or of none), the caption's
    // gap, the text and S(6). A gutter made wider by a tall item or a list
    // of small images, and a caption drawn bold, would take the S(6): the
    // item is then as wide as that layout with the caption as drawn.
    const TFontStyles itemStyle = IsDefaultItem(item, menu) ? fsBold : 0;
    canvas.Font.Style = itemStyle;
    for (const TCaptionMarkup* markup : TakeCaptionMarkup(text)) canvas.Font.Style |= markup->style;
    const int captionWidth = GetCaptionTextWidth(canvas, text);
    canvas.Font.Style = itemStyle;
    const int shortcutWidth = GetCaptionTextWidth(canvas, shortcut);
    const int gutter = GutterOf(Rect(0, 0, 0, height), images).Width();
    width = std::max(width, gutter + S(6) + captionWidth + shortcutWidth + S(6));
}

void TMyMenuSkinMgr::HideRedundantSeparators(const QList<QAction*>& items) {
    for (QAction* item : items) {
        if (item->isSeparator())
            item->setVisible(true);
        else if (QMenu* subMenu = item->menu(); subMenu != nullptr && !subMenu->actions().isEmpty())
            HideRedundantSeparators(subMenu->actions());
    }
    // In a run of separators with no visible item between them every second
    // one goes.
    bool afterSeparator = false;
    for (QAction* item : items) {
        if (item->isSeparator()) {
            if (afterSeparator) item->setVisible(false);
            afterSeparator = item->isVisible();
        } else if (item->isVisible()) {
            afterSeparator = false;
        }
    }
    // Leading and trailing separators, past hidden items.
    for (QAction* item : items) {
        if (!item->isSeparator() && item->isVisible()) break;
        if (item->isSeparator()) item->setVisible(false);
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!(*it)->isSeparator() && (*it)->isVisible()) break;
        if ((*it)->isSeparator()) (*it)->setVisible(false);
    }
}
