/*
 * Draws a panel in the look chosen by its theme. The setters mostly just store a value and call
 * update(); what follows from the look is settled at the next paint. PrepareLook fixes the header
 * height, caption position and background colour, and Paint then draws from those fields with the
 * theme tables BandOf and SideLineColor. Header sizes are kept in 96-dpi units and scaled when
 * used. The group box adds only a choice between two looks and sends its caption to the header
 * caption.
 */
#include "controls/qv_panel.h"

#include <QVariant>

#include "foundation/canvas.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"

namespace {

using enum TQVPanelTheme;

// Stands in for a zero or out-of-range height. The header file starts myHeaderHeight_ with the
// same number as a literal, so the two have to change together.
constexpr int kDefaultHeaderHeight = 28;
// The face of the themed looks; visual styles are always on here.
constexpr TColor kThemedFaceColor = 0xF8F8F8;
constexpr TColor kWizardBandTop = 0xFDF8F1;
constexpr TColor kWizardBandBottom = 0xE9D0B9;

struct BandColors {
    TColor top;
    TColor bottom;
};

// A property the object does not have reads as an invalid QVariant, which toBool() turns into
// false, so a missing flag counts as off.
bool ReadsTrue(const QObject* o, const char* name) { return o->property(name).toBool(); }

// The background the header, group-box, wizard-header, Windows and status
// looks take over from where the panel sits.
TColor InheritedColor(const QWidget* panel) {
    const QWidget* parent = panel->parentWidget();
    if (parent == nullptr) return clBtnFace;
    // Takes the colour the parent has stored, which a themed parent refreshes in its own
    // PrepareLook; in a chain of inheriting panels each one relies on the panel above it being
    // prepared first.
    if (const auto* qvParent = qobject_cast<const TQVPanel*>(parent)) return qvParent->Color();
    if (parent->inherits("TQVTabSheet")) {
        // The page control need not be the sheet's direct parent, so the walk goes up until the
        // first one, and that one alone decides. Both classes are matched by class name, so
        // renaming them would silently lead to clBtnFace.
        for (const QWidget* w = parent->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (!w->inherits("TQVPageControl")) continue;
            const bool themed = ReadsTrue(w, "aaa_ThemeUser") || ReadsTrue(w, "aaa_ThemeWindows") ||
                                ReadsTrue(w, "aaa_ThemeXP") || ReadsTrue(w, "myBackgroundWinColor");
            return themed ? kThemedFaceColor : clBtnFace;
        }
    }
    return clBtnFace;
}

// End colours of the header gradient. Only ptHeader and ptGroupBox use the colour passed in; equal
// ends give a flat band. The switch has no default, so a compiler can warn about a look added
// without a case; the last return serves values outside the enumeration.
BandColors BandOf(TQVPanelTheme theme, TColor color) {
    switch (theme) {
        case ptNone:
            return {0xFFFFFF, clBtnShadow};
        case ptWizard:
        case ptWizard2:
        case ptWizardHeader:
        case ptWizardHeader2:
            return {kWizardBandTop, kWizardBandBottom};
        case ptHeader:
        case ptGroupBox:
            return {color, color};
        case ptBlue:
        case ptBlue2010:
            return {0xFDF4EE, 0xE9CFB8};
        case ptSilver:
            return {0xFAF8F5, 0xD3C5BC};
        case ptWindows:
            return {0xFFFFFF, DarkerColor(clBtnFace, 10)};
        case ptWhite:
            return {0xFFFFFF, LighterColor(clBtnFace, 30)};
        case ptXPTabsheet:
            return {kThemedFaceColor, clBtnShadow};
        case ptInfo:
            return {0xE8FFFF, 0xE8FFFF};
        case ptStatusbar:
            return {clBtnFace, clBtnFace};
    }
    return {color, color};
}

// Colour of the four theme border lines. Paint asks for it only when the theme is not ptNone;
// looks without a case of their own share the darkened button face.
TColor SideLineColor(TQVPanelTheme theme) {
    switch (theme) {
        case ptBlue:
            return 0x0EFACBB7;
        case ptBlue2010:
            return 0xFADBC7;
        case ptSilver:
            return 0xD3C5BC;
        case ptXPTabsheet:
        case ptInfo:
            return clBtnShadow;
        case ptStatusbar:
            return DarkerColor(clBtnFace, 25);
        default:
            return DarkerColor(clBtnFace, 50);
    }
}

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The caption followed by "Xp": as high as any caption in that font.
int CaptionHeight(const TCanvas& canvas, const QString& caption) {
    // The added letters also give an empty caption a line's height, which PrepareLook needs when
    // it sizes the band of ptHeader and ptGroupBox.
    return canvas.TextHeight(caption.toStdString() + "Xp");
}

}  // namespace

// Leaves the pen solid, one pixel wide and in the last row's colour, so a caller must set
// Pen.Color again before its next line.
void DrawVerticalGradient(TCanvas& canvas, const TRect& rect, TColor top, TColor bottom) {
    const int h = rect.Height();
    if (h <= 0 || rect.Width() <= 0) return;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        // The cast keeps the division from being a whole-number one, which would give 0 for every
        // row. With 28 rows the shares run from 0 to 27/28, so `bottom` itself is approached but
        // not reached.
        canvas.Pen.Color = MixColors(top, bottom, static_cast<double>(y - rect.Top) / h);
        Line(canvas, rect.Left, y, rect.Right, y);
    }
}

void DrawHorizontalGradient(TCanvas& canvas, const TRect& rect, TColor left, TColor right) {
    const int w = rect.Width();
    if (w <= 0 || rect.Height() <= 0) return;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    for (int x = rect.Left; x < rect.Right; ++x) {
        canvas.Pen.Color = MixColors(left, right, static_cast<double>(x - rect.Left) / w);
        Line(canvas, x, rect.Top, x, rect.Bottom);
    }
}

TQVPanel::TQVPanel(QWidget* parent) : TPanel(parent) {
    SetBevelInner(TBevelCut::bvNone);
    SetBevelOuter(TBevelCut::bvNone);
    // Inside this constructor the call reaches the base version even when a TQVGroupBox is being
    // built, because overrides of a derived class are not yet in effect.
    SetCaption(QString());
}

void TQVPanel::SetMyHeaderCaptionLeft(int left) {
    if (myHeaderCaptionLeft_ == left) return;
    myHeaderCaptionLeft_ = left;
    update();
}

void TQVPanel::SetMyHeaderFontSize(int size) {
    if (myHeaderFontSize_ == size) return;
    myHeaderFontSize_ = size;
    update();
}

// Shared by the setters of the edge lines, which pass their own field by reference. The border is
// only ever raised here: 0 becomes 1, 5 stays 5, and switching a line off does not take the pixel
// back.
void TQVPanel::SwitchLineOn(bool& field, bool on) {
    if (field == on) return;
    field = on;
    // The children keep one pixel off the edge the line is drawn on.
    if (on && BorderWidth() <= 1) SetBorderWidth(1);
    update();
}

void TQVPanel::SetMyLineUpper(bool on) { SwitchLineOn(myLineUpper_, on); }
void TQVPanel::SetMyThemeLineUpper(bool on) { SwitchLineOn(myThemeLineUpper_, on); }
void TQVPanel::SetMyThemeLineLeft(bool on) { SwitchLineOn(myThemeLineLeft_, on); }
void TQVPanel::SetMyThemeLineRight(bool on) { SwitchLineOn(myThemeLineRight_, on); }
void TQVPanel::SetMyThemeLineBottom(bool on) { SwitchLineOn(myThemeLineBottom_, on); }

// Leaves the border width alone, unlike SwitchLineOn: this line crosses the middle and not an
// edge.
void TQVPanel::SetMyLineSeparator(bool on) {
    if (myLineSeparator_ == on) return;
    myLineSeparator_ = on;
    update();
}

void TQVPanel::SetMyColorSeparator(TColor color) {
    if (myColorSeparator_ == color) return;
    myColorSeparator_ = color;
    update();
}

// Only notes the look. Color() and the header height still belong to the former look until
// PrepareLook runs for the next paint.
void TQVPanel::SetMyTheme(TQVPanelTheme theme) {
    if (myTheme_ == theme) return;
    myTheme_ = theme;
    update();
}

void TQVPanel::SetMyHeaderCaption(const QString& caption) {
    if (myHeaderCaption_ == caption) return;
    myHeaderCaption_ = caption;
    update();
}

// The fit to the panel in PrepareLook can leave a zero when the panel has no height; it is
// replaced here, in a const getter, which is why the field is mutable.
int TQVPanel::MyHeaderHeight() const {
    if (myHeaderHeight_ == 0) myHeaderHeight_ = kDefaultHeaderHeight;
    return myHeaderHeight_;
}

// For the wizard headers the theme must be set before the height, because only then does the panel
// follow. In the other order PrepareLook takes the height from the panel: at 96 dpi, a height of
// 40 given to a panel 50 pixels high becomes 49 once the theme is ptWizardHeader.
void TQVPanel::SetMyHeaderHeight(int height) {
    if (height < 16 || height > 200) height = kDefaultHeaderHeight;
    if (myHeaderHeight_ == height) return;
    myHeaderHeight_ = height;
    // The band is scaled; the line under the ptWizardHeader band is one
    // pixel at any density.
    if (myTheme_ == ptWizardHeader) resize(width(), ScaleForDpi(height) + 1);
    if (myTheme_ == ptWizardHeader2) resize(width(), ScaleForDpi(height));
    update();
}

TColor TQVPanel::BackgroundColor() const {
    switch (myTheme_) {
        case ptNone:
            return Color();
        case ptWizard:
            return clBtnFace;
        case ptWizard2:
        case ptWhite:
            return 0xFFFFFF;
        case ptBlue:
            return 0xEDE4DE;
        case ptBlue2010:
            return 0xFDF4EE;
        case ptSilver:
            return 0xF1EDEB;
        case ptXPTabsheet:
            return kThemedFaceColor;
        case ptInfo:
            return 0xE8FFFF;
        case ptWizardHeader:
        case ptWizardHeader2:
        case ptHeader:
        case ptGroupBox:
        case ptWindows:
        case ptStatusbar:
            // Looked up again at each paint, so a panel moved to another parent takes over the new
            // surroundings without being told.
            return InheritedColor(this);
    }
    return Color();
}

void TQVPanel::PrepareLook() {
    // Everything that decides sizes and the colour, so that the background
    // is filled with the final colour in this same paint. The header height
    // is in 96-dpi units, the panel's height in pixels: a band that already
    // fits keeps its height, so that rounding never shrinks it paint by
    // paint.
    if (Color() == clDefault) StoreColor(clBtnFace);
    const int h = height();
    switch (myTheme_) {
        case ptWizardHeader:
            // The panel's height rules here. At 192 dpi a panel 81 pixels high leaves 80 for the
            // band, stored as 40, and its last row for the line below.
            if (ScaleForDpi(myHeaderHeight_) != h - 1) myHeaderHeight_ = UnscaleForDpi(h - 1);
            break;
        case ptWizardHeader2:
            if (ScaleForDpi(myHeaderHeight_) != h) myHeaderHeight_ = UnscaleForDpi(h);
            break;
        case ptHeader:
        case ptGroupBox: {
            TCanvas measuring = TCanvas::Measuring(this);
            measuring.Font = FromQFont(font());
            // Height and caption position are overwritten at each paint in these two looks, so
            // values given to their setters do not last. The larger left edge of the group box
            // makes room for the piece of frame before the caption.
            myHeaderHeight_ = UnscaleForDpi(CaptionHeight(measuring, myHeaderCaption_)) + 2;
            myHeaderCaptionLeft_ = myTheme_ == ptHeader ? 2 : 10;
            break;
        }
        default:
            // The cut height is stored, not just used: at 96 dpi a band of 28 in a panel 20 pixels
            // high becomes 20 and stays 20 when the panel grows again.
            if (ScaleForDpi(MyHeaderHeight()) > h) myHeaderHeight_ = UnscaleForDpi(h);
            break;
    }
    // The TPanel:: qualifiers matter. TQVGroupBox overrides both methods to mean the header
    // caption, so virtual calls would erase the very text Paint is about to draw.
    if (!TPanel::Caption().isEmpty()) TPanel::SetCaption(QString());
    // ptNone keeps whatever colour is stored, including one left behind by an earlier look.
    if (myTheme_ != ptNone) {
        if (ParentBackground()) SetParentBackground(false);
        const TColor background = BackgroundColor();
        if (background != Color()) StoreColor(background);
    }
}

// Draws from back to front: a later step covers an earlier one, so the band lies over the upper
// line and the theme's border lines lie over the band.
void TQVPanel::Paint(TCanvas& canvas) {
    const int w = width();
    const int h = height();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    if (myLineUpper_) {
        canvas.Pen.Color = myTheme_ == ptStatusbar ? DarkerColor(clBtnFace, 25) : clBtnShadow;
        Line(canvas, 0, 0, w, 0);
    }
    if (myLineSeparator_) {
        // The rectangle is one row high, so each column contributes a single pixel. In a panel no
        // wider than the margin at the right its width is not positive and nothing is drawn.
        DrawHorizontalGradient(canvas, Rect(0, h / 2, w - ScaleForDpi(5), h / 2 + 1), myColorSeparator_, 0xFFFFFF);
    }
    const int bandHeight = ScaleForDpi(MyHeaderHeight());
    if (!myHeaderCaption_.isEmpty()) {
        const BandColors band = BandOf(myTheme_, Color());
        DrawVerticalGradient(canvas, Rect(0, 0, w, bandHeight), band.top, band.bottom);
        canvas.Pen.Style = TPenStyle::psSolid;
        switch (myTheme_) {
            case ptWizard:
            case ptWizard2:
            case ptWizardHeader:
            case ptWindows:
                canvas.Pen.Color = DarkerColor(Color(), 50);
                // The first row below the band. For ptWizardHeader this is the extra pixel
                // SetMyHeaderHeight adds to the panel; ptWizardHeader2 draws no line and gets no
                // extra pixel.
                Line(canvas, 0, bandHeight, w, bandHeight);
                break;
            case ptHeader:
                canvas.Pen.Color = DarkerColor(Color(), 30);
                Line(canvas, 0, bandHeight, w, bandHeight);
                break;
            case ptGroupBox:
                canvas.Pen.Color = DarkerColor(Color(), 30);
                DrawGroupBoxFrame(canvas, w, h);
                break;
            default:
                break;
        }
    }
    if (!myHeaderCaption_.isEmpty() && myHeaderCaption_ != QStringLiteral("-")) {
        // A clear brush lets the gradient show through behind the letters.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Font.Name = GetDefaultFontName();
        canvas.Font.Size = myHeaderFontSize_ > 0 ? myHeaderFontSize_ : GetDefaultFontSize();
        switch (myTheme_) {
            case ptGroupBox:
                canvas.Font.Color = isEnabled() ? 0x9B5C3E : clGrayText;
                break;
            case ptStatusbar:
                canvas.Font.Color = clWindowText;
                break;
            case ptWizard:
            case ptWizard2:
                canvas.Font.Color = 0xB35F2B;
                canvas.Font.Style |= fsBold;
                break;
            case ptHeader:
                canvas.Font.Color = 0x9B5C3E;
                canvas.Font.Style |= fsBold;
                break;
            default:
                canvas.Font.Color = 0x75452F;
                canvas.Font.Style |= fsBold;
                break;
        }
        const int textHeight = CaptionHeight(canvas, myHeaderCaption_);
        // Centred by hand in the band: 28 pixels with a text of 16 start at 6. The right edge is
        // the panel's, so a longer caption ends in an ellipsis there.
        TRect r = Rect(ScaleForDpi(myHeaderCaptionLeft_), (bandHeight - textHeight) / 2, w, bandHeight);
        DrawTextOnCanvas(canvas, myHeaderCaption_.toStdString(), r, DT_SINGLELINE | DT_WORD_ELLIPSIS);
    }
    if (myTheme_ != ptNone) {
        canvas.Pen.Color = SideLineColor(myTheme_);
        const bool status = myTheme_ == ptStatusbar;
        if (myThemeLineUpper_) Line(canvas, 0, 0, w, 0);
        // The status look stops its side lines S(1) short at both ends, leaving the corners open.
        if (myThemeLineLeft_) Line(canvas, 0, status ? ScaleForDpi(1) : 0, 0, status ? h - ScaleForDpi(1) : h);
        if (myThemeLineRight_) {
            Line(canvas, w - 1, status ? ScaleForDpi(1) : 0, w - 1, status ? h - ScaleForDpi(1) : h);
        }
        if (myThemeLineBottom_) Line(canvas, 0, h - 1, w, h - 1);
    }
}

// Runs clockwise from the caption's right end, with corners cut by S(2), in the pen colour the
// caller has set. The top edge lies at half the band height, level with the caption. At 96 dpi,
// with a band of 20, left 10 and a caption 60 wide, y is 10, the short piece goes from 2 to 8 and
// the frame resumes at 71.
void TQVPanel::DrawGroupBoxFrame(TCanvas& canvas, int w, int h) {
    const int y = ScaleForDpi(MyHeaderHeight()) / 2;
    const int s2 = ScaleForDpi(2);
    const int s1 = ScaleForDpi(1);
    const int left = ScaleForDpi(myHeaderCaptionLeft_);
    const int captionWidth = GetCaptionTextWidth(canvas, myHeaderCaption_.toStdString());
    Line(canvas, s2, y, left - s2, y);
    canvas.MoveTo(left + captionWidth + s1, y);
    canvas.LineTo(w - s2 - 1, y);
    canvas.LineTo(w - 1, y + s2);
    canvas.LineTo(w - 1, h - s2 - 1);
    canvas.LineTo(w - s2 - 1, h - 1);
    canvas.LineTo(s2, h - 1);
    canvas.LineTo(0, h - s2 - 1);
    canvas.LineTo(0, y + s2);
    canvas.LineTo(s2, y);
}

TQVGroupBox::TQVGroupBox(QWidget* parent) : TQVPanel(parent) { SetMyTheme(TQVPanelTheme::ptGroupBox); }

// Has no early return for an unchanged flag: Loaded passes the current value back in to have the
// look applied again.
void TQVGroupBox::Setaaa_ThemeHeader(bool on) {
    aaa_ThemeHeader_ = on;
    SetMyTheme(on ? TQVPanelTheme::ptHeader : TQVPanelTheme::ptGroupBox);
}

void TQVGroupBox::SetCaption(const QString& caption) {
    SetMyHeaderCaption(caption);
    // Must stay qualified; a plain SetCaption would call this override again without end.
    TPanel::SetCaption(QString());
}

void TQVGroupBox::Loaded() {
    TQVPanel::Loaded();
    // Comes after the base class, so the flag has the last word over a theme set on the group box
    // directly.
    Setaaa_ThemeHeader(aaa_ThemeHeader_);
}
