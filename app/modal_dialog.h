#pragma once
// The base of the program's small modal dialogs: built in code with the
// window that opens them as owner, centred on that owner each time they
// appear, and given their show handler just before that. Callers create one,
// run exec() and read its results before freeing it.

#include <QDialog>

#include <functional>

class QAction;
class TActionList;

class TModalDialog : public QDialog {
    Q_OBJECT
public:
    // owner: the window the dialog belongs to and is centred on; nullptr for
    // none.
    explicit TModalDialog(QWidget* owner);

    // Centres the dialog and runs FormShow before it becomes visible.
    void setVisible(bool visible) override;

protected:
    // The dialog's action list "ActionList1" holding "ActionClose" on Esc,
    // which runs onClose; both stored through the given members.
    void MakeCloseAction(TActionList*& list, QAction*& close, std::function<void()> onClose);

    // The show handler: runs each time the dialog is about to appear, after
    // it has been centred.
    virtual void FormShow() {}

private:
    void CenterOnOwner();
};
