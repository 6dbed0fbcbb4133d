#include "controls/qv_check_box.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "controls/qv_htm_label.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/simple_html.h"
#include "foundation/text_drawing.h"

namespace {

// The inner margin of the HTML caption's drawing.
constexpr int kHtmlMargin = 1;

void InvalidateOnEnabledChange(QWidget* control, const QEvent* event) {
    // The chain follows the owner's Enabled at the next paint.
    if (event->type() == QEvent::EnabledChange) control->update();
}

}  // namespace

void TQVCheckControl::SetMyAutoSize(bool on) {
    myAutoSize_ = on;
    owner_->update();
}

void TQVCheckControl::SetMyNextAutoEnable(bool on) {
    myNextAutoEnable_ = on;
    owner_->update();
}

void TQVCheckControl::SetMyIsHtml(bool on) {
    myIsHtml_ = on;
    owner_->update();
}

void TQVCheckControl::PaintCheckControl(QPaintEvent* event, bool checked, int extraWidthUnits) {
    QAbstractButton* b = owner_;
    if (myIsHtml_ && !b->text().isEmpty()) {
        const TFont own = FromQFont(b->font());
        htmlText_ = WrapCaptionInFont(b->text().toStdString(), own.Name, own.Size);
        b->setText(QString());
    }
    if (!myIsHtml_) {
        // Before the base paint, so the first paint already shows the cut
        // caption.
        const std::string caption = b->text().toStdString();
        const std::string cut = SplitCaptionAtMarkers(caption, NextControls());
        if (cut != caption) b->setText(QString::fromStdString(cut));
    }
    const int boxWidth = b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) + ScaleForDpi(1);
    const int extra = ScaleForDpi(2) + ScaleForDpi(extraWidthUnits);
    int needed = 0;
    if (myIsHtml_) {
        // Only the box comes from the style; the caption is the HTML on one
        // line, placed as Qt's paint places a plain caption: at the style's
        // gap behind the box and centred on the control's height, as the box
        // is.
        QPainter painter(b);
        DrawIndicator(painter);
        TCanvas canvas(&painter, b->rect());
        const TFont font = FromQFont(b->font());
        canvas.Font = font;
        TMyDrawHtmlInfo measured;
        DrawSimpleHtml(measured, canvas, Rect(boxWidth, 0, b->width(), b->height()), htmlText_, false, QPoint(0, 0),
                       kHtmlMargin, false, htmlLayout_);
        const QRect caption = CaptionRect();
        const int top = caption.top() + (caption.height() - measured.TextHeight) / 2 - kHtmlMargin;
        // Measuring leaves the canvas in the font of unclosed tags.
        canvas.Font = font;
        TMyDrawHtmlInfo drawn;
        DrawSimpleHtml(drawn, canvas, Rect(caption.left() - kHtmlMargin, top, b->width(), b->height()), htmlText_,
                       false, QPoint(0, 0), kHtmlMargin, true, htmlLayout_);
        // The forms were laid out with the HTML width counted from the box's
        // right edge and the box added once more; the caption never ends
        // outside that.
        needed = std::max(boxWidth + measured.Width, drawn.Width) + extra;
    } else {
        PaintBase(event);
        TCanvas measuring = TCanvas::Measuring(b);
        measuring.Font = FromQFont(b->font());
        // Qt's paint puts the caption behind the box and the style's label
        // spacing; both controls measure alike, so only their extra widths
        // set them apart.
        const int captionLeft = b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                                b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        needed = GetCaptionTextWidth(measuring, b->text().toStdString()) + std::max(boxWidth, captionLeft) + extra;
    }
    if (myAutoSize_ && b->width() != needed) b->resize(needed, b->height());
    LayoutNextControls(IsOwnEnabled(b), checked, b->geometry(), myNextAutoEnable_, NextControls());
}

TQVCheckBox::TQVCheckBox(QWidget* parent) : QCheckBox(parent), TQVCheckControl(this) {}

void TQVCheckBox::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TQVCheckBox::paintEvent(QPaintEvent* event) { PaintCheckControl(event, Checked(), 0); }

void TQVCheckBox::changeEvent(QEvent* event) {
    InvalidateOnEnabledChange(this, event);
    QCheckBox::changeEvent(event);
}

void TQVCheckBox::PaintBase(QPaintEvent* event) { QCheckBox::paintEvent(event); }

void TQVCheckBox::DrawIndicator(QPainter& painter) {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

QRect TQVCheckBox::CaptionRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
}

TQVRadioButton::TQVRadioButton(QWidget* parent) : QRadioButton(parent), TQVCheckControl(this) {}

void TQVRadioButton::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TQVRadioButton::SetMyAutoSizeBorderRight(int units) {
    myAutoSizeBorderRight_ = units;
    update();
}

void TQVRadioButton::paintEvent(QPaintEvent* event) { PaintCheckControl(event, Checked(), myAutoSizeBorderRight_); }

void TQVRadioButton::changeEvent(QEvent* event) {
    InvalidateOnEnabledChange(this, event);
    QRadioButton::changeEvent(event);
}

void TQVRadioButton::PaintBase(QPaintEvent* event) { QRadioButton::paintEvent(event); }

void TQVRadioButton::DrawIndicator(QPainter& painter) {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter, this);
}

QRect TQVRadioButton::CaptionRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
}
