#pragma once
// The system's own modal dialogs for messages, questions with free button
// captions, a question with a check box, a choice between options and a
// one-line text input. Each call builds one TMyTaskDialog: a header line, an
// icon, a text in caption HTML with live links, the options, check box or
// edit field, and a right-aligned row of buttons. Texts are UTF-8. Main
// thread only.

#include <string>
#include <vector>

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

class QAction;
class QLineEdit;
class QCheckBox;
class QRadioButton;
class TActionList;
class TButton;
class TImageList;
class TPanel;
class TQVCheckBox;
class TQVHtmLabel;
class TQVIconImage;
class TQVPanel;
class TQVRadioButton;

// What the dialog asks for.
enum TTaskDialogMode : int {
    kTaskDialogMessage = 0,
    kTaskDialogChoice = 1,
    kTaskDialogButtons = 2,
    kTaskDialogInput = 4,
    kTaskDialogCheckBox = 5
};

// The captions of the fixed buttons.
inline constexpr const char* kTaskDialogOk = "OK";
inline constexpr const char* kTaskDialogCancel = "Cancel";

class TMyTaskDialog : public QDialog {
    Q_OBJECT
public:
    // owner: the window the dialog belongs to; nullptr for none.
    explicit TMyTaskDialog(QWidget* owner = nullptr);
    ~TMyTaskDialog() override;

    // Shows the dialog modally until a button, or Esc where allowed, ends
    // it (or it is hidden or freed). An exception from an event handler
    // leaves through here; the dialog can then still be freed.
    void ShowModal();

    // The check box of the check-box dialog, made before showing; checked is
    // its start state.
    void AddCheckBox(const std::string& caption, bool checked);

    // The components, by their design names.
    TPanel* Panel1;
    TPanel* Panel3;
    TQVIconImage* QVIconImage1;
    TPanel* Panel4;
    TPanel* RzPanelHeader;
    TQVHtmLabel* QVHtmLabel1;
    TPanel* PanelRB;
    QLineEdit* dfInput;
    TQVPanel* Panel2;
    TButton* Button1;
    TQVPanel* PanelHelp;
    QRadioButton* rbDebug;
    QCheckBox* cbDebug;
    TImageList* ImageList16;
    TImageList* ImageList16_DPI24;
    TImageList* ImageList16_DPI32;
    TImageList* ImageList32;
    TImageList* ImageList32_DPI48;
    TImageList* ImageList32_DPI64;
    TActionList* ActionList1;
    QAction* ActionClose;
    QAction* ActionCursorUp;
    QAction* ActionCursorDown;
    // The check box of mode kTaskDialogCheckBox; nullptr otherwise.
    TQVCheckBox* CheckBox1 = nullptr;

    // The fields the calling function fills and reads.
    int Mode = kTaskDialogMessage;
    std::vector<std::string> Options;
    std::vector<std::string> ButtonCaptions;
    int DefaultOption = 0;  // 0-based; none checked when out of range
    bool CheckState = false;
    int ButtonResult = -1;  // Tag (1-based position) of the clicked button
    int ChoiceResult = 1;   // Tag (1-based position) of the selected option
    std::vector<TButton*> ButtonList;
    bool FirstActivationDone = false;
    bool EscAllowed = false;
    bool ClosedByEsc = false;
    TButton* FirstButton = nullptr;
    bool StayOnTop = false;

    // The handlers.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void Button1Click(QObject* sender);
    void ActionCloseExecute();
    void ActionCursorUpExecute();
    void ActionCursorDownExecute();
    void QVHtmLabel1LinkClick(const std::string& href);

    // Esc (QDialog's own) goes through ActionCloseExecute.
    void reject() override;
    // Runs FormShow before the dialog first becomes visible.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateOptions();
    void ShowInput();
    void CreateButtons();
    void OptionClick(QObject* sender);
    // Moves the check from the checked option to its neighbour step away.
    void WalkOptions(int step);
    // Places the aligned panels for the form's present size.
    void AlignPanels();
    // The left edge of the controls in PanelRB: under the text.
    int PanelRBControlLeft() const;

    bool shownOnce_ = false;
    QPointer<QEventLoop> loop_;  // the modal loop while it runs
};

// Message with "OK"; Esc closes it too.
void MyShowMessage(const std::string& title, const std::string& text);
void MyShowMessageEx(const std::string& title, const std::string& text, bool stayOnTop);

// One button per caption: the 1-based position of the clicked button, -1
// after Esc (allowed when a button is captioned "Cancel", or when there are
// no buttons). Owned by the main form.
int MyTaskDlgButtons(const std::string& title, const std::string& text, const std::vector<std::string>& buttons);
// The same, kept above all windows.
int MyTaskDlgAsk(const std::string& title, const std::string& text, const std::vector<std::string>& buttons);
int MyTaskDlgButtonsEx(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                       bool stayOnTop);

// Buttons and a check box; checked goes in as the start state and comes back
// as the state at close, however the dialog was closed. The one dialog that
// leaves the progress window's keep-on-top alone.
int MyTaskDlgCheckBox(const std::string& title, const std::string& text, const std::string& checkBoxCaption,
                      const std::vector<std::string>& buttons, bool& checked);
int MyTaskDlgCheckBoxEx(const std::string& title, const std::string& text, const std::string& checkBoxCaption,
                        const std::vector<std::string>& buttons, bool stayOnTop, bool& checked);

// Options with "OK" and "Cancel": on "OK" the 1-based number of the selected
// option (1 when none is selected), else -1. defaultIndex is 0-based; no
// option is checked when it is out of range.
int MyTaskDlgChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                    int defaultIndex);
int MyTaskDlgChoiceEx(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                      bool stayOnTop, int defaultIndex);

// A one-line input with "OK" and "Cancel": True on "OK" with value set to
// the entered text; False otherwise with value unchanged.
bool MyInputQuery(const std::string& title, const std::string& text, std::string& value);
bool MyInputQueryEx(const std::string& title, const std::string& text, std::string& value, bool stayOnTop);

// The text as the dialogs show it (caption HTML): highlights become red on
// light yellow, h1 becomes bold, paragraphs and CR LF become line breaks,
// and URLs become links.
std::string PrepareDialogText(const std::string& text);
