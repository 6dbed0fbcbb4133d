#include "controls/qv_status_bar.h"

#include "controls/align.h"
#include "foundation/dpi_scaling.h"

namespace {

// The line's height in 96-dpi units, scaled like every other design size so
// that the text keeps its room at any density.
constexpr int kStatusLineHeight = 23;
// Left edge of a status panel's text, in 96-dpi units.
constexpr int kPanelCaptionLeft = 4;

}  // namespace

TQVStatusBar::TQVStatusBar(QWidget* parent) : TQVPanel(parent) {
    SetMyTheme(TQVPanelTheme::ptStatusbar);
    resize(width(), ScaleForDpi(kStatusLineHeight));
}

void TQVStatusBar::Setaaa_IsStatusPanel(bool on) {
    if (aaa_IsStatusPanel_ == on) return;
    aaa_IsStatusPanel_ = on;
    ApplyLayout();
}

void TQVStatusBar::Setaaa_UPDATE(bool /*on*/) { ApplyLayout(); }

void TQVStatusBar::SetText(const QString& text) {
    text_ = text;
    SetMyHeaderCaption(text);
    TPanel::SetCaption(QString());
}

void TQVStatusBar::Loaded() {
    TQVPanel::Loaded();
    ApplyLayout();
}

void TQVStatusBar::ApplyLayout() {
    if (!aaa_IsStatusPanel_) {
        // The height first, so that docking places the line at its final
        // size.
        resize(width(), ScaleForDpi(kStatusLineHeight));
        SetAlign(this, TAlign::alBottom);
        SetMyTheme(TQVPanelTheme::ptStatusbar);
        SetMyThemeLineUpper(false);
        SetMyThemeLineLeft(false);
        SetMyThemeLineRight(false);
        SetMyThemeLineBottom(false);
        return;
    }
    if (qobject_cast<TQVStatusBar*>(parentWidget()) == nullptr) return;
    const TAlign align = GetAlign(this);
    if (align != TAlign::alLeft && align != TAlign::alRight && align != TAlign::alClient) {
        SetAlign(this, TAlign::alLeft);
    }
    SetMyHeaderCaptionLeft(kPanelCaptionLeft);
    SetMyTheme(TQVPanelTheme::ptStatusbar);
}
