#pragma once
// The web-site dialog TdlgWebsite ("Check Website"): the root URL of a site
// to crawl and check, the link depth, whether links to other sites are
// checked, and URL parts not to follow. It remembers the last nine root URLs
// and its settings in [CheckWebsite] of "brokvine.ini" in the data folder;
// they are read when it is shown and written only by Start Check.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "engine/ui_interfaces.h"

class QAction;
class QMenu;
class QShowEvent;
class TActionList;
class TQVButton;
class TQVCheckBox;
class TQVEdit;
class TQVGroupBox;
class TQVLabel;
class TQVLinkLabel;
class TQVMemo;
class TQVSpeedButton;
class TQVSpinEdit;

class TdlgWebsite : public QDialog {
    Q_OBJECT
public:
    explicit TdlgWebsite(QWidget* owner = nullptr);
    ~TdlgWebsite() override;

    TQVLabel* LabelRootUrl;
    TQVEdit* dfURL;
    TQVSpeedButton* QVSpeedButton1;
    TQVLabel* LabelLinkDepth;
    TQVSpinEdit* dfLinkDepth;
    TQVLabel* LabelLinkDepthInfo;
    TQVLinkLabel* LinkLabelInfo;
    TQVGroupBox* QVGroupBox1;
    TQVCheckBox* cbExternalLinks;
    TQVCheckBox* cbDontFollow;
    TQVMemo* MemoDontFollow;
    TQVLinkLabel* LinkLabelCheckAll;
    TQVButton* pbOK;
    TQVButton* pbCancel;
    TActionList* ActionList1;
    QAction* ActionEsc;
    QMenu* PopupMenu1;
    QAction* mnuLocalFile;
    QAction* mnuClearHistory;
    // The place of the history entries until the menu first opens.
    QAction* mnuOpenHistory;

    // Root URLs used before, newest first, at most nine.
    std::vector<std::string> History;

    // Chooses the local file of "Local file..." (owner, filter) -> the full
    // name of an existing file, "" when cancelled. The open-file dialog by
    // default; tests answer it.
    std::function<std::string(QWidget*, const std::string&)> ChooseFile;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void pbOKClick();
    void pbCancelClick();
    void ActionEscExecute();
    void cbExternalLinksChange();
    void cbDontFollowChange();
    void LinkLabelCheckAllClick();
    void LinkLabelInfoClick();
    void PopupMenu1Popup();
    void mnuLocalFileClick();
    void mnuClearHistoryClick();
    void mnuOpenHistoryClick(QAction* item);
    void UpdateControls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string SettingsFileName() const;
};

// Shows the dialog modally for the owner and frees it; what the web-site
// source reads of it (not accepted unless Start Check closed it).
TWebsiteDialogAnswer ExecuteWebsiteDialog(QWidget* owner);
