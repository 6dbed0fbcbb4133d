/*
 * Refits the label after a change of text, font or auto-size by resizing it to QLabel's size hint;
 * with auto-size off the label keeps the size it has.
 */
#include "controls/label.h"

#include <QEvent>

namespace {

Qt::Alignment VerticalAlignment(TTextLayout layout) {
    switch (layout) {
        case TTextLayout::tlCenter:
            return Qt::AlignVCenter;
        case TTextLayout::tlBottom:
            return Qt::AlignBottom;
        case TTextLayout::tlTop:
            break;
    }
    return Qt::AlignTop;
}

}  // namespace

TLabel::TLabel(QWidget* parent) : TLabel(QString(), parent) {}

TLabel::TLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    SetLayout(layout_);
    setText(text);
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToText();
}

void TLabel::SetLayout(TTextLayout layout) {
    layout_ = layout;
    // QLabel holds both directions in one value: the mask keeps the horizontal part while the
    // vertical one is replaced.
    setAlignment((alignment() & Qt::AlignHorizontal_Mask) | VerticalAlignment(layout));
}

void TLabel::SetTransparent(bool transparent) { setAutoFillBackground(!transparent); }

void TLabel::setText(const QString& text) {
    QLabel::setText(text);
    FitToText();
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitToText();
}

void TLabel::FitToText() {
    if (autoSize_) resize(sizeHint());
}
