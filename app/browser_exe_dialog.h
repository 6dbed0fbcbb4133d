#pragma once
// The dialog that chooses one browser's program file: the program the
// bookmarks' URLs are opened with. It shows the stored program (searched for
// when the stored file is gone, and that find is stored at once), lets the
// user pick a file or search again, and OK stores the shown path, or "" when
// it names no existing file.

#include <functional>
#include <string>

#include "app/modal_dialog.h"

class QAction;
class QLineEdit;
class TActionList;
class TButton;
class TQVLabel;

class TdlgBrowserEXE : public TModalDialog {
    Q_OBJECT
public:
    explicit TdlgBrowserEXE(QWidget* owner);

    TQVLabel* LabelEXE;
    QLineEdit* dfEXE;
    TButton* pbEXE;
    TButton* pbAutoSearch;
    TButton* pbOK;
    TButton* pbCancel;
    TActionList* ActionList1;
    QAction* ActionClose;

    // One of "Google Chrome", "Microsoft Edge", "Firefox", "Brave",
    // "Vivaldi"; set before the dialog is shown.
    std::string BrowserName;

    // Picks the program file: owner, start folder, filter, file must exist;
    // "" when cancelled. The open-file dialog unless a test replaces it.
    std::function<std::string(QWidget*, const std::string&, const std::string&, bool)> ChooseFile;

    void FormCreate();
    void pbAutoSearchClick();
    void pbEXEClick();
    void pbOKClick();
    void pbCancelClick();
    void ActionCloseExecute();

protected:
    void FormShow() override;
};

// Shows the dialog for the browser modally, owned by owner.
void ShowBrowserExeDialog(QWidget* owner, const std::string& browserName);
