/*
 * Paints a caption of simple HTML and reports clicks on its links. Measuring, painting and link
 * tests all go through DrawSimpleHtml with the same text from HtmlText(), the same margin and the
 * same kept layout, so a link is found where it was painted. Property setters store a value and
 * ask for a repaint; height, background and frame are worked out in paintEvent. The mouse handlers
 * ask LinkAt() anew for each event and switch Qt's pointer between cursor_ and the hand.
 */
#include "controls/qv_htm_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/simple_html.h"

namespace {

// The pale yellow of the information look.
constexpr TColor kInfoBackground = 0xE1FFFF;

// The page of a page control, found by its class name; its colour is the
// property "SheetColor".
bool IsTabSheet(const QWidget* w) { return w != nullptr && qstrcmp(w->metaObject()->className(), "TQVTabSheet") == 0; }

}  // namespace

TQVHtmLabel::TQVHtmLabel(QWidget* parent) : TLabel(parent), cursor_(Qt::ArrowCursor) {
    // The caption is ours to lay out: Qt must never read it as rich text.
    setTextFormat(Qt::PlainText);
    SetAutoSize(false);
    // Without tracking, Qt sends move events only while a button is held, and the hand would not
    // appear on plain hovering.
    setMouseTracking(true);
    QWidget::setCursor(cursor_);
    resize(width(), 17);
}

template <typename T>
void TQVHtmLabel::Store(T& field, T value) {
    if (field == value) return;
    field = value;
    update();
}

void TQVHtmLabel::SetCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    update();
}

void TQVHtmLabel::Setaaa_AutoSizeVertical(bool on) { Store(aaa_AutoSizeVertical_, on); }
void TQVHtmLabel::Setaaa_Border(bool on) { Store(aaa_Border_, on); }
void TQVHtmLabel::Setaaa_BorderColor(TColor color) { Store(aaa_BorderColor_, color); }
void TQVHtmLabel::Setaaa_Themed(bool on) { Store(aaa_Themed_, on); }
void TQVHtmLabel::Setaaa_WordWrap(bool on) { Store(aaa_WordWrap_, on); }
void TQVHtmLabel::Setaaa_ForceTahomaFont(bool on) { Store(aaa_ForceTahomaFont_, on); }
void TQVHtmLabel::Setaaa_InfoStyle(bool on) { Store(aaa_InfoStyle_, on); }
void TQVHtmLabel::Setaaa_Indent(int pixels) { Store(aaa_Indent_, pixels); }

// Clears the flag even when the colour stays the same, since that alone changes the background and
// can widen the automatic margin.
void TQVHtmLabel::SetColor(TColor color) {
    parentColor_ = false;
    color_ = color;
    update();
}

void TQVHtmLabel::SetParentColor(bool on) { Store(parentColor_, on); }

// cursor_ keeps the caller's choice apart from Qt's own pointer, which may be the hand over a
// link; the mouse handlers restore from it.
void TQVHtmLabel::SetCursor(const QCursor& cursor) {
    cursor_ = cursor;
    QWidget::setCursor(cursor_);
}

void TQVHtmLabel::Loaded() { SetAutoSize(false); }

std::string WrapCaptionInFont(const std::string& caption, const std::string& face, int size) {
    return "<font face=\"" + face + "\" size=\"" + std::to_string(size) + "\">" + caption + "</font>";
}

std::string TQVHtmLabel::HtmlText() const {
    const std::string caption = text().toStdString();
    if (aaa_ForceTahomaFont_) return WrapCaptionInFont(caption, "Tahoma", 8);
    const TFont own = FromQFont(font());
    return WrapCaptionInFont(caption, own.Name, own.Size);
}

// The explicit indent wins; otherwise a label set off from its parent by a frame, the information
// look or its own colour gets the wider margin. An indent of 10 stays 10 at any resolution, while
// 0 with a border gives ScaleForDpi(4). The themed look alone does not widen it.
int TQVHtmLabel::HtmlMargin() const {
    if (aaa_Indent_ > 0) return aaa_Indent_;
    if (aaa_Border_ || aaa_InfoStyle_ || !parentColor_) return ScaleForDpi(4);
    return ScaleForDpi(1);
}

// Lays the text out with drawing switched off and `pos` as the point to test. Font, rectangle,
// wrapping and margin must match those in paintEvent, or the links would shift against the painted
// text.
std::string TQVHtmLabel::LinkAt(QPoint pos) const {
    TCanvas canvas = TCanvas::Measuring(this);
    canvas.Font = FromQFont(font());
    TMyDrawHtmlInfo info;
    DrawSimpleHtml(info, canvas, FromQRect(rect()), HtmlText(), aaa_WordWrap_, pos, HtmlMargin(), false, htmlLayout_);
    return info.Link;
}

// The first match wins: the information look beats everything, and a tab sheet's colour beats even
// the label's own. An own colour left at clDefault becomes clBtnFace.
TColor TQVHtmLabel::BackgroundColor() const {
    if (aaa_InfoStyle_) return kInfoBackground;
    if (IsTabSheet(parentWidget())) return parentWidget()->property("SheetColor").toUInt();
    if (aaa_Themed_) return clBtnFace;
    if (parentColor_) return clNone;
    return color_ == clDefault ? clBtnFace : color_;
}

void TQVHtmLabel::paintEvent(QPaintEvent* /*event*/) {
    const std::string html = HtmlText();
    const int margin = HtmlMargin();
    // Measures before the painter is created, so the rect() read below already has the new height.
    // A label 17 high whose text needs 34 is resized to 34 here.
    if (aaa_AutoSizeVertical_) {
        TCanvas measuring = TCanvas::Measuring(this);
        measuring.Font = FromQFont(font());
        TMyDrawHtmlInfo info;
        DrawSimpleHtml(info, measuring, FromQRect(rect()), html, aaa_WordWrap_, QPoint(0, 0), margin, false,
                       htmlLayout_);
        if (info.Height != height()) resize(width(), info.Height);
    }

    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    canvas.Font = FromQFont(font());
    const TColor background = BackgroundColor();
    const TRect client = FromQRect(rect());
    // Without a colour of its own the parent shows through: the same look as
    // a fill with the parent's colour.
    canvas.Brush.Style = background == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
    if (background != clNone) canvas.Brush.Color = background;
    canvas.FillRect(client);
    if (aaa_Border_) {
        canvas.Pen.Color = aaa_Themed_ ? clBtnShadow : aaa_BorderColor_;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Rectangle(client);
    }
    TMyDrawHtmlInfo info;
    DrawSimpleHtml(info, canvas, client, html, aaa_WordWrap_, QPoint(0, 0), margin, true, htmlLayout_);
}

void TQVHtmLabel::mouseMoveEvent(QMouseEvent* event) {
    TLabel::mouseMoveEvent(event);
    QWidget::setCursor(LinkAt(event->position().toPoint()).empty() ? cursor_ : QCursor(Qt::PointingHandCursor));
}

// The release alone decides; neither the button nor the place of the press is looked at. The
// pointer is put back before the callback, so it does not stay a hand while the handler runs.
void TQVHtmLabel::mouseReleaseEvent(QMouseEvent* event) {
    TLabel::mouseReleaseEvent(event);
    const std::string link = LinkAt(event->position().toPoint());
    if (link.empty()) return;
    QWidget::setCursor(cursor_);
    if (OnLinkClick) OnLinkClick(this, link);
}

void TQVHtmLabel::leaveEvent(QEvent* event) {
    TLabel::leaveEvent(event);
    // No move event follows once the mouse is outside, so a hand left over from a link is taken
    // back here.
    if (cursor().shape() == Qt::PointingHandCursor) QWidget::setCursor(cursor_);
}
