/*
 * Builds panels, group boxes and chained controls, saves a picture of each, and then counts text
 * pixels in a fresh grab to prove that captions are drawn whole and in their own place. The three
 * Save functions share no state and can run in any order, but a QApplication and the screen
 * density must be set up first, because sizes go through ScaleForDpi. The theme loop takes its
 * picture name from the name table and its expected caption font from HeaderCaptionFont. The ink
 * checks work by subtraction: text pixels of the whole picture must equal those of the allowed
 * rectangles.
 */
#pragma once
// Pictures of every panel look and every chain control, for the gallery
// tests at each screen density.

#include <string>

#include <QImage>
#include <QSpinBox>
#include <QWidget>

#include "controls/align.h"
#include "controls/button.h"
#include "controls/label.h"
#include "controls/panel.h"
#include "controls/qv_check_box.h"
#include "controls/qv_edit.h"
#include "controls/qv_label.h"
#include "controls/qv_panel.h"
#include "foundation/dpi_scaling.h"
#include "check_captions.h"
#include "support/screenshots.h"
#include "support/text_ink.h"

namespace bvtest {

// Indexed by the numeric value of TQVPanelTheme, so the order must follow the enum: index 6 has to
// be the group box look. The names also become the picture names, so renaming an entry renames its
// picture.
inline const char* const kPanelThemeNames[] = {
    "ptNone",     "ptWizard", "ptWizard2", "ptWizardHeader", "ptWizardHeader2", "ptHeader", "ptGroupBox", "ptBlue",
    "ptBlue2010", "ptSilver", "ptWindows", "ptWhite",        "ptXPTabsheet",    "ptInfo",   "ptStatusbar"};

// The font and colour an enabled themed panel draws its header caption in.
inline TFont HeaderCaptionFont(TQVPanelTheme theme) {
    using enum TQVPanelTheme;
    // Starts from the default canvas font made bold; the cases below change the colour, and two of
    // them also take the bold away.
    TFont font = DefaultCanvasFont();
    font.Style = fsBold;
    switch (theme) {
        case ptGroupBox:
            font.Style = 0;
            font.Color = 0x9B5C3E;
            break;
        case ptStatusbar:
            font.Style = 0;
            font.Color = clWindowText;
            break;
        case ptWizard:
        case ptWizard2:
            font.Color = 0xB35F2B;
            break;
        case ptHeader:
            font.Color = 0x9B5C3E;
            break;
        // Takes in the looks without a case of their own, such as ptNone and ptBlue. A look added
        // to the enum lands here too, and needs its own case if its caption differs.
        default:
            font.Color = 0x75452F;
            break;
    }
    return font;
}

// Every look of the themed panel, 200 x 80 design units, with a header
// caption and all four border lines: the caption whole inside the header
// band, and no other text pixel on the panel (the separator line of the
// first look aside).
inline void SavePanelLooks() {
    // The bound must match the length of kPanelThemeNames, since i both indexes the table and is
    // cast to the theme.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(kPanelThemeNames[i]);
        const auto theme = static_cast<TQVPanelTheme>(i);
        TQVPanel panel;
        panel.resize(ScaleForDpi(200), ScaleForDpi(80));
        panel.SetMyTheme(theme);
        panel.SetMyHeaderCaption("Header");
        panel.SetMyThemeLineUpper(true);
        panel.SetMyThemeLineLeft(true);
        panel.SetMyThemeLineRight(true);
        panel.SetMyThemeLineBottom(true);
        // Only the first look gets the separator, so the ink count below has just one case to
        // allow for.
        panel.SetMyLineSeparator(i == 0);
        SaveScreenshot(&panel, kPanelThemeNames[i]);
        const QImage image = panel.grab().toImage();
        // The header height is in 96-dpi units and is scaled here to compare with pixels: 28
        // becomes 42 at 144 ppi. It is read after the panel is sized and painted, because the
        // reported height can be cut to the panel.
        const QRect band(0, 0, panel.width(), ScaleForDpi(panel.MyHeaderHeight()));
        ASSERT_LE(band.height(), panel.height());
        ExpectTextWhollyInside(image, band, &panel, HeaderCaptionFont(theme), "Header");
        // One pixel row at half the height, row 40 of an 80 pixel panel. It must lie outside the
        // band, or its ink would be subtracted twice below.
        const QRect separator(0, panel.height() / 2, panel.width(), 1);
        const int elsewhere = TextInkCount(image, image.rect()) - TextInkCount(image, band) -
                              (panel.MyLineSeparator() ? TextInkCount(image, separator) : 0);
        EXPECT_EQ(elsewhere, 0);
    }
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "theme header" : "frame");
        TQVGroupBox box;
        box.resize(ScaleForDpi(200), ScaleForDpi(80));
        box.SetCaption("Options");
        box.Setaaa_ThemeHeader(header);
        box.Loaded();
        // The box owns the check box through Qt's parent link and deletes it at the end of each
        // round.
        auto* check = new TQVCheckBox(&box);
        check->setGeometry(ScaleForDpi(12), ScaleForDpi(36), ScaleForDpi(150), ScaleForDpi(20));
        check->SetCaption("Inside the box");
        SaveScreenshot(&box, header ? "group_box_theme_header" : "group_box");
        // The caption above the box's controls (its band is only as high
        // as the caption, so the rows up to the check box are its room).
        const QImage image = box.grab().toImage();
        const QRect top(0, 0, box.width(), check->geometry().top());
        // Makes sure the header band ends above the check box. Otherwise the strip measured below
        // would not hold the whole band.
        ASSERT_LT(ScaleForDpi(box.MyHeaderHeight()), top.height());
        ExpectTextWhollyInside(image, top, &box, HeaderCaptionFont(box.MyTheme()), "Options");
        // QRect::bottom is the last row with ink, so it must be strictly less than the height: a
        // band of 20 pixels has rows 0 to 19.
        EXPECT_LT(TextInkBounds(image, top).bottom(), ScaleForDpi(box.MyHeaderHeight()));
        // The strip ends one row above the check box, so the two rectangles share no pixel and
        // their counts can be added.
        EXPECT_EQ(TextInkCount(image, image.rect()), TextInkCount(image, top) + TextInkCount(image, check->geometry()));
    }
}

// The plain panel's bevels and caption alignments, and aligned children.
inline void SavePlainPanels() {
    const std::pair<TBevelCut, TAlignment> looks[] = {{TBevelCut::bvRaised, TAlignment::taCenter},
                                                      {TBevelCut::bvLowered, TAlignment::taLeftJustify},
                                                      {TBevelCut::bvNone, TAlignment::taRightJustify}};
    int n = 0;
    for (const auto& [bevel, alignment] : looks) {
        TPanel panel;
        panel.resize(ScaleForDpi(160), ScaleForDpi(40));
        panel.SetBevelOuter(bevel);
        // Only the raised look has a second bevel inside the first, which is why the margin below
        // adds a bevel width twice for it.
        panel.SetBevelInner(bevel == TBevelCut::bvRaised ? TBevelCut::bvLowered : TBevelCut::bvNone);
        panel.SetBorderWidth(ScaleForDpi(3));
        panel.SetAlignment(alignment);
        panel.SetCaption("Panel caption");
        SaveScreenshot(&panel, "tpanel_" + std::to_string(++n));
        // The caption whole inside the bevels and the border.
        const int m = panel.BorderWidth() + (bevel != TBevelCut::bvNone ? panel.BevelWidth() : 0) +
                      (bevel == TBevelCut::bvRaised ? panel.BevelWidth() : 0);
        const QImage image = panel.grab().toImage();
        // The margin m is the border plus one bevel width for each bevel. With a border of 3 and a
        // bevel width of 1 it is 5 for raised, 4 for lowered and 3 for none.
        const QRect inside = image.rect().adjusted(m, m, -m, -m);
        ExpectTextWhollyInside(image, inside, &panel, FromQFont(panel.font()), "Panel caption");
        EXPECT_EQ(TextInkCount(image, image.rect()), TextInkCount(image, inside));
    }
    TPanel form;
    form.SetColor(clWhite);
    form.SetBevelOuter(TBevelCut::bvNone);
    form.SetBorderWidth(ScaleForDpi(4));
    form.resize(ScaleForDpi(300), ScaleForDpi(160));
    const std::pair<TAlign, TColor> parts[] = {{TAlign::alTop, 0xFDF4EE},
                                               {TAlign::alBottom, 0xE8FFFF},
                                               {TAlign::alLeft, 0xD3C5BC},
                                               {TAlign::alClient, 0xF8F8F8}};
    for (const auto& [align, color] : parts) {
        auto* p = new TPanel(&form);
        // All four children start at the same size. The checks below read their rectangles back
        // instead of expecting fixed ones.
        p->resize(ScaleForDpi(60), ScaleForDpi(30));
        p->SetColor(color);
        p->SetCaption(align == TAlign::alClient ? "client" : "aligned");
        SetAlign(p, align);
    }
    SaveScreenshot(&form, "aligned_panels");
    // Each caption whole inside its own panel, none elsewhere.
    const QImage image = form.grab().toImage();
    int inPanels = 0;
    // The geometry is read after the grab, so it matches the picture. Direct children only,
    // because a nested panel's text would be counted twice.
    for (TPanel* p : form.findChildren<TPanel*>(Qt::FindDirectChildrenOnly)) {
        ExpectTextWhollyInside(image, p->geometry(), p, FromQFont(p->font()), p->Caption().toStdString());
        inPanels += TextInkCount(image, p->geometry());
    }
    // Fails when text lands on the bare form, and also when two panels overlap on a caption, since
    // the shared pixels are then summed twice.
    EXPECT_EQ(TextInkCount(image, image.rect()), inPanels);
    // Added only after the form has been pictured and counted, so that its caption cannot upset
    // the sums above.
    auto* button = new TButton("OK", &form);
    button->setGeometry(0, 0, ScaleForDpi(75), ScaleForDpi(25));
    SaveScreenshot(button, "tbutton");
}

// Check boxes, radio buttons, labels and edits with their chains.
inline void SaveChainControls() {
    QWidget form;
    form.resize(ScaleForDpi(420), ScaleForDpi(200));
    const int rowHeight = ScaleForDpi(24);
    int y = ScaleForDpi(8);
    auto* box = new TQVCheckBox(&form);
    box->setGeometry(ScaleForDpi(8), y, ScaleForDpi(100), rowHeight);
    box->SetCaption("Follow at most %1 links %2");
    box->SetMyAutoSize(true);
    box->SetMyNextAutoEnable(true);
    // This box is checked and the radio button below is not, so the picture holds the automatic
    // enabling with its owner in both states.
    box->SetChecked(true);
    auto* spin = new QSpinBox(&form);
    spin->resize(ScaleForDpi(60), ScaleForDpi(22));
    auto* links = new TLabel(&form);
    // The spin box has a size but no position, and the label has neither text nor position; the
    // chain has to supply them.
    box->SetMyNextControl1(spin);
    box->SetMyNextControl2(links);

    y += ScaleForDpi(30);
    auto* radio = new TQVRadioButton(&form);
    radio->setGeometry(ScaleForDpi(8), y, ScaleForDpi(100), rowHeight);
    radio->SetCaption("Every %1 days");
    radio->SetMyAutoSize(true);
    radio->SetMyNextAutoEnable(true);
    auto* days = new QSpinBox(&form);
    days->resize(ScaleForDpi(50), ScaleForDpi(22));
    auto* daysLabel = new TLabel(&form);
    radio->SetMyNextControl1(days);
    radio->SetMyNextControl2(daysLabel);

    y += ScaleForDpi(30);
    auto* html = new TQVCheckBox(&form);
    html->setGeometry(ScaleForDpi(8), y, ScaleForDpi(300), rowHeight);
    html->SetCaption("Check <b>all</b> <font color=\"#ff0000\">links</font>");
    html->SetMyIsHtml(true);
    html->SetMyAutoSize(true);

    y += ScaleForDpi(30);
    auto* label = new TQVLabel("Wait %1 seconds", &form);
    label->move(ScaleForDpi(8), y);
    label->Setaaa_FontIncSize(2);
    auto* wait = new QSpinBox(&form);
    wait->resize(ScaleForDpi(50), ScaleForDpi(22));
    auto* seconds = new TLabel(&form);
    label->SetMyNextControl1(wait);
    label->SetMyNextControl2(seconds);

    // In design units the rows start at 8, 38, 68, 98 and 132. The last one ends at 155, well
    // inside the form's 200.
    y += ScaleForDpi(34);
    auto* edit = new TQVEdit(&form);
    edit->setGeometry(ScaleForDpi(8), y, ScaleForDpi(200), ScaleForDpi(23));
    edit->setText("/home/user/bookmarks.html");
    auto* dots = new TButton("...", &form);
    dots->resize(ScaleForDpi(75), ScaleForDpi(25));
    auto* open = new TButton("Open", &form);
    open->resize(ScaleForDpi(75), ScaleForDpi(25));
    edit->SetMyNextControl1(dots);
    edit->SetMyNextControl2(open);

    form.show();
    // The first paint lays the rows out; the picture shows the second.
    form.grab();
    const QImage image = form.grab().toImage();
    SaveScreenshot(image, "chain_controls");
    // The bottom right pixel stands for the form's background, so controls must stay clear of that
    // corner.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    // The casts give the three controls one common pointer type for the list. Their geometry is
    // read only now, because automatic sizing may have changed the widths set above.
    for (const QAbstractButton* control : {static_cast<QAbstractButton*>(box), static_cast<QAbstractButton*>(radio),
                                           static_cast<QAbstractButton*>(html)}) {
        SCOPED_TRACE(control->y());
        ExpectCheckCaption(image, control->geometry(), background);
    }
}

}  // namespace bvtest
