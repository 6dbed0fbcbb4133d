#pragma once
// The form-wide shortcuts of a form: a list of actions owned by the form.

#include <QList>
#include <QObject>

class QAction;
class QWidget;

class TActionList : public QObject {
    Q_OBJECT
public:
    // The list belongs to form; its actions act on that form.
    explicit TActionList(QWidget* form);

    // Makes action one of the list's actions (the list becomes its parent)
    // and adds it to the form, so its shortcut works wherever the focus is
    // inside the form.
    void AddAction(QAction* action);
    // The list's actions in the order they joined it.
    QList<QAction*> Actions() const;
};
