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
        // Only the box comes from the style; the caption is the HTML
        // behind it, on one line.
        QPainter painter(b);
        DrawIndicator(painter);
        TCanvas canvas(&painter, b->rect());
        canvas.Font = FromQFont(b->font());
        TMyDrawHtmlInfo info;
        DrawSimpleHtml(info, canvas, Rect(boxWidth, 0, b->width(), b->height()), htmlText_, false, QPoint(0, 0), 1,
                       true);
        // The HTML width already counts from the box's right edge; the box
        // is added once more, as the forms were laid out with.
        needed = boxWidth + info.Width + extra;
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
