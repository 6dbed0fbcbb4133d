/*
 * Gives the tool bars of one form a flat look by taking over their painting and their metrics.
 * HookFormToolbars installs two handlers on each bar it accepts and sizes that bar; the paint
 * events of the bar and its buttons then come back through DoPaintToolbar and DoPaintButton, which
 * check the sender and pass it to PaintToolbar or PaintToolButton. Those draw into the sender's
 * Canvas, which exists only while a paint event runs, in the colours SetColors left in the public
 * fields. Painting a bar also refits its labels, so a paint can move controls.
 */
#include "controls/toolbar_skin.h"

#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

#include "controls/align.h"
#include "controls/label.h"
#include "controls/tool_bar.h"
#include "foundation/disabled_image.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"

namespace {

// The bar belongs to the form, not to a window of its own inside it.
bool OnForm(const QWidget* bar, const QWidget* form) {
    // findChildren searches the whole tree below the form, so it also returns bars inside dialogs
    // parented to the form. The walk up from the bar turns those down at the first window it
    // meets; reaching the form ends the loop before the form itself is tested.
    const QWidget* w = bar->parentWidget();
    while (w != nullptr && w != form) {
        if (w->isWindow()) return false;
        w = w->parentWidget();
    }
    return w == form;
}

}  // namespace

TMyToolbarSkinMgr::TMyToolbarSkinMgr(QWidget* form) : QObject(form), form_(form) { SetColors(); }

void TMyToolbarSkinMgr::SetColors() {
    // The paint methods read these fields at each paint, so new values show at the next repaint,
    // which this method does not request.
    EdgeColor = DarkerColor(clBtnFace, 40);
    DividerColor = BlendColors(clBtnFace, clBtnShadow, 30);
    HotFrameColor = clHighlight;
    HotFillColor = LighterColor(BlendColors(clHighlight, clWindow, 77), 15);
}

void TMyToolbarSkinMgr::HookFormToolbars() {
    if (form_ == nullptr) return;
    // The bars hold the handlers and may outlive the manager. The QPointer turns null when the
    // manager is destroyed, and a late paint then draws nothing instead of calling into a dead
    // object.
    const QPointer<TMyToolbarSkinMgr> self(this);
    for (TToolBar* bar : form_->findChildren<TToolBar*>()) {
        if (!OnForm(bar, form_)) continue;
        bar->SetOnPaint([self](TToolBar* sender) {
            if (self != nullptr) self->DoPaintToolbar(sender);
        });
        bar->SetOnPaintButton([self](TToolButton* sender, int state) {
            if (self != nullptr) self->DoPaintButton(sender, state);
        });
        bar->SetWrapable(false);
        // At 96 dpi, images 16 high give 16 + 8 = 24, raised to the minimum of 26; images 24 high
        // give 32.
        const int minimum = ScaleForDpi(26);
        int buttonHeight = bar->Images() != nullptr ? bar->Images()->Height() + ScaleForDpi(8) : minimum;
        if (buttonHeight < minimum) buttonHeight = minimum;
        bar->SetButtonHeight(buttonHeight);
        bar->SetButtonWidth(buttonHeight);
        // The lines below the buttons are one pixel at any density.
        bar->SetHeight(buttonHeight + bar->TopEdgeHeight() + ((bar->EdgeBorders() & ebBottom) != 0 ? 1 : 0) + 1);
        bar->SetIndent(ScaleForDpi(4));
        bar->update();
    }
}

void TMyToolbarSkinMgr::DoPaintToolbar(QObject* sender) {
    if (auto* bar = qobject_cast<TToolBar*>(sender)) PaintToolbar(bar);
}

void TMyToolbarSkinMgr::DoPaintButton(QObject* sender, int state) {
    auto* button = qobject_cast<TToolButton*>(sender);
    if (button == nullptr) return;
    // A button on no tool bar is left unpainted, since the metrics and images come from the bar.
    if (TToolBar* bar = button->ToolBar()) PaintToolButton(bar, button, state);
}

void TMyToolbarSkinMgr::PaintToolbar(TToolBar* bar) {
    TCanvas* canvas = bar->Canvas();
    if (canvas == nullptr) return;
    const int w = bar->width();
    const int h = bar->height();
    canvas->Brush.Color = clBtnFace;
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->FillRect(Rect(0, 0, w, h));
    // Edge lines are one pixel at any density.
    canvas->Pen = TPen{EdgeColor, 1, TPenStyle::psSolid};
    if ((bar->EdgeBorders() & ebTop) != 0) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(w - 1, 0);
    }
    if ((bar->EdgeBorders() & ebBottom) != 0) {
        canvas->MoveTo(0, h - 1);
        canvas->LineTo(w - 1, h - 1);
    }
    FitToolbarLabels(bar);
}

// Runs inside the bar's paint event, so each property is set only where it differs: once the
// labels fit, a paint changes none of them. A label whose text changed is refitted at the bar's
// next paint.
void TMyToolbarSkinMgr::FitToolbarLabels(TToolBar* bar) {
    bool widened = false;
    for (QObject* child : bar->children()) {
        auto* label = qobject_cast<TLabel*>(child);
        if (label == nullptr) continue;
        // An aligned label would be stretched back over the bar.
        if (GetAlign(label) != TAlign::alNone) SetAlign(label, TAlign::alNone);
        if (label->AutoSize()) label->SetAutoSize(false);
        if (label->height() != bar->ButtonHeight()) label->resize(label->width(), bar->ButtonHeight());
        if (label->Layout() != TTextLayout::tlCenter) label->SetLayout(TTextLayout::tlCenter);
        const int width = QFontMetrics(label->font(), label).horizontalAdvance(label->text()) + ScaleForDpi(8);
        if (label->width() != width) {
            label->resize(width, label->height());
            widened = true;
        }
    }
    // The controls right of a label that changed its width move with it, as
    // the bar places its controls after any size change.
    if (widened) bar->ArrangeControls();
}

void TMyToolbarSkinMgr::PaintToolButton(TToolBar* bar, TToolButton* button, int state) {
    TCanvas* canvasPtr = button->Canvas();
    if (canvasPtr == nullptr || button->width() == 0 || button->height() == 0) return;
    TCanvas& canvas = *canvasPtr;
    using enum TToolButtonStyle;
    const TToolButtonStyle style = button->Style();

    // The numbers follow TToolButton::StateNumber: 6 is 1 + 1 + 4, hot and down. Hot and checked
    // can thus both hold, and the order of the fill tests below decides between them.
    const bool hot = state == 2 || state == 6 || state == 10;
    const bool pressed = state == 3 || state == 7 || state == 11;
    const bool disabled = state == 4 || state == 8 || state == 12;
    const bool checked = state >= 5 && state <= 8;

    // B: the button part; M: its frame; A: the arrow part.
    TRect b = Rect(0, 0, button->width(), button->height());
    TRect m = b;
    TRect a;
    if (style == tbsDropDown) {
        // With a button 39 wide and DropDownWidth 13, b and m become 0 to 26 and a becomes 25 to
        // 39, each part with its own frame.
        a.Left = b.Right - bar->DropDownWidth();
        a.Right = b.Right;
        b.Right = a.Left;
        m = b;
        // The two frames share a column.
        a.Left -= 1;
    } else if (style == tbsButtonDrop) {
        // m stays the whole button here, so one frame surrounds both parts. b only places the
        // image and caption: with a width of 40 and ButtonDropWidth 10 it ends at 32.
        a.Left = b.Right - bar->ButtonDropWidth();
        a.Right = a.Left + bar->DropDownWidth();
        b.Right = a.Left + 2;
    }
    a.Top = b.Top;
    a.Bottom = b.Bottom;

    const bool separator = style == tbsSeparator || style == tbsDivider;
    // A size left at zero means there is nothing to show, as for separators; cw > 0 below stands
    // for a visible caption.
    QSize captionSize(0, 0);
    QSize imageSize(0, 0);
    TImageList* images = bar->Images();
    if (!separator) {
        if (bar->ShowsCaption(*button)) captionSize = MeasureButtonCaption(canvas, button->Caption());
        if (images != nullptr && button->ImageIndex() >= 0) imageSize = QSize(images->Width(), images->Height());
    }
    const int cw = captionSize.width();
    const int ch = captionSize.height();
    const int iw = imageSize.width();
    const int ih = imageSize.height();

    // Halvings round toward zero, as C++ divides.
    int imageX = 0;
    int imageY = 0;
    int captionX = 0;
    int captionY = 0;
    if (cw > 0 && iw > 0) {
        if (bar->List()) {
            // Image, gap of 2 and caption are centred as one block: in a part 80 wide, an image of
            // 16 and a caption of 40 give imageX 11 and captionX 29, with 11 left over on the
            // right.
            imageX = (b.Left + b.Right - iw - cw - 2) / 2;
            imageY = (b.Top + b.Bottom - ih) / 2;
            captionX = imageX + iw + 2;
            captionY = (b.Top + b.Bottom - ch) / 2;
        } else {
            imageX = (b.Left + b.Right - iw) / 2;
            imageY = (b.Top + b.Bottom - ih - ch - 2) / 2;
            captionX = (b.Left + b.Right - cw) / 2;
            captionY = imageY + ih + 2;
        }
    } else {
        // At most one of the two shows here, so each is centred alone; the position of an absent
        // one goes unused.
        captionX = (b.Left + b.Right - cw) / 2;
        captionY = (b.Top + b.Bottom - ch) / 2;
        imageX = (b.Left + b.Right - iw) / 2;
        imageY = (b.Top + b.Bottom - ih) / 2;
    }

    const bool enabled = button->isEnabled();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    if (style == tbsButton || style == tbsCheck || style == tbsDropDown || style == tbsButtonDrop) {
        if (enabled) {
            // An idle button gets a frame in the face colour, which keeps it invisible. Checked is
            // tested before hot, so a checked button under the mouse keeps the darker fill.
            canvas.Pen = TPen{hot || checked || pressed ? HotFrameColor : clBtnFace, 1, TPenStyle::psSolid};
            canvas.Brush.Color = disabled  ? clBtnFace
                                 : checked ? DarkerColor(HotFillColor, 20)
                                 : pressed ? DarkerColor(HotFillColor, 20)
                                 : hot     ? HotFillColor
                                           : clBtnFace;
            canvas.Rectangle(m);
            if (style == tbsDropDown) canvas.Rectangle(a);
        } else {
            canvas.Brush.Color = clBtnFace;
            canvas.FillRect(m);
            if (style == tbsDropDown) canvas.FillRect(a);
        }
    } else if (style == tbsSeparator) {
        // A separator 8 wide has its line at x = 8 / 2 - 1 = 3.
        canvas.Pen = TPen{DividerColor, 1, TPenStyle::psSolid};
        const int x = (m.Right - m.Left) / 2 - 1;
        canvas.MoveTo(x, m.Top + ScaleForDpi(2));
        canvas.LineTo(x, m.Bottom - ScaleForDpi(2));
    }

    // Arrow, image and caption come after the fills above, which would otherwise cover them.
    if (style == tbsDropDown || style == tbsButtonDrop) DrawDropDownArrow(canvas, a, enabled);

    if (images != nullptr && button->ImageIndex() != -1 && !separator) {
        if (enabled)
            images->Draw(canvas, imageX, imageY, button->ImageIndex());
        else
            DrawImageDisabled(canvas, Rect(imageX, imageY, imageX + iw, imageY + ih), 0, 0, *images,
                              button->ImageIndex());
    }

    if (cw > 0) {
        canvas.Font.Color = enabled ? clWindowText : clGrayText;
        // The clear brush lets the hot or checked fill show behind the text.
        canvas.Brush.Style = TBrushStyle::bsClear;
        TRect r = Rect(captionX, captionY, b.Right, b.Bottom);
        // Tool buttons never underline their accelerators.
        DrawTextOnCanvas(canvas, button->Caption(), r, DT_SINGLELINE | DT_EXPANDTABS | DT_HIDEPREFIX);
    }
}

void TMyToolbarSkinMgr::DrawDropDownArrow(TCanvas& canvas, const TRect& arrow, bool enabled) {
    canvas.Pen = TPen{enabled ? clWindowText : clBtnShadow, 1, TPenStyle::psSolid};
    const int n = ScaleForDpi(3);
    const int x0 = arrow.Right - ScaleForDpi(7);
    // Rows run from the tip upwards, each one pixel wider on both sides. At 96 dpi n is 3, so in
    // an arrow part 26 high the tip lies at y = 13 - 1 + 3 = 15 and the widest row at y = 12.
    for (int i = 0; i <= n; ++i) {
        const int y = (arrow.Bottom - arrow.Top) / 2 - n / 2 + (n - i);
        canvas.MoveTo(x0 - i, y);
        canvas.LineTo(x0 + 1 + i, y);
    }
}
