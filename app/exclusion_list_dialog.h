#pragma once
// The editor of the exclusion list: one URL a line. OK stores the edited
// lines in lower case without blanks around them and saves the list (blank
// lines dropped); Cancel, Esc and the close button discard the edits.

#include "app/modal_dialog.h"

class QAction;
class TActionList;
class TPlusMemo;
class TQVButton;
class TQVLabel;

class TdlgExclusionList : public TModalDialog {
    Q_OBJECT
public:
    explicit TdlgExclusionList(QWidget* owner);

    TQVLabel* QVLabel1;
    TPlusMemo* PlusMemo1;
    TQVButton* pbOK;
    TQVButton* pbCancel;
    TActionList* ActionList1;
    QAction* ActionESC;

    void FormCreate();
    void pbOKClick();
    void ActionESCExecute();

protected:
    void FormShow() override;
};
