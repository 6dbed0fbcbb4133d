#include "app/modal_dialog.h"

#include <QLayout>

TModalDialog::TModalDialog(QWidget* owner) : QDialog(owner) {}

void TModalDialog::setVisible(bool visible) {
    if (visible && isHidden()) {
        CenterOnOwner();
        FormShow();
    }
    QDialog::setVisible(visible);
}

void TModalDialog::CenterOnOwner() {
    ensurePolished();
    if (layout() != nullptr) layout()->activate();
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // A hidden owner has no place to centre on; Qt then centres on the screen.
    if (owner == nullptr || !owner->isVisible()) return;
    const QRect bounds = owner->frameGeometry();
    // The dialog has no frame yet; it will get one like its owner's.
    const QSize frame = size() + (bounds.size() - owner->size());
    move(bounds.left() + (bounds.width() - frame.width()) / 2, bounds.top() + (bounds.height() - frame.height()) / 2);
}
