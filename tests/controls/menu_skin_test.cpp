// Every menu of a form gets the flat owner-drawn look: the menu bar, its
// drop-downs, the form's popups and the popups of the memo, the light
// viewer and link labels. Drawing is checked on grabs of real menus.

#include "controls/menu_skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>

#include "controls/form_preparation.h"
#include "controls/form_skins.h"
#include "diagnostics/trace_desktop.h"
#include "foundation/canvas.h"
#include "foundation/colors.h"
#include "foundation/dpi_scaling.h"
#include "controls/qv_link_label.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"
#include "menu_gallery.h"
#include "support/screenshots.h"

// Stand-ins that carry the class names of controls written elsewhere.
class TPlusMemo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QMenu* PopupMenu MEMBER popupMenu)
public:
    using QWidget::QWidget;
    // Backs the property PopupMenu, so the menu can be reached through the meta-object by code
    // that does not know this class. Null until a test sets it.
    QMenu* popupMenu = nullptr;
};

// Puts the popup one widget further down: the viewer itself has no PopupMenu, so its menu is found
// only by going through this child.
class TInnerPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QMenu* PopupMenu MEMBER popupMenu)
public:
    using QWidget::QWidget;
    QMenu* popupMenu = nullptr;
};

class TWebViewLite : public QWidget {
    Q_OBJECT
public:
    // The panel is a Qt child of the viewer and is deleted with it; `inner` is just a shortcut to
    // it.
    explicit TWebViewLite(QWidget* parent) : QWidget(parent), inner(new TInnerPanel(this)) {}
    TInnerPanel* inner;
};

namespace {

using bvtest::Activate;
using bvtest::GrabMenu;
using bvtest::SolidImage;

// Looks at the form's direct children only, so a manager parented deeper does not count. Null when
// the form has not been skinned.
TMyMenuSkinMgr* ManagerOf(QWidget* form) {
    return form->findChild<TMyMenuSkinMgr*>(QString(), Qt::FindDirectChildrenOnly);
}

// Goes through QColor, which drops the alpha, so two pixels compare by red, green and blue alone.
// Named colours have to pass through ColorToRGB before they are compared with the result.
TColor PixelAt(const QImage& image, int x, int y) { return QColorToColor(QColor(image.pixel(x, y))); }

// The columns of pixels in `area` that differ from `background`: first and
// last, -1 when none do.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area, TColor background) {
    // Both stay -1 for an empty area too, as the loops then do not run.
    int first = -1;
    int last = -1;
    // Columns are scanned from left to right, so `last` ends on the rightmost one with ink; gaps
    // between letters do not matter. Ink in columns 12 to 17 and 20 to 30 gives {12, 30}.
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (PixelAt(image, x, y) != ColorToRGB(background)) {
                if (first < 0) first = x;
                last = x;
                // One differing pixel settles the column; this leaves the inner loop only.
                break;
            }
    return {first, last};
}

// The darkest pixel in `area` by the sum of its channels.
TColor DarkestPixel(const QImage& image, const QRect& area) {
    // White has the largest possible sum, 765, so it is also the answer for an empty area.
    TColor darkest = clWhite;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const TColor c = PixelAt(image, x, y);
            // Smoothed glyph edges blend towards the background and sum higher than the core of a
            // stroke, so on dark text this finds the text colour itself. The sum is not brightness
            // as seen: pure red, 255, counts as darker than the grey 0x808080, 384.
            if (Red(c) + Green(c) + Blue(c) < Red(darkest) + Green(darkest) + Blue(darkest)) darkest = c;
        }
    return darkest;
}

// True when the three channels are equal in the whole area. The background has to be grey as well,
// and a blank or empty area passes, so pair it with a check that something was drawn.
bool AllGrey(const QImage& image, const QRect& area) {
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const TColor c = PixelAt(image, x, y);
            if (Red(c) != Green(c) || Green(c) != Blue(c)) return false;
        }
    return true;
}

// Where the text's ink starts and ends when drawn from x = 0 in the menu
// font: its bearings.
std::pair<int, int> TextInk(const std::string& text, TFontStyles style = 0) {
    // Text wider than 400 pixels would be cut off and give too small an end column.
    QImage image(400, 60, QImage::Format_ARGB32);
    image.fill(ColorToQColor(clMenu));
    {
        // The canvas lives in its own block, so it is gone before the pixels are read below.
        TCanvas canvas(&image);
        canvas.Font.Style = style;
        canvas.Font.Color = clMenuText;
        // Without a clear brush the text's background box could be painted too and count as ink.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.TextOut(0, 10, text);
    }
    // The columns are relative to x = 0, so a test adds the caption's left edge to them: ink {1,
    // 30} for a caption starting at 31 is expected at 32 to 61.
    return InkColumns(image, image.rect(), clMenu);
}

// Mirrors the gutter rule that the drawing is expected to follow. At 96 ppi an item 22 high gets
// 24, and one 47 high gets 47.
int GutterWidth(const QRect& item) { return std::max(ScaleForDpi(24), item.height()); }

// Gives each test a fresh form with an empty menu bar. Tests add their menus first and then call
// SkinFormMenus, because what is added later stays unhooked until the next call.
class MenuSkin : public ::testing::Test {
protected:
    void SetUp() override {
        form.setWindowTitle("Menus");
        form.resize(420, 300);
        bar = form.menuBar();
        // Keeps the bar a widget inside the window, also on platforms with a global menu bar, so
        // that it can be grabbed.
        bar->setNativeMenuBar(false);
    }

    // Owns the bar and the popups created with it as parent, so the tests delete neither.
    QMainWindow form;
    QMenuBar* bar = nullptr;
};

TEST_F(MenuSkin, SkinFormMenusTwiceKeepsOneManagerAndRecomputes) {
    QMenu* file = bar->addMenu("File");
    QAction* open = file->addAction("Open");
    // Two separators in a row, at indexes 1 and 2: the first has to stay visible and the second
    // has to be hidden.
    file->addSeparator();
    file->addSeparator();
    QAction* exit = file->addAction("Exit");
    auto* popup = new QMenu(&form);
    QAction* copy = popup->addAction("Copy");

    SkinFormMenus(&form);
    TMyMenuSkinMgr* manager = ManagerOf(&form);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->SeparatorColor, DarkerColor(clBtnFace, 25));
    EXPECT_EQ(manager->SelectedFrameColor, clHighlight);
    EXPECT_EQ(manager->SelectedFillColor, LighterColor(BlendColors(clHighlight, clWindow, 77), 15));
    EXPECT_EQ(manager->GreyFrameColor, DarkerColor(clBtnFace, 12));
    EXPECT_EQ(manager->GreyFillColor, DarkerColor(clBtnFace, 12));
    for (QWidget* menu : {static_cast<QWidget*>(bar), static_cast<QWidget*>(file), static_cast<QWidget*>(popup)})
        EXPECT_EQ(menu->style(), manager->MenuStyle()) << menu->metaObject()->className();
    for (QAction* item : {file->menuAction(), open, exit, copy})
        EXPECT_TRUE(manager->Hooks(item)) << item->text().toStdString();
    // The bar item and the drop-down items gain an accelerator on their first letter, written into
    // the action's text itself.
    EXPECT_EQ(file->menuAction()->text(), "&File");
    EXPECT_EQ(open->text(), "&Open");
    EXPECT_EQ(copy->text(), "Copy");  // popups get no accelerators
    EXPECT_EQ(file->actions()[1]->isVisible(), true);
    EXPECT_EQ(file->actions()[2]->isVisible(), false);

    // Items and menus added later are hooked, colours and separators
    // recomputed by the same manager.
    manager->SeparatorColor = clRed;
    auto* laterPopup = new QMenu(&form);
    QAction* later = file->addAction("Later");
    // Undoes the hiding from the first run, so the check at the end proves that the second run
    // worked it out again. "Later" was appended, so index 2 is still the second separator.
    file->actions()[2]->setVisible(true);
    SkinFormMenus(&form);
    // findChildren searches the whole tree, so a second manager would be noticed at any depth,
    // which ManagerOf could not show.
    EXPECT_EQ(form.findChildren<TMyMenuSkinMgr*>().size(), 1);
    EXPECT_EQ(ManagerOf(&form), manager);
    EXPECT_EQ(manager->SeparatorColor, DarkerColor(clBtnFace, 25));
    EXPECT_TRUE(manager->Hooks(later));
    EXPECT_EQ(laterPopup->style(), manager->MenuStyle());
    EXPECT_EQ(later->text(), "&Later");
    EXPECT_FALSE(file->actions()[2]->isVisible());
}

// Pins how deep the hooks go. In the memo's popup that is the top level, including the item that
// opens "More" but not what is inside it; in the viewer's popup it is one level further, so
// "UTF-8" is hooked and "Latin-1" is not.
TEST_F(MenuSkin, PopupsOfOtherControlsAreSkinnedToTheirDepth) {
    auto* memo = new TPlusMemo(&form);
    memo->popupMenu = new QMenu(memo);
    QAction* memoItem = memo->popupMenu->addAction("Select all");
    QMenu* memoSub = memo->popupMenu->addMenu("More");
    QAction* memoSubItem = memoSub->addAction("Deeper");

    auto* viewer = new TWebViewLite(&form);
    viewer->inner->popupMenu = new QMenu(viewer->inner);
    QAction* viewerItem = viewer->inner->popupMenu->addAction("Copy");
    QMenu* viewerSub = viewer->inner->popupMenu->addMenu("Encoding");
    QAction* viewerSubItem = viewerSub->addAction("UTF-8");
    QMenu* viewerSubSub = viewerSub->addMenu("Other");
    QAction* viewerSubSubItem = viewerSubSub->addAction("Latin-1");

    // The label builds its drop-down menu from the text given to SetMyMenuItems, so the menu is
    // fetched back from it rather than created here.
    auto* link = new TQVLinkLabel(&form);
    link->SetMyMenuItems("Choice");
    ASSERT_NE(link->GetDropDownMenu(), nullptr);
    QAction* linkItem = link->GetDropDownMenu()->actions().value(0);
    ASSERT_NE(linkItem, nullptr);

    auto* edit = new QLineEdit(&form);
    // Created before the skinning so that it is there to be passed over: a standard context menu
    // of Qt must keep its own style. Qt leaves deleting it to the caller.
    QMenu* editMenu = edit->createStandardContextMenu();

    SkinFormMenus(&form);
    TMyMenuSkinMgr* manager = ManagerOf(&form);
    ASSERT_NE(manager, nullptr);

    EXPECT_TRUE(manager->Hooks(memoItem));
    EXPECT_TRUE(manager->Hooks(memoSub->menuAction()));
    EXPECT_FALSE(manager->Hooks(memoSubItem));
    EXPECT_EQ(memo->popupMenu->style(), manager->MenuStyle());

    EXPECT_TRUE(manager->Hooks(viewerItem));
    EXPECT_TRUE(manager->Hooks(viewerSubItem));
    EXPECT_TRUE(manager->Hooks(viewerSubSub->menuAction()));
    EXPECT_FALSE(manager->Hooks(viewerSubSubItem));
    EXPECT_EQ(viewerSub->style(), manager->MenuStyle());

    EXPECT_TRUE(manager->Hooks(linkItem));
    EXPECT_EQ(link->GetDropDownMenu()->style(), manager->MenuStyle());
    EXPECT_EQ(linkItem->text(), "Choice");

    EXPECT_NE(editMenu->style(), manager->MenuStyle());
    for (QAction* item : editMenu->actions()) EXPECT_FALSE(manager->Hooks(item)) << item->text().toStdString();
    delete editMenu;
}

TEST_F(MenuSkin, AnItemWithADrawHandlerKeepsIt) {
    QMainWindow other;
    // Belongs to `other`, which is destroyed before the fixture's form; a QAction takes itself out
    // of its menus when it is deleted, so the popup keeps no dangling item.
    auto* shared = new QAction("Shared", &other);
    QMenu* otherMenu = other.menuBar()->addMenu("Other");
    otherMenu->addAction(shared);
    // The order matters: `other` is skinned first, so its manager already holds the shared item
    // when the second form is skinned.
    SkinFormMenus(&other);

    auto* popup = new QMenu(&form);
    popup->addAction(shared);
    QAction* own = popup->addAction("Own");
    SkinFormMenus(&form);

    // The first manager keeps the shared item, and the second still hooks the rest of the same
    // popup.
    EXPECT_TRUE(ManagerOf(&other)->Hooks(shared));
    EXPECT_FALSE(ManagerOf(&form)->Hooks(shared));
    EXPECT_TRUE(ManagerOf(&form)->Hooks(own));
}

TEST_F(MenuSkin, PrepareFormOnShowSkinsTheMenus) {
    QMenu* file = bar->addMenu("File");
    QAction* save = file->addAction("Save &As...\tCtrl+S");
    bar->addMenu("Edit")->addAction("Select all");
    auto* popup = new QMenu(&form);
    QAction* copy = popup->addAction("Copy");

    form.show();
    PrepareFormOnShow(&form);

    TMyMenuSkinMgr* manager = ManagerOf(&form);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(bar->style(), manager->MenuStyle());
    EXPECT_EQ(popup->style(), manager->MenuStyle());
    EXPECT_TRUE(manager->Hooks(save));
    EXPECT_TRUE(manager->Hooks(copy));
    // An accelerator already in the caption moves to the first letter, and the shortcut after the
    // tab stays as it was.
    EXPECT_EQ(save->text(), "&Save As...\tCtrl+S");
    bvtest::SaveScreenshot(&form, "form");
    bvtest::ExpectBarCaptionsCentred(bar, "menu_bar");
    bvtest::SaveScreenshot(GrabMenu(file, save), "file_menu");
    // The menu is still open with "Save As..." selected. The helper hides it and pops it up again
    // without a current item, since a selection frame would count as ink at the right edge.
    bvtest::ExpectCaptionsClearOfTheRightEdge(file, "file_menu_plain");
    bvtest::ExpectCaptionsClearOfTheRightEdge(popup, "popup_menu");
}

// A popup of the form, skinned, with items of the given captions.
class MenuDrawing : public MenuSkin {
protected:
    // The caption "-" becomes a separator. The popup belongs to the form and is not skinned yet,
    // so SkinFormMenus has to follow before it is grabbed.
    QMenu* NewPopup(const std::vector<std::string>& captions) {
        auto* popup = new QMenu(&form);
        for (const std::string& caption : captions) {
            if (caption == "-")
                popup->addSeparator();
            else
                popup->addAction(QString::fromStdString(caption));
        }
        return popup;
    }
    // Separators count as well: in {"Save As...", "-", "Open"} the item "Open" has index 2. The
    // index must exist.
    QAction* Item(QMenu* menu, int index) { return menu->actions().at(index); }
    // In the menu's own coordinates, which are also the pixel positions in a grab because main
    // turns high-DPI scaling off.
    QRect RectOf(QMenu* menu, int index) { return menu->actionGeometry(Item(menu, index)); }
    // The caption's area: right of the gutter, inside the item.
    QRect ContentOf(const QRect& item) {
        // An item 120 wide and 22 high at left 0 has a gutter of 24, which leaves columns 24 to
        // 119.
        return QRect(item.left() + GutterWidth(item), item.top(), item.width() - GutterWidth(item), item.height());
    }
};

TEST_F(MenuDrawing, MarkupActsOnWholeCaptionsWhenBothTagsArePresent) {
    QMenu* popup = NewPopup({"[b]Open[/b]", "Open", "[B]Open[/B]", "[red]Delete", "[red]Delete[/red]"});
    popup->setDefaultAction(Item(popup, 1));
    SkinFormMenus(&form);
    const QImage image = GrabMenu(popup);
    bvtest::SaveScreenshot(image, "markup");

    // Bold markup draws exactly as the bold default item does.
    const QRect boldMarkup = RectOf(popup, 0);
    const QRect defaultItem = RectOf(popup, 1);
    // Pictures of different size would never be equal, so a wrong height is reported here as such.
    ASSERT_EQ(boldMarkup.size(), defaultItem.size());
    EXPECT_EQ(image.copy(boldMarkup), image.copy(defaultItem));

    // Incomplete or wrongly cased tags are text, drawn in the normal
    // colour from the caption's start: the gutter, then 6.
    const std::pair<std::string, int> literals[] = {{"[B]Open[/B]", 2}, {"[red]Delete", 3}};
    for (const auto& [text, index] : literals) {
        const QRect item = RectOf(popup, index);
        // An item 22 high at left 1 starts its caption at 1 + 24 + 6 = 31.
        const int captionLeft = item.left() + GutterWidth(item) + ScaleForDpi(6);
        const auto ink = TextInk(text);
        const auto drawn = InkColumns(image, ContentOf(item), clMenu);
        EXPECT_EQ(drawn.first, captionLeft + ink.first) << text;
        EXPECT_EQ(drawn.second, captionLeft + ink.second) << text;
        EXPECT_TRUE(AllGrey(image, ContentOf(item))) << text;
        EXPECT_EQ(DarkestPixel(image, ContentOf(item)), ColorToRGB(clMenuText)) << text;
    }
    const QRect red = RectOf(popup, 4);
    const auto drawn = InkColumns(image, ContentOf(red), clMenu);
    // Only the extent of the ink is compared. If the tags were drawn too, it would be much wider
    // than "Delete" alone.
    EXPECT_EQ(drawn.second - drawn.first, TextInk("Delete").second - TextInk("Delete").first);
    // Coloured text has unequal channels, which shows that the tag pair was applied and not just
    // removed.
    EXPECT_FALSE(AllGrey(image, ContentOf(red)));
}

TEST_F(MenuDrawing, ItemsMeasureTheirCaptionAndShortcutAndSeparatorsAreLines) {
    QMenu* popup = NewPopup({"Save As...\tCtrl+S", "-", "Open"});
    SkinFormMenus(&form);
    const QImage image = GrabMenu(popup);
    bvtest::SaveScreenshot(image, "shortcut_and_separator");

    TCanvas measuring = TCanvas::Measuring(popup);
    const QRect save = RectOf(popup, 0);
    // The tab counts as five spaces, and 16 + 20 are added: a text 130 wide gives an item 166
    // wide. This item is the widest of the popup and so sets the width of the others.
    EXPECT_EQ(save.width(), GetCaptionTextWidth(measuring, "Save As...     Ctrl+S") + 16 + 20);
    // A text height of 15 gives an item 22 high.
    EXPECT_EQ(save.height(), measuring.TextHeight("Yy") + 7);
    EXPECT_EQ(RectOf(popup, 2).height(), save.height());

    // Markup tags stay and a default item measures in the regular font.
    QMenu* markup = NewPopup({"[b]Open[/b]"});
    markup->setDefaultAction(Item(markup, 0));
    // The second popup was created after the first call, so it needs another one to be hooked.
    SkinFormMenus(&form);
    // Lays the menu out at its measured size without showing it.
    markup->adjustSize();
    // The width includes the tags although they are not drawn.
    EXPECT_EQ(RectOf(markup, 0).width(), GetCaptionTextWidth(measuring, "[b]Open[/b]") + 16 + 20);

    // The shortcut text ends 10 before the item's right edge.
    const std::string shortcut = "     Ctrl+S";
    // One past the last shortcut column, since left + width lies one beyond QRect::right(). An
    // item 166 wide at left 0 gives 156.
    const int shortcutRight = save.left() + save.width() - 10;
    const auto drawn = InkColumns(image, ContentOf(save), clMenu);
    // The text's start is found from its end: with a shortcut 60 wide whose ink ends at 58, the
    // last inked column is 156 - 60 + 58 = 154.
    EXPECT_EQ(drawn.second, shortcutRight - measuring.TextWidth(shortcut) + TextInk(shortcut).second);

    const QRect separator = RectOf(popup, 1);
    EXPECT_EQ(separator.height(), 7);
    // A separator is only 7 high, so its gutter is the minimum of 24 and the line starts 30 from
    // the left edge.
    const int lineLeft = separator.left() + GutterWidth(separator) + 6;
    // Exclusive: the line's last pixel is at lineEnd - 1, one space's width before the right edge.
    const int lineEnd = separator.left() + separator.width() - measuring.TextWidth(" ");
    // Row 3 of rows 0 to 6, the middle one. The line is a single pixel high, so the row below is
    // background again.
    const int lineY = separator.top() + 3;
    const TColor line = ColorToRGB(DarkerColor(clBtnFace, 25));
    EXPECT_EQ(PixelAt(image, lineLeft, lineY), line);
    EXPECT_EQ(PixelAt(image, lineEnd - 1, lineY), line);
    EXPECT_EQ(PixelAt(image, lineLeft - 1, lineY), ColorToRGB(clMenu));
    EXPECT_EQ(PixelAt(image, lineEnd, lineY), ColorToRGB(clMenu));
    EXPECT_EQ(PixelAt(image, lineLeft, lineY + 1), ColorToRGB(clMenu));
}

TEST_F(MenuDrawing, SelectedItemsAreFramedAndDisabledOnesGrey) {
    QMenu* popup = NewPopup({"Open", "Close"});
    Item(popup, 1)->setEnabled(false);
    SkinFormMenus(&form);
    TMyMenuSkinMgr* manager = ManagerOf(&form);

    struct {
        int index;
        TColor frame;
        TColor fill;
        TColor text;
    } const cases[] = {{0, manager->SelectedFrameColor, manager->SelectedFillColor, clMenuText},
                       {1, manager->GreyFrameColor, manager->GreyFillColor, clGrayText}};
    for (const auto& c : cases) {
        // A disabled item can be made current as well, which is how its grey frame and fill come
        // to be drawn.
        const QImage image = GrabMenu(popup, Item(popup, c.index));
        bvtest::SaveScreenshot(image, "selected_" + std::to_string(c.index));
        const QRect item = RectOf(popup, c.index);
        // QRect's corners are inclusive, so these four pixels lie inside the item, on its frame.
        for (const QPoint corner : {item.topLeft(), item.topRight(), item.bottomLeft(), item.bottomRight()})
            EXPECT_EQ(PixelAt(image, corner.x(), corner.y()), ColorToRGB(c.frame)) << c.index;
        EXPECT_EQ(PixelAt(image, item.left() + 1, item.top() + 1), ColorToRGB(c.fill)) << c.index;
        EXPECT_EQ(PixelAt(image, item.left() + 2, item.bottom() - 1), ColorToRGB(c.fill)) << c.index;
        // Inset by one pixel so that the frame cannot be taken for the darkest part of the text.
        EXPECT_EQ(DarkestPixel(image, item.adjusted(1, 1, -1, -1)), ColorToRGB(c.text)) << c.index;
        // Lets the next round pop the menu up afresh with the other item as current.
        popup->hide();
    }
}

TEST_F(MenuDrawing, CheckMarksAndRadioDotsSitAtFixedOffsetsInTheGutter) {
    QMenu* popup = NewPopup({"Wrap", "Small", "Locked"});
    for (QAction* item : popup->actions()) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    auto* group = new QActionGroup(popup);
    // Membership in an action group turns the mark of this checked item from a tick into a dot.
    group->addAction(Item(popup, 1));
    Item(popup, 2)->setEnabled(false);
    SkinFormMenus(&form);
    const QImage image = GrabMenu(popup);
    bvtest::SaveScreenshot(image, "marks");

    // Equal channels, so the value reads the same in either byte order and needs no conversion.
    const TColor mark = 0x555555;
    for (int index : {0, 2}) {
        const QRect item = RectOf(popup, index);
        const int gx = item.left();
        const int gy = item.top();
        // The points are the top pixels of strokes three high: (7, 11) stands for rows 11 to 13 in
        // column 7, and (14, 8) for rows 8 to 10 in column 14.
        for (int i = 0; i <= 2; ++i)
            for (const QPoint p : {QPoint(7, 11), QPoint(8, 12), QPoint(9, 13), QPoint(12, 10), QPoint(14, 8)})
                EXPECT_EQ(PixelAt(image, gx + p.x(), gy + p.y() + i), mark)
                    << index << " " << p.x() << "," << p.y() + i;
        // Just beyond the tick's upper right end, so a longer or shifted tick fails here.
        EXPECT_NE(PixelAt(image, gx + 15, gy + 7), mark);
        // The box: gutter inset by 1, its right edge 2 further in.
        const TColor frame = index == 0 ? ColorToRGB(clHighlight) : ColorToRGB(DarkerColor(clBtnFace, 50));
        // The first column past the box. With a gutter of 24 this is gx + 21, so the frame's right
        // side is at gx + 20 and its left side at gx + 1.
        const int boxRight = gx + GutterWidth(item) - 3;
        EXPECT_EQ(PixelAt(image, gx + 1, gy + 1), frame) << index;
        EXPECT_EQ(PixelAt(image, boxRight - 1, gy + 4), frame) << index;
        EXPECT_EQ(PixelAt(image, boxRight, gy + 4), ColorToRGB(clMenu)) << index;
        EXPECT_EQ(PixelAt(image, gx, gy), ColorToRGB(clMenu)) << index;
    }
    // The dot is placed by the gutter's width, also vertically.
    const QRect radio = RectOf(popup, 1);
    // A gutter of 24 gives 11, used for both x and y; three pixels lower the dot has already
    // ended.
    const int d = GutterWidth(radio) / 2 - 1;
    EXPECT_EQ(PixelAt(image, radio.left() + d, radio.top() + d), ColorToRGB(0x333333));
    EXPECT_NE(PixelAt(image, radio.left() + d, radio.top() + d + 3), ColorToRGB(0x333333));
    // This pixel belongs to the tick on the other items, so it shows that no tick lies under the
    // dot.
    EXPECT_NE(PixelAt(image, radio.left() + 8, radio.top() + 12), mark);
}

TEST_F(MenuDrawing, ImagesSitInTheGutterAndGreyWhenDisabled) {
    TImageList images(16, 16);
    images.Add(SolidImage(16, clRed));
    QMenu* popup = NewPopup({"Red", "Grey", "Checked"});
    // The property carries the list's address; the list itself stays a local of the test.
    popup->setProperty("Images", QVariant::fromValue(&images));
    for (QAction* item : popup->actions()) item->setProperty("ImageIndex", 0);
    Item(popup, 1)->setEnabled(false);
    Item(popup, 2)->setCheckable(true);
    Item(popup, 2)->setChecked(true);
    SkinFormMenus(&form);
    const QImage image = GrabMenu(popup);
    bvtest::SaveScreenshot(image, "images");

    TCanvas measuring = TCanvas::Measuring(popup);
    const QRect red = RectOf(popup, 0);
    // With a text height of 15 the image decides: max(22, 23) = 23.
    EXPECT_EQ(red.height(), std::max(measuring.TextHeight("Yy") + 7, 16 + 7));
    EXPECT_EQ(GutterWidth(red), std::max(24, red.height()));
    // Centres the image vertically: in an item 23 high it starts 3 below the top.
    const int y = red.top() + (red.height() - 16) / 2;
    // The first and last pixel of the image, columns 3 to 18 and 16 rows, followed by the pixels
    // just left of it and above it, which must still be background.
    EXPECT_EQ(PixelAt(image, red.left() + 3, y), ColorToRGB(clRed));
    EXPECT_EQ(PixelAt(image, red.left() + 18, y + 15), ColorToRGB(clRed));
    EXPECT_EQ(PixelAt(image, red.left() + 2, y), ColorToRGB(clMenu));
    EXPECT_EQ(PixelAt(image, red.left() + 3, y - 1), ColorToRGB(clMenu));
    // The caption starts past the list's width + 8 or the item's height.
    const int captionLeft = red.left() + std::max(16 + 8, red.height()) + 6;
    EXPECT_EQ(InkColumns(image, ContentOf(red), clMenu).first, captionLeft + TextInk("Red").first);

    const QRect grey = RectOf(popup, 1);
    const QRect greyImage(grey.left() + 3, grey.top() + (grey.height() - 16) / 2, 16, 16);
    EXPECT_TRUE(AllGrey(image, greyImage));
    // An empty gutter would be grey too, so this makes sure that the disabled image was drawn at
    // all.
    EXPECT_NE(PixelAt(image, greyImage.left(), greyImage.top()), ColorToRGB(clMenu));

    // A checked item with an image shows the image on the box, no mark.
    const QRect checked = RectOf(popup, 2);
    EXPECT_EQ(PixelAt(image, checked.left() + 1, checked.top() + 1), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelAt(image, checked.left() + 8, checked.top() + (checked.height() - 16) / 2 + 8), ColorToRGB(clRed));
}

TEST_F(MenuDrawing, AGutterIsAtLeastAsWideAsTheItemIsHigh) {
    // The list holds no image: its height alone is enough to make the item taller.
    TImageList tall(16, 40);
    QMenu* popup = NewPopup({"Hat"});
    popup->setProperty("Images", QVariant::fromValue(&tall));
    SkinFormMenus(&form);
    const QImage image = GrabMenu(popup);
    bvtest::SaveScreenshot(image, "tall_item");

    const QRect item = RectOf(popup, 0);
    EXPECT_EQ(item.height(), 40 + 7);
    // The gutter is max(24, 47) = 47 and the caption starts 6 further, at 53. The scan includes
    // the gutter, so anything drawn there would become the first ink and fail the check.
    EXPECT_EQ(InkColumns(image, item.adjusted(1, 0, 0, 0), clMenu).first, item.left() + 47 + 6 + TextInk("Hat").first);
}

TEST_F(MenuSkin, MenuBarItemsAreCentredFramedWhenSelectedAndGreyWhenInactive) {
    QMenu* file = bar->addMenu("File\tAlt+F");
    file->addAction("Open");
    QMenu* edit = bar->addMenu("Edit");
    edit->addAction("Copy");
    SkinFormMenus(&form);
    Activate(&form);
    // The bar greys its captions when the form is inactive, so the checks of the normal colour
    // depend on this.
    ASSERT_TRUE(form.isActiveWindow());

    const QImage active = bar->grab().toImage();
    bvtest::SaveScreenshot(active, "active");
    const QRect fileRect = bar->actionGeometry(file->menuAction());
    const QRect editRect = bar->actionGeometry(edit->menuAction());
    EXPECT_EQ(DarkestPixel(active, editRect), ColorToRGB(clMenuText));
    const auto editInk = InkColumns(active, editRect, clMenu);
    EXPECT_LE(std::abs((editInk.first + editInk.second) / 2 - editRect.center().x()), 2);
    // No shortcut text on the bar, no gutter.
    const auto fileInk = InkColumns(active, fileRect, clMenu);
    TCanvas measuring = TCanvas::Measuring(bar);
    // If "Alt+F" were drawn as well, the ink would be far wider than "File" alone.
    EXPECT_LE(fileInk.second - fileInk.first, GetCaptionTextWidth(measuring, "&File") + 2);
    EXPECT_LE(std::abs((fileInk.first + fileInk.second) / 2 - fileRect.center().x()), 2);

    // Selecting an item on the bar also opens its drop-down, which is why the menu is hidden again
    // further down.
    bar->setActiveAction(file->menuAction());
    QApplication::processEvents();
    const QImage selected = bar->grab().toImage();
    bvtest::SaveScreenshot(selected, "selected");
    for (const QPoint corner : {fileRect.topLeft(), fileRect.topRight(), fileRect.bottomLeft(), fileRect.bottomRight()})
        EXPECT_EQ(PixelAt(selected, corner.x(), corner.y()), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelAt(selected, fileRect.left() + 1, fileRect.top() + 1),
              ColorToRGB(ManagerOf(&form)->SelectedFillColor));
    file->hide();
    bar->setActiveAction(nullptr);

    QWidget other;
    other.resize(100, 100);
    // Another window takes the activation away from the form; the bar's layout does not change, so
    // editRect still applies.
    Activate(&other);
    ASSERT_FALSE(form.isActiveWindow());
    const QImage inactive = bar->grab().toImage();
    bvtest::SaveScreenshot(inactive, "inactive");
    EXPECT_EQ(DarkestPixel(inactive, editRect), ColorToRGB(clGrayText));
}

// The text only names the pictures; the density itself comes from the screen this program runs on.
TEST(MenuGallery, EveryLookAt96Ppi) { bvtest::CheckGallery("96"); }

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the QApplication is created. It keeps one widget unit equal to one
    // image pixel, on which the pixel positions in these tests rely.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    // One style and one palette on every platform, so sizes and colours do not follow the
    // desktop's theme.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "menu_skin_test.moc"
