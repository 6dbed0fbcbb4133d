#pragma once
// The about box: the program's icon and name with its version, links to the
// online help and the home page, and an OK button. Also the two commands
// that open those pages, for the main window's Help menu.

#include "app/modal_dialog.h"

class QAction;
class QLabel;
class TActionList;
class TButton;
class TLabel;
class TQVLinkLabel;

// The product's online help page and home page.
inline constexpr const char* kHelpPageUrl = "https://brokvine.example/help/";
inline constexpr const char* kHomePageUrl = "https://brokvine.example/";

// Hand the page to the desktop (OpenDocument).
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
