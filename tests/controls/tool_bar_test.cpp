// The tool bar and its skin: button metrics from the images, the bar's
// height from its edges, buttons drawn in every state, the drop-down arrow,
// captions without underlines, greyed images, separators, labels fitted to
// the bar, and the bar's own placing of its controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <vector>

#include "controls/align.h"
#include "controls/label.h"
#include "diagnostics/trace_desktop.h"
#include "foundation/canvas.h"
#include "foundation/disabled_image.h"
#include "support/image_checks.h"
#include "tool_bar_gallery.h"

namespace {

using bvtest::MakeHot;
using bvtest::PixelAt;
using bvtest::TBarForm;
using enum TToolButtonStyle;

// A button is the image plus 8 pixels, but at least 26: 24 gives 32 and 32 gives 40, while 16
// would give 24 and is raised to 26, the size of a bar without images.
TEST(ToolBarSkin, ButtonsAreSquareAndFitTheImages) {
    struct Case {
        int imageSize;  // 0: no image list
        int buttonSize;
    };
    for (const Case c : {Case{0, 26}, Case{24, 32}, Case{16, 26}, Case{32, 40}}) {
        SCOPED_TRACE(c.imageSize);
        // The list stays empty in each case. The metrics follow its width and height, so no
        // picture has to be added for the sizes to hold.
        TImageList images(c.imageSize, c.imageSize);
        TBarForm f(ebTop, c.imageSize > 0 ? &images : nullptr);
        TToolButton* button = f.Add("", tbsButton, 0);
        TToolButton* separator = f.Add("", tbsSeparator);
        f.Finish();
        EXPECT_EQ(f.bar->ButtonHeight(), c.buttonSize);
        EXPECT_EQ(f.bar->ButtonWidth(), c.buttonSize);
        EXPECT_EQ(button->size(), QSize(c.buttonSize, c.buttonSize));
        EXPECT_EQ(separator->size(), QSize(8, c.buttonSize));
        EXPECT_EQ(f.bar->Indent(), 4);
        EXPECT_FALSE(f.bar->Wrapable());
        // The controls start at the indent, below the top edge.
        EXPECT_EQ(button->pos(), QPoint(4, 2));
        // There is no gap between controls: after a 32-pixel button the separator starts at 4 + 32
        // = 36.
        EXPECT_EQ(separator->pos(), QPoint(4 + c.buttonSize, 2));
    }
}

// The buttons are 26 high and the bar adds one pixel, which gives 27 without edges. The top edge
// adds 2 and the bottom edge 1, so both together give 30. The left and right edges add no height.
TEST(ToolBarSkin, BarHeightFromItsEdges) {
    struct Case {
        TEdgeBorders edges;
        int height;
    };
    for (const Case c :
         {Case{ebTop, 29}, Case{ebTop | ebBottom, 30}, Case{ebBottom, 28}, Case{0, 27}, Case{ebLeft | ebRight, 27}}) {
        SCOPED_TRACE(c.edges);
        TBarForm f(c.edges);
        f.Add("");
        f.Finish();
        EXPECT_EQ(f.bar->height(), c.height);
        // Minimum and maximum are equal, so the height is fixed and a layout can change the width
        // alone.
        EXPECT_EQ(f.bar->minimumHeight(), c.height);
        EXPECT_EQ(f.bar->maximumHeight(), c.height);
    }
}

// Skinning a form again must reuse its manager, and must take over the paint handlers of a bar
// that already had one. The handler set here counts its calls and has to stay at zero.
TEST(ToolBarSkin, OneManagerPerFormWhoseHandlersReplaceOthers) {
    TBarForm f;
    f.Add("Open");
    int foreignPaints = 0;
    f.bar->SetOnPaint([&](TToolBar*) { ++foreignPaints; });
    // A dialog of the form skins its own bars.
    QDialog dialog(&f.form);
    // The dialog is a child of the form but lives on the stack. It is declared after f, so it goes
    // first and leaves the form's children before the form deletes them.
    auto* dialogBar = new TToolBar(&dialog);
    f.Finish();
    // Finish() has already skinned the form once. This second call must add no manager, and the
    // null form after it must be accepted without effect.
    SkinFormToolbars(&f.form);
    SkinFormToolbars(nullptr);
    // findChildren searches the whole tree, the dialog included, so one manager also means that
    // the dialog was given none.
    EXPECT_EQ(f.form.findChildren<TMyToolbarSkinMgr*>().size(), 1);
    EXPECT_TRUE(f.bar->OnPaint());
    EXPECT_TRUE(f.bar->OnPaintButton());
    EXPECT_FALSE(dialogBar->OnPaint());
    f.form.show();
    const QImage bar = f.Grab(f.bar);
    EXPECT_EQ(foreignPaints, 0);

    TMyToolbarSkinMgr* skin = f.Skin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->EdgeColor, DarkerColor(clBtnFace, 40));
    EXPECT_EQ(skin->DividerColor, BlendColors(clBtnFace, clBtnShadow, 30));
    EXPECT_EQ(skin->HotFrameColor, clHighlight);
    EXPECT_EQ(skin->HotFillColor, LighterColor(BlendColors(clHighlight, clWindow, 77), 15));
    // Metrics changed by hand come back at the next show.
    f.bar->SetButtonHeight(40);
    // Both values differ from the skin's own, 26 and 4, so the checks below can pass only if
    // skinning sets them again.
    f.bar->SetIndent(9);
    SkinFormToolbars(&f.form);
    EXPECT_EQ(f.bar->ButtonHeight(), 26);
    EXPECT_EQ(f.bar->Indent(), 4);
}

// The frame at the corner and the fill inside, in each real state.
TEST(ToolBarSkin, ButtonStatesFrameAndFill) {
    // One row per button state. A pressed button is one held by the mouse, a down button is one
    // that stays checked, and the two are set through different methods.
    struct Case {
        const char* name;
        TToolButtonStyle style;
        bool hot;
        bool pressed;
        bool down;
        bool enabled;
        // The number StateNumber() must give. Disabled wins over hot, so the hot and disabled row
        // expects 4, and a checked button that is disabled expects 8 and not 5.
        int state;
        bool framed;
        // Index into the fills array in the loop, so its order and these numbers must change
        // together.
        int fill;  // 0 face, 1 hot fill, 2 hot fill darker by 20
    };
    const std::vector<Case> cases = {
        {"idle", tbsButton, false, false, false, true, 1, false, 0},
        {"hot", tbsButton, true, false, false, true, 2, true, 1},
        {"pressed", tbsButton, true, true, false, true, 3, true, 2},
        {"disabled", tbsButton, true, false, false, false, 4, false, 0},
        {"checked", tbsCheck, false, false, true, true, 5, true, 2},
        {"checked-hot", tbsCheck, true, false, true, true, 6, true, 2},
        {"checked-disabled", tbsCheck, false, false, true, false, 8, false, 0},
        {"down-button", tbsButton, false, false, true, true, 5, true, 2},
    };
    TImageList images;
    bvtest::FillImages(images, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBarForm f(ebTop, &images);
        f.bar->SetShowCaptions(true);
        f.bar->SetList(true);
        TToolButton* button = f.Add("Open", c.style, 0);
        f.Finish();
        if (c.hot) MakeHot(button);
        // The two calls differ in one letter's case: setDown is Qt's pressed state, SetDown is the
        // checked state of the tool button. Swapping them would mix up states 3 and 5.
        button->setDown(c.pressed);
        button->SetDown(c.down);
        button->setEnabled(c.enabled);
        EXPECT_EQ(button->StateNumber(), c.state);
        const QImage image = f.Grab(button);
        bvtest::SaveScreenshot(image, c.name);
        TMyToolbarSkinMgr* skin = f.Skin();
        const TColor fills[] = {clBtnFace, skin->HotFillColor, DarkerColor(skin->HotFillColor, 20)};
        // An unframed button is expected to show the bar's face at its border, so the same points
        // are checked in both cases.
        const TColor frame = ColorToRGB(c.framed ? clHighlight : clBtnFace);
        const TColor fill = ColorToRGB(fills[c.fill]);
        const int w = image.width();
        const int h = image.height();
        // The four corners and the middle of the top side: a frame with cut or rounded corners
        // would fail.
        for (const QPoint p :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0)})
            EXPECT_EQ(PixelAt(image, p.x(), p.y()), frame) << p.x() << "," << p.y();
        // The pixel diagonally inside the corner already has the fill, which holds the frame to a
        // thickness of one pixel.
        EXPECT_EQ(PixelAt(image, 1, 1), fill);
        EXPECT_EQ(PixelAt(image, w - 2, h - 2), fill);
    }
}

// The rows of the arrow from its top: 7, 5, 3 and 1 pixels, centred on one
// column and vertically in the button.
TEST(ToolBarSkin, DropDownArrowAndSharedFrameColumn) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        TBarForm f;
        TToolButton* button = f.Add("", tbsDropDown);
        f.Finish();
        MakeHot(button);
        button->setEnabled(enabled);
        const QImage image = f.Grab(button);
        bvtest::SaveScreenshot(image, enabled ? "drop-down-hot" : "drop-down-disabled");
        const int w = image.width();
        const int h = image.height();
        // The button part keeps its 26 pixels and the arrow part adds 14, so the arrow part covers
        // columns 26 to 39.
        ASSERT_EQ(w, 26 + 14);
        // The ink differs from the frame and the fill, so counting pixels of this one colour in a
        // row gives the arrow's width there.
        const TColor ink = ColorToRGB(enabled ? clWindowText : clBtnShadow);
        std::vector<int> rows;
        int firstRow = -1;
        int centre = -1;
        for (int y = 0; y < h; ++y) {
            int count = 0;
            int left = w;
            for (int x = w - 14; x < w; ++x) {
                if (PixelAt(image, x, y) != ink) continue;
                ++count;
                left = std::min(left, x);
            }
            if (count == 0) continue;
            if (firstRow < 0) firstRow = y;
            // The size of rows is read before this row is added, so it is the offset expected from
            // the first row. An empty row inside the arrow would break the match.
            EXPECT_EQ(y, firstRow + static_cast<int>(rows.size()));
            rows.push_back(count);
            // The middle column of a row with an odd count: 7 pixels from x 30 give 30 + 3 = 33,
            // and 5 pixels from x 31 give 31 + 2 = 33.
            if (centre < 0) centre = left + count / 2;
            EXPECT_EQ(left + count / 2, centre);
        }
        EXPECT_EQ(rows, (std::vector<int>{7, 5, 3, 1}));
        // In a button 26 high the first row is 12, so the four rows cover 12 to 15.
        EXPECT_EQ(firstRow, h / 2 - 1);
        EXPECT_EQ(centre, w - 7);
        // The highlight frame belongs to the hot, enabled button, so the disabled round ends with
        // the arrow.
        if (!enabled) continue;
        // Button frame and arrow frame meet in one column.
        const int shared = w - 14 - 1;
        const TColor frame = ColorToRGB(clHighlight);
        const TColor fill = ColorToRGB(f.Skin()->HotFillColor);
        // The shared column is 40 - 14 - 1 = 25, the last one of the button part. The fill on both
        // sides of it shows that the two frames overlap instead of standing side by side.
        for (int y = 0; y < h; ++y) EXPECT_EQ(PixelAt(image, shared, y), frame) << y;
        EXPECT_EQ(PixelAt(image, shared - 1, h / 2), fill);
        EXPECT_EQ(PixelAt(image, shared + 1, 2), fill);
    }
}

// A single mark is dropped, also at the end of the text, and a doubled one stands for one visible
// ampersand. In "&&&x" the first two give "&" and the third only marks the x, which leaves "&x".
TEST(ToolBar, ButtonCaptionsMeasureWithoutAcceleratorMarks) {
    const TCanvas canvas = TCanvas::Measuring();
    const std::pair<std::string, std::string> cases[] = {
        {"Save &All", "Save All"}, {"Fish && Chips", "Fish & Chips"}, {"End&", "End"}, {"&&&x", "&x"}, {"", ""}};
    for (const auto& [caption, shown] : cases) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(MeasureButtonCaption(canvas, caption), canvas.TextExtent(shown));
    }
}

// "Save &All" draws as "Save All" does: no underline anywhere.
TEST(ToolBarSkin, CaptionsAreNeverUnderlined) {
    TBarForm marked;
    marked.bar->SetShowCaptions(true);
    TToolButton* withMark = marked.Add("Save &All");
    marked.Finish();
    TBarForm plain;
    plain.bar->SetShowCaptions(true);
    TToolButton* without = plain.Add("Save All");
    plain.Finish();
    // Both bars are built alike except for the mark, so the pictures can be compared whole and a
    // single underline pixel would make them differ.
    const QImage a = marked.Grab(withMark);
    const QImage b = plain.Grab(without);
    bvtest::SaveScreenshot(a, "save-all");
    EXPECT_EQ(withMark->width(), without->width());
    EXPECT_EQ(a, b);
    // The caption is there at all.
    EXPECT_NE(a, plain.Grab(plain.Add("")));
}

// The expected picture is built here with MakeDisabledImage, the same function the test compares
// the skin against, from the image as it looks on the button's face.
TEST(ToolBarSkin, DisabledImageIsAnImprintOfTheFace) {
    TImageList images;
    bvtest::FillImages(images, 24);
    TBarForm f(ebTop, &images);
    TToolButton* button = f.Add("", tbsButton, 0);
    f.Finish();
    const QImage enabled = f.Grab(button);
    button->setEnabled(false);
    const QImage disabled = f.Grab(button);
    bvtest::SaveScreenshot(enabled, "enabled");
    bvtest::SaveScreenshot(disabled, "disabled");

    // 32-pixel button, 24-pixel image in the middle.
    const QRect at(4, 4, 24, 24);
    // The image has a transparent rim, so it is laid on the face colour first. Both copies start
    // from this plain face, and expected then takes the greyed result.
    QImage face(24, 24, QImage::Format_ARGB32);
    face.fill(ColorToQColor(clBtnFace));
    QImage shown = face;
    {
        // The inner block ends the painter before shown is read by the calls below.
        QPainter painter(&shown);
        painter.drawImage(0, 0, images.GetBitmap(0, 24, 24));
    }
    QImage expected = face;
    MakeDisabledImage(shown, expected);
    // Images of different formats do not compare equal, and Grab() returns RGB32, so both sides
    // are brought to that format.
    expected = expected.convertToFormat(QImage::Format_RGB32);
    shown = shown.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(disabled.copy(at), expected);
    EXPECT_EQ(enabled.copy(at), shown);
    EXPECT_NE(expected, shown);
}

TEST(ToolBarSkin, SeparatorLineAndBlankDivider) {
    TBarForm f;
    f.Add("A");
    TToolButton* separator = f.Add("", tbsSeparator);
    TToolButton* divider = f.Add("", tbsDivider);
    f.Finish();
    // The bar's face shows where they draw nothing.
    const QImage bar = f.Grab(f.bar);
    const QImage sep = bar.copy(separator->geometry());
    const QImage div = bar.copy(divider->geometry());
    const int h = sep.height();
    const TColor line = ColorToRGB(f.Skin()->DividerColor);
    const TColor face = ColorToRGB(clBtnFace);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < sep.width(); ++x) {
            // The separator is 8 wide, so its line is column 3. It keeps 2 pixels clear at each
            // end: with a height of 26 it runs from row 2 to row 23.
            const bool onLine = x == 8 / 2 - 1 && y >= 2 && y < h - 2;
            EXPECT_EQ(PixelAt(sep, x, y), onLine ? line : face) << x << "," << y;
            EXPECT_EQ(PixelAt(div, x, y), face) << x << "," << y;
        }
}

TEST(ToolBarSkin, FaceAndEdgeLines) {
    TBarForm f(ebTop | ebBottom);
    f.Add("A");
    // The wider room leaves a stretch of bare bar to the right of the button, where the edges and
    // the face can be read.
    f.Finish(60);
    f.form.show();
    const QImage image = f.Grab(f.bar);
    bvtest::SaveScreenshot(image, "edges");
    const int w = image.width();
    const int h = image.height();
    const TColor edge = ColorToRGB(f.Skin()->EdgeColor);
    const TColor face = ColorToRGB(clBtnFace);
    // Each line leaves its last pixel to the face.
    for (int x = 0; x < w - 1; ++x) {
        EXPECT_EQ(PixelAt(image, x, 0), edge) << x;
        EXPECT_EQ(PixelAt(image, x, h - 1), edge) << x;
    }
    EXPECT_EQ(PixelAt(image, w - 1, 0), face);
    EXPECT_EQ(PixelAt(image, w - 1, h - 1), face);
    // The rows next to the edges show the face again, so each line is one pixel thick, although
    // the top edge adds 2 to the bar's height.
    EXPECT_EQ(PixelAt(image, w - 5, 1), face);
    EXPECT_EQ(PixelAt(image, w - 5, h - 2), face);
}

// A label is fitted when the bar paints: it gets the buttons' height and its text's width plus 8,
// and the controls after it move along. Each check of a new size therefore needs a paint before
// it.
TEST(ToolBarSkin, LabelsTakeTheButtonHeightAndTheirTextWidth) {
    TImageList images;
    bvtest::FillImages(images, 24);
    TBarForm f(ebTop, &images);
    f.Add("", tbsButton, 0);
    auto* label = new TLabel("Address:", f.bar);
    ASSERT_TRUE(label->AutoSize());
    TToolButton* next = f.Add("", tbsButton, 1);
    f.Finish(120);
    f.form.show();
    bvtest::SaveScreenshot(&f.form, "label-on-bar");
    // Measured with the label as the paint device, so that the width is taken at the label's own
    // resolution.
    const int width = QFontMetrics(label->font(), label).horizontalAdvance("Address:") + 8;
    // Fitting turns the automatic size off, so the label keeps the 32 pixels of the buttons and
    // centres its text in them.
    EXPECT_FALSE(label->AutoSize());
    EXPECT_EQ(label->Layout(), TTextLayout::tlCenter);
    EXPECT_EQ(label->size(), QSize(width, 32));
    EXPECT_EQ(next->x(), label->x() + label->width());
    // The picture: the text whole in the label from its left edge, clear of
    // the next button, centred down the buttons' height.
    const QImage picture = f.Grab(&f.form);
    const QRect box(label->mapTo(&f.form, QPoint(0, 0)), label->size());
    const QRect ink = bvtest::InkOn(picture, box);
    // The text begins at the label's left edge, so the box is widened by one pixel on that side to
    // let the first ink column count as inside.
    EXPECT_TRUE(bvtest::InkInside(ink, box.adjusted(-1, 0, 0, 0)));
    EXPECT_TRUE(bvtest::TextCentredDown(ink, box, label->font(), "Address:"));
    bvtest::CheckBarPicture(f.form, *f.bar);
    // A second paint changes nothing.
    const QRect geometry = label->geometry();
    f.Grab(f.bar);
    EXPECT_EQ(label->geometry(), geometry);
    // A new text is refitted at the next paint.
    label->setText("A longer address:");
    // The grab is what paints the bar here; setting the text alone is not expected to refit the
    // label.
    f.Grab(f.bar);
    EXPECT_EQ(label->width(), QFontMetrics(label->font(), label).horizontalAdvance("A longer address:") + 8);
    EXPECT_EQ(next->x(), label->x() + label->width());
}

// An aligned label would be sized by its alignment as well as by the skin. Fitting resets it to
// alNone, and the label then keeps its place and size when the bar grows.
TEST(ToolBarSkin, FittedLabelsLoseTheirAlign) {
    for (const TAlign align : {TAlign::alLeft, TAlign::alTop, TAlign::alClient}) {
        SCOPED_TRACE(static_cast<int>(align));
        TImageList images;
        bvtest::FillImages(images, 24);
        TBarForm f(ebTop, &images);
        f.Add("", tbsButton, 0);
        auto* label = new TLabel("Find:", f.bar);
        SetAlign(label, align);
        f.Finish(120);
        f.form.show();
        f.Grab(f.bar);
        const int width = QFontMetrics(label->font(), label).horizontalAdvance("Find:") + 8;
        EXPECT_EQ(GetAlign(label), TAlign::alNone);
        EXPECT_EQ(label->size(), QSize(width, 32));
        // The bar's later sizes leave the label as fitted.
        const QRect geometry = label->geometry();
        // 50 more pixels would widen a label that was still aligned to the top or to the client
        // area.
        f.bar->resize(f.bar->width() + 50, f.bar->height());
        f.Grab(f.bar);
        EXPECT_EQ(label->geometry(), geometry);
        if (align == TAlign::alClient) bvtest::SaveScreenshot(&f.form, "label-was-aligned");
    }
}

// Widths add up from parts: in a list, image 24, gap 2, the text and 12 around them. A text of 50
// pixels gives 88. With images above, the wider of image and text counts, plus 12. A drop arrow
// adds 14, and separators stay 8 wide whatever their caption.
TEST(ToolBar, ButtonWidthFromCaptionImageAndStyle) {
    TImageList images;
    bvtest::FillImages(images, 24);
    const TCanvas canvas = TCanvas::Measuring();
    // Measured without the mark, since the buttons are sized by the text they show.
    const int save = canvas.TextWidth("Save All");
    const int x = canvas.TextWidth("X");
    struct Case {
        const char* name;
        bool showCaptions;
        bool list;
        // Counts in a list alone: there, hiding the caption brings the button back to 32, while
        // the row with images above has it off and still expects room for the text.
        bool showCaption;
        std::string caption;
        TToolButtonStyle style;
        int image;
        int width;
    };
    const std::vector<Case> cases = {
        {"no captions", false, false, true, "Save &All", tbsButton, 0, 32},
        {"list", true, true, true, "Save &All", tbsButton, 0, 24 + 2 + save + 12},
        {"list, caption hidden", true, true, false, "Save &All", tbsButton, 0, 32},
        {"images above", true, false, false, "Save &All", tbsButton, 0, std::max(24, save) + 12},
        {"no image", true, true, true, "Save &All", tbsButton, -1, save + 12},
        {"short caption", true, false, true, "X", tbsButton, 0, std::max(32, std::max(24, x) + 12)},
        {"drop-down", true, true, true, "Save &All", tbsDropDown, 0, 24 + 2 + save + 12 + 14},
        {"button-drop", false, false, true, "", tbsButtonDrop, 0, 32 + 14},
        {"separator", true, true, true, "Save", tbsSeparator, 0, 8},
        {"divider", false, false, true, "", tbsDivider, -1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBarForm f(ebTop, &images);
        f.bar->SetShowCaptions(c.showCaptions);
        f.bar->SetList(c.list);
        TToolButton* button = f.Add(c.caption, c.style, c.image);
        button->SetShowCaption(c.showCaption);
        f.Finish();
        EXPECT_EQ(button->width(), c.width);
        EXPECT_EQ(button->height(), 32);
    }
}

// Controls stand side by side in the order they were created, whatever their class. The edit field
// keeps its own 80 by 22 pixels and only gets a position.
TEST(ToolBar, PlacesItsControlsInTheOrderAdded) {
    TBarForm f;
    f.bar->SetShowCaptions(true);
    TToolButton* a = f.Add("First");
    auto* edit = new QLineEdit(f.bar);
    edit->resize(80, 22);
    TToolButton* b = f.Add("Second");
    TToolButton* c = f.Add("Third");
    f.Finish();
    f.form.show();
    bvtest::SaveScreenshot(&f.form, "placed");
    bvtest::CheckBarPicture(f.form, *f.bar);
    EXPECT_EQ(a->pos(), QPoint(4, 2));
    EXPECT_EQ(edit->pos(), QPoint(a->x() + a->width(), 2));
    EXPECT_EQ(b->x(), edit->x() + 80);
    EXPECT_EQ(c->x(), b->x() + b->width());
    // Hiding moves nothing.
    const QPoint bAt = b->pos();
    const QPoint cAt = c->pos();
    b->hide();
    EXPECT_EQ(c->pos(), cAt);
    // A size change places again; the hidden button takes no room.
    a->SetCaption("The first button");
    // Nothing paints between the new caption and these checks, so the bar has to place its
    // controls at once when a button's width changes.
    EXPECT_EQ(edit->x(), a->x() + a->width());
    // The third button now follows the edit field directly, in the room the hidden one had.
    EXPECT_EQ(c->x(), edit->x() + 80);
    EXPECT_EQ(b->pos(), bAt);
}

TEST(ToolBar, CheckButtonTogglesDownAndDropDownOpensItsMenu) {
    TBarForm f;
    TToolButton* check = f.Add("", tbsCheck);
    TToolButton* drop = f.Add("", tbsDropDown);
    QMenu menu;
    menu.addAction("Item");
    drop->SetDropdownMenu(&menu);
    f.Finish();
    f.form.show();
    check->click();
    EXPECT_TRUE(check->Down());
    // The state is 5 and not 6 because click() sends no enter event, so the button is checked
    // without being hot.
    EXPECT_EQ(check->StateNumber(), 5);
    check->click();
    EXPECT_FALSE(check->Down());

    int clicks = 0;
    QObject::connect(drop, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // Sends a real press and release at column x, halfway down the button, since click() carries
    // no position and could not tell the arrow from the button part.
    const auto press = [&](int x) {
        const QPointF at(x, drop->height() / 2);
        QMouseEvent down(QEvent::MouseButtonPress, at, drop->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(drop, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, drop->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(drop, &up);
    };
    // Two pixels left of the arrow part is still the button: it clicks and leaves the menu closed.
    press(drop->ArrowLeft() - 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(menu.isVisible());
    // On the arrow the menu opens without a click signal, so the count stays at 1. The menu must
    // not block, as the release is sent after the press returns, and it must still be open after
    // that release.
    press(drop->ArrowLeft() + 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST(ToolBarSkin, Gallery) {
    // These helpers save pictures and also check them: each bar goes through CheckBarPicture once
    // its states are set.
    bvtest::SaveListBar();
    bvtest::SaveImagesOnlyAndCaptionsOnly();
}

// Kept as a test of its own because its helper ends in GTEST_SKIP, which marks the whole running
// test as skipped after the picture is saved.
TEST(ToolBarSkin, ImagesAboveCaptionsGallery) { bvtest::SaveImagesAboveCaptions(); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before the first bar is built: the plain pixel numbers in these tests, such as 26, 8 and
    // 14, hold at 96 pixels per inch.
    SetScreenPixelsPerInchOverride(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
