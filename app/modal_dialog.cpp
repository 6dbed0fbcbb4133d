#include "app/modal_dialog.h"

#include <QAction>
#include <QLayout>

#include <utility>

#include "controls/action_list.h"

TModalDialog::TModalDialog(QWidget* owner) : QDialog(owner) {}

void TModalDialog::MakeCloseAction(TActionList*& list, QAction*& close, std::function<void()> onClose) {
    list = new TActionList(this);
    list->setObjectName(QStringLiteral("ActionList1"));
    close = new QAction(QStringLiteral("ActionClose"));
    close->setObjectName(QStringLiteral("ActionClose"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, std::move(onClose));
    list->AddAction(close);
}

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
