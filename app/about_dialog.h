#pragma once
// The about box: the program's icon and name with its version, links to the
// help and the home page, and an OK button. Also the two commands that open
// those pages, for the main window's Help menu.

#include "app/modal_dialog.h"

class QAction;
class QLabel;
class TActionList;
class TButton;
class TLabel;
class TQVLinkLabel;

// Hand the help page shipped beside the program to the desktop
// (OpenDocument); when the desktop cannot open it, a box names its path.
// Until the product has a home page of its own, the home page is that help
// page too.
void OpenHelpPage();
void OpenHomePage();

class TdlgAbout : public TModalDialog {
    Q_OBJECT
public:
    explicit TdlgAbout(QWidget* owner);

    QLabel* ProgramIcon;
    TLabel* ProductName;
    TQVLinkLabel* HelpLink;
    TQVLinkLabel* HomepageLink;
    TButton* OKButton;
    TActionList* ActionList1;
    QAction* ActionClose;

    void FormCreate();
    void ActionCloseExecute();

protected:
    void FormShow() override;
};
