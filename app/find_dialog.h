#pragma once
// The find dialog: asks for the text the main window's Find and Find next
// look for. OK stores the text as typed in the engine's SearchText; Cancel,
// Esc and the close button leave it alone. The dialog starts with the last
// stored text.

#include "app/modal_dialog.h"

class QAction;
class QLineEdit;
class TActionList;
class TButton;

class TdlgFind : public TModalDialog {
    Q_OBJECT
public:
    explicit TdlgFind(QWidget* owner);

    QLineEdit* dfFindText;
    TButton* pbOK;
    TButton* pbCancel;
    TActionList* ActionList1;
    QAction* ActionClose;

    void FormCreate();
    void pbOKClick();
    void ActionCloseExecute();

protected:
    void FormShow() override;
};
