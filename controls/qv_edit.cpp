/*
 * Sizes and places the edit's chained controls from within its own paint, so they follow any
 * change of height or position without a separate layout call. The buttons are fitted first
 * because the layout that follows has to see their final widths.
 */
#include "controls/qv_edit.h"

#include <algorithm>

#include <QAbstractButton>

#include "controls/button.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_speed_button.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"

namespace {

bool IsSquareCaption(const QAbstractButton* button) {
    const QString caption = button->text().trimmed();
    return caption.isEmpty() || caption == QStringLiteral("...");
}

// Runs at every paint, so an unchanged size must not trigger another resize.
void Resize(QWidget* w, int width, int height) {
    if (w->width() != width || w->height() != height) w->resize(width, height);
}

// Fits a button of the chain to an edit `height` pixels high.
void FitButton(QWidget* control, int height) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button == nullptr) return;
    const auto* bitBtn = qobject_cast<const TQVBitBtn*>(button);
    const auto* speed = qobject_cast<const TQVSpeedButton*>(button);
    if (bitBtn != nullptr || speed != nullptr) {
        const TImageList* images = bitBtn != nullptr ? bitBtn->Images() : speed->Images();
        int h = height;
        // Images can make a button taller than the edit: at 96 dpi, an edit 21 high with images 24
        // high gives max(21, 29) = 29.
        if (images != nullptr) h = std::max(h, images->Height() + ScaleForDpi(5));
        Resize(button, IsSquareCaption(button) ? h : button->width(), h);
    } else if (qobject_cast<const TButton*>(button) != nullptr) {
        Resize(button, IsSquareCaption(button) ? height : button->width(), height);
    }
}

}  // namespace

TQVEdit::TQVEdit(QWidget* parent) : QLineEdit(parent) {}

void TQVEdit::NextControlSet(int index) {
    // A new first control is picked up by the next paint.
    if (index == 0) update();
}

void TQVEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    const TNextControls& next = NextControls();
    for (std::size_t i = 0; i < 3; ++i) {
        if (next[i] != nullptr) FitButton(next[i], height());
    }
    LayoutNextControls(IsOwnEnabled(this), false, geometry(), false, next, 3);
}
