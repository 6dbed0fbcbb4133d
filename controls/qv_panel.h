#pragma once
// The themed panel of the forms in fifteen looks: a background colour, an
// optional header band with a gradient and a bold caption, a line under the
// band or a group-box frame, and optional separator and border lines. The
// look is worked out again on every paint; the panel never shows the plain
// panel's caption or bevels. And the group box built on it.

#include <QString>

#include "controls/panel.h"

enum class TQVPanelTheme {
    ptNone,
    ptWizard,
    ptWizard2,
    ptWizardHeader,
    ptWizardHeader2,
    ptHeader,
    ptGroupBox,
    ptBlue,
    ptBlue2010,
    ptSilver,
    ptWindows,
    ptWhite,
    ptXPTabsheet,
    ptInfo,
    ptStatusbar
};

class TQVPanel : public TPanel {
    Q_OBJECT
public:
    explicit TQVPanel(QWidget* parent = nullptr);

    // Left edge of the header caption, in 96-dpi units (8).
    int MyHeaderCaptionLeft() const { return myHeaderCaptionLeft_; }
    void SetMyHeaderCaptionLeft(int left);
    // Caption size in points; 0 or less: the default size.
    int MyHeaderFontSize() const { return myHeaderFontSize_; }
    void SetMyHeaderFontSize(int size);
    bool MyLineUpper() const { return myLineUpper_; }
    void SetMyLineUpper(bool on);
    // A one-pixel gradient line across the middle, from MyColorSeparator.
    bool MyLineSeparator() const { return myLineSeparator_; }
    void SetMyLineSeparator(bool on);
    TColor MyColorSeparator() const { return myColorSeparator_; }
    void SetMyColorSeparator(TColor color);
    TQVPanelTheme MyTheme() const { return myTheme_; }
    void SetMyTheme(TQVPanelTheme theme);
    // Border lines in the theme's line colour (none for ptNone).
    bool MyThemeLineUpper() const { return myThemeLineUpper_; }
    void SetMyThemeLineUpper(bool on);
    bool MyThemeLineLeft() const { return myThemeLineLeft_; }
    void SetMyThemeLineLeft(bool on);
    bool MyThemeLineRight() const { return myThemeLineRight_; }
    void SetMyThemeLineRight(bool on);
    bool MyThemeLineBottom() const { return myThemeLineBottom_; }
    void SetMyThemeLineBottom(bool on);
    // Empty: no header band; "-": a band without text.
    QString MyHeaderCaption() const { return myHeaderCaption_; }
    void SetMyHeaderCaption(const QString& caption);
    // The band's height in 96-dpi units: 16..200, anything else becomes 28;
    // scaled once, where the band is drawn. The wizard headers make the panel
    // as high (ptWizardHeader one pixel more, for the line under the band);
    // the other looks cut a band higher than the panel to the panel.
    int MyHeaderHeight() const;
    void SetMyHeaderHeight(int height);

protected:
    void PrepareLook() override;
    void Paint(TCanvas& canvas) override;

private:
    void SwitchLineOn(bool& field, bool on);
    TColor BackgroundColor() const;
    void DrawGroupBoxFrame(TCanvas& canvas, int w, int h);

    int myHeaderCaptionLeft_ = 8;
    int myHeaderFontSize_ = 0;
    bool myLineUpper_ = false;
    bool myLineSeparator_ = false;
    TColor myColorSeparator_ = 0xAA6644;
    TQVPanelTheme myTheme_ = TQVPanelTheme::ptNone;
    bool myThemeLineUpper_ = false;
    bool myThemeLineLeft_ = false;
    bool myThemeLineRight_ = false;
    bool myThemeLineBottom_ = false;
    QString myHeaderCaption_;
    mutable int myHeaderHeight_ = 28;
};

// A framed group of controls with its caption in a gap of the frame, or,
// with aaa_ThemeHeader, under a flat header band. Caption is the header
// caption.
class TQVGroupBox : public TQVPanel {
    Q_OBJECT
public:
    explicit TQVGroupBox(QWidget* parent = nullptr);

    bool aaa_ThemeHeader() const { return aaa_ThemeHeader_; }
    void Setaaa_ThemeHeader(bool on);
    QString Caption() const override { return MyHeaderCaption(); }
    void SetCaption(const QString& caption) override;
    void Loaded() override;

private:
    bool aaa_ThemeHeader_ = false;
};

// One horizontal line per pixel row of rect in the colour mix (MixColors)
// of `top` and `bottom` at the row's share of the height; nothing for an
// empty rectangle.
void DrawVerticalGradient(TCanvas& canvas, const TRect& rect, TColor top, TColor bottom);
// One vertical line per pixel column, from `left` to nearly `right`.
void DrawHorizontalGradient(TCanvas& canvas, const TRect& rect, TColor left, TColor right);
