/*
 * Keeps a form's actions as direct Qt children, so the parent link serves both as ownership and as
 * the list read back.
 */
#include "controls/action_list.h"

#include <QAction>
#include <QWidget>

TActionList::TActionList(QWidget* form) : QObject(form) {}

void TActionList::AddAction(QAction* action) {
    if (action == nullptr) return;
    action->setParent(this);
    if (auto* form = qobject_cast<QWidget*>(parent())) form->addAction(action);
}

QList<QAction*> TActionList::Actions() const { return findChildren<QAction*>(Qt::FindDirectChildrenOnly); }
