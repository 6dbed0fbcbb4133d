#include "controls/qv_edit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QVariant>

#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"

namespace {

bool IsSquareCaption(const QAbstractButton* button) {
    const QString caption = button->text().trimmed();
    return caption.isEmpty() || caption == QStringLiteral("...");
}

void Resize(QWidget* w, int width, int height) {
    if (w->width() != width || w->height() != height) w->resize(width, height);
}

// Fits a button of the chain to an edit `height` pixels high.
void FitButton(QWidget* control, int height) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button == nullptr) return;
    if (button->inherits("TQVBitBtn") || button->inherits("TQVSpeedButton")) {
        int h = height;
        if (const auto* images = qobject_cast<const TImageList*>(button->property("Images").value<QObject*>()))
            h = std::max(h, images->Height() + ScaleForDpi(5));
        Resize(button, IsSquareCaption(button) ? h : button->width(), h);
    } else if (button->inherits("TButton")) {
        Resize(button, IsSquareCaption(button) ? height : button->width(), height);
    }
}

}  // namespace

TQVEdit::TQVEdit(QWidget* parent) : QLineEdit(parent) {}

void TQVEdit::NextControlSet(int index) {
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
