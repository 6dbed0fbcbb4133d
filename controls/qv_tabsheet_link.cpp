/*
 * Draws and runs a clickable caption that selects a tab sheet. A mouse press and SetActive(true)
 * both lead to Activate, which clears the active siblings, marks this link, switches the page and
 * then passes the caption to a panel's header. Hover and active state are two flags that the
 * handlers set and paintEvent reads, so each change asks for a repaint. paintEvent also sets the
 * tool tip, because the width the caption needs is known there.
 */
#include "controls/qv_tabsheet_link.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/align.h"
#include "controls/button_faces.h"
#include "controls/page_control.h"
#include "controls/qv_panel.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"

namespace {

constexpr int kDefaultHeight = 18;
constexpr TFaceColors kActiveFace{0x7DE2FF, 0xFFFFFF, 0x7ABAF3};
constexpr TColor kLinkText = 0x440000;
constexpr TColor kDisabledText = 0x808080;

// The colour the parent fills itself with.
TColor ParentFill(const QWidget* link) {
    const QWidget* parent = link->parentWidget();
    if (parent == nullptr) return clBtnFace;
    if (const auto* panel = qobject_cast<const TPanel*>(parent))
        return panel->Color() == clDefault ? clBtnFace : panel->Color();
    // A themed sheet paints a fixed light colour whatever its own colour is; SheetColor makes the
    // same choice as the sheet's own painting.
    if (const auto* sheet = qobject_cast<const TQVTabSheet*>(parent)) return sheet->SheetColor();
    return QColorToColor(parent->palette().color(parent->backgroundRole()));
}

}  // namespace

TqvTabsheetLink::TqvTabsheetLink(QWidget* parent) : TLabel(parent) {
    setTextFormat(Qt::PlainText);
    SetAutoSize(false);
    resize(width(), ScaleForDpi(kDefaultHeight));
    SetAlign(this, TAlign::alTop);
}

void TqvTabsheetLink::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TqvTabsheetLink::SetImages(TImageList* images) {
    // The handle belongs to the list set before; without this the old list would go on repainting
    // the link. Setting the same list again also ends with a single connection.
    disconnect(imagesChanged_);
    images_ = images;
    if (images_ != nullptr)
        imagesChanged_ = connect(images_, &TImageList::changed, this, qOverload<>(&QWidget::update));
    else
        imageIndex_ = -1;
    ApplyHeightRule();
    update();
}

void TqvTabsheetLink::SetImageIndex(int index) {
    if (imageIndex_ == index) return;
    imageIndex_ = index;
    update();
}

void TqvTabsheetLink::Loaded() {
    SetAutoSize(false);
    ApplyHeightRule();
}

// This raises the height but never lowers it: at 96 dpi a 24-high image turns 18 into 24 + 2 = 26,
// and taking the list away leaves 26.
void TqvTabsheetLink::ApplyHeightRule() {
    // In 96-dpi units: at least the image and a pixel above and below it,
    // and never under the default height.
    const int design = UnscaleForDpi(height());
    int wanted = design;
    if (images_ != nullptr && wanted < UnscaleForDpi(images_->Height()) + 2)
        wanted = UnscaleForDpi(images_->Height()) + 2;
    if (wanted <= 17) wanted = kDefaultHeight;
    if (wanted != design) resize(width(), ScaleForDpi(wanted));
}

bool TqvTabsheetLink::HasImage() const { return images_ != nullptr && imageIndex_ != -1; }

void TqvTabsheetLink::SetActive(bool on) {
    if (on)
        Activate();
    else
        Deactivate();
}

void TqvTabsheetLink::Activate() {
    // The group is made of direct children of one TQVPanel. Under another kind of parent the links
    // are independent and several can be active.
    if (qobject_cast<TQVPanel*>(parentWidget()) != nullptr) {
        const auto siblings = parentWidget()->findChildren<TqvTabsheetLink*>(Qt::FindDirectChildrenOnly);
        for (TqvTabsheetLink* other : siblings) {
            if (other != this && other->active_) other->Deactivate();
        }
    }
    // Set before the page changes, so that code run by the change already finds this link active.
    active_ = true;
    update();
    if (tabSheet_ != nullptr) {
        // The sheet has to sit directly in its page control; otherwise no page is switched.
        if (auto* pages = qobject_cast<TQVPageControl*>(tabSheet_->parentWidget());
            pages != nullptr && pages->ActivePage() != tabSheet_) {
            pages->SetActivePage(tabSheet_);
        }
    }
    if (updateQVPanel_ != nullptr) updateQVPanel_->SetMyHeaderCaption(Caption());
}

void TqvTabsheetLink::Deactivate() {
    active_ = false;
    update();
}

void TqvTabsheetLink::mousePressEvent(QMouseEvent* event) {
    TLabel::mousePressEvent(event);
    Activate();
}

void TqvTabsheetLink::enterEvent(QEnterEvent* event) {
    TLabel::enterEvent(event);
    hot_ = true;
    update();
}

void TqvTabsheetLink::leaveEvent(QEvent* event) {
    TLabel::leaveEvent(event);
    hot_ = false;
    update();
}

void TqvTabsheetLink::paintEvent(QPaintEvent* /*event*/) {
    const int w = width();
    const int h = height();
    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    if (!Transparent()) {
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.Brush.Color = QColorToColor(palette().color(QPalette::Window));
        canvas.FillRect(Rect(0, 0, w, h));
    }
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = FromQFont(font());
    if (active_) DrawGradientFace(canvas, Rect(0, 0, w, h), kActiveFace);
    canvas.Brush.Style = TBrushStyle::bsClear;
    // The underline is also taken away explicitly, because the widget's own font may carry one.
    canvas.Font.Style = hot_ && isEnabled() ? (canvas.Font.Style | fsUnderline) : (canvas.Font.Style & ~fsUnderline);
    canvas.Font.Color = isEnabled() ? kLinkText : kDisabledText;

    const std::string caption = text().toStdString();
    // The indent depends on the list, not on the image: with a list set but index -1 the caption
    // starts at 1 instead of 6.
    const int indent = ScaleForDpi(images_ != nullptr ? 1 : 6);
    const int textTop = (h - canvas.TextHeight(caption)) / 2;
    const unsigned flags = DT_SINGLELINE | DT_WORD_ELLIPSIS;
    int needed = 0;
    if (!HasImage()) {
        TRect r = Rect(indent, textTop, w, h);
        DrawTextOnCanvas(canvas, caption, r, flags);
        needed = indent + GetCaptionTextWidth(canvas, caption);
    } else {
        const int imageWidth = images_->Width();
        const int imageHeight = images_->Height();
        // At 96 dpi with a 16-wide image this is 1 + 4 + 16 = 21. A caption 60 wide then needs 81,
        // and a narrower link gets the hint.
        const int textLeft = indent + ScaleForDpi(4) + imageWidth;
        TRect r = Rect(textLeft, textTop, w, h);
        DrawTextOnCanvas(canvas, caption, r, flags);
        const int imageTop = (h - imageHeight) / 2 - 1;
        // An active link has its gradient face under the image and an opaque one its window
        // colour, so neither needs this fill.
        if (!isEnabled() && !active_ && Transparent()) {
            // The disabled look is an imprint on the pixels under the image;
            // the link's own layer starts empty, so it gets the parent's
            // colour there first.
            canvas.Brush.Color = ParentFill(this);
            canvas.Brush.Style = TBrushStyle::bsSolid;
            canvas.FillRect(Bounds(indent, imageTop, imageWidth, imageHeight));
            canvas.Brush.Style = TBrushStyle::bsClear;
        }
        images_->Draw(canvas, indent, imageTop, imageIndex_, isEnabled());
        needed = textLeft + GetCaptionTextWidth(canvas, caption);
    }

    // Qt shows a tool tip whenever it is set, so "no hint" is an empty one.
    const QString hint = w < needed ? text() : QString();
    // Compared first, so that a repaint does not send a tool tip change each time.
    if (toolTip() != hint) setToolTip(hint);
}
