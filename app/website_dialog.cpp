/*
 * Asks the user for a root URL, a link depth and the include and exclude options of a website
 * check, and hands the answers back as a plain structure. The constructor builds the controls and
 * wires their signals to the handler methods; each real showing then reloads the saved settings
 * through FormShow. Start Check runs pbOKClick, which normalises and validates the URL, updates
 * the history, writes the settings and closes the dialog as accepted, while Cancel and Esc close
 * it without writing. The history lives in memory between those two points, and the popup menu is
 * rebuilt from it at each opening. ExecuteWebsiteDialog wraps the whole run and reads the answers
 * from the controls before the dialog is destroyed.
 */
#include "app/website_dialog.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QMenu>
#include <QShowEvent>

#include "controls/action_list.h"
#include "controls/form_preparation.h"
#include "controls/open_file_dialog.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_check_box.h"
#include "controls/qv_edit.h"
#include "controls/qv_label.h"
#include "controls/qv_link_label.h"
#include "controls/qv_panel.h"
#include "controls/qv_plain_controls.h"
#include "controls/qv_speed_button.h"
#include "engine/engine_state.h"
#include "engine/sources/program_settings.h"
#include "foundation/dpi_scaling.h"
#include "foundation/file_routines.h"
#include "foundation/ini_file.h"
#include "foundation/message_boxes.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_parts.h"
#include "foundation/url_paths.h"
#include "platform/answer_hook.h"

namespace {

constexpr std::string_view kSection = "CheckWebsite";
constexpr int kMinLinkDepth = 1;
constexpr int kMaxLinkDepth = 99;
// Counts the URL just started as well, since pbOKClick cuts the list after inserting it.
constexpr std::size_t kMaxHistory = 9;
// The most pages one root URL can bring into the list.
constexpr std::string_view kPageLimitText = "100000";

// The length is passed on because a string_view need not end in a null character. Together with U
// this keeps all text outside the Qt controls in UTF-8.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string U(const QString& s) { return s.toStdString(); }

// Positions and sizes below are given in unscaled units and pass through here, so a new control
// must use it too or it will not match its neighbours on a scaled screen.
int S(int v) { return ScaleForDpi(v); }

}  // namespace

// Only builds and connects; the saved values arrive later in FormShow. The child controls have the
// dialog or the group box as Qt parent, which frees them.
TdlgWebsite::TdlgWebsite(QWidget* owner) : QDialog(owner) {
    setObjectName("dlgWebsite");
    setWindowTitle("Check Website");
    setFixedSize(S(480), S(318));

    LabelRootUrl = new TQVLabel("Root URL:", this);
    LabelRootUrl->setObjectName("LabelRootUrl");
    LabelRootUrl->move(S(16), S(14));

    dfURL = new TQVEdit(this);
    dfURL->setObjectName("dfURL");
    dfURL->setGeometry(S(16), S(32), S(416), S(23));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    mnuLocalFile = PopupMenu1->addAction("Local file...");
    mnuLocalFile->setObjectName("mnuLocalFile");
    PopupMenu1->addSeparator();
    mnuClearHistory = PopupMenu1->addAction("Clear history...");
    mnuClearHistory->setObjectName("mnuClearHistory");
    PopupMenu1->addSeparator();
    // A placeholder behind the last separator. The first opening of the menu removes it and puts
    // the history entries in its place.
    mnuOpenHistory = PopupMenu1->addAction("history");
    mnuOpenHistory->setObjectName("mnuOpenHistory");

    QVSpeedButton1 = new TQVSpeedButton(this);
    QVSpeedButton1->setObjectName("QVSpeedButton1");
    QVSpeedButton1->resize(S(23), S(23));
    QVSpeedButton1->SetPopupMenu(PopupMenu1);
    QVSpeedButton1->SetMyShowDropDown(true);
    QVSpeedButton1->SetMyPopupOnClick(true);
    dfURL->SetMyNextControl1(QVSpeedButton1);

    LabelLinkDepth = new TQVLabel("Link depth:", this);
    LabelLinkDepth->setObjectName("LabelLinkDepth");
    LabelLinkDepth->move(S(16), S(72));
    dfLinkDepth = new TQVSpinEdit(this);
    dfLinkDepth->setObjectName("dfLinkDepth");
    dfLinkDepth->resize(S(56), S(23));
    LabelLinkDepthInfo = new TQVLabel(this);
    LabelLinkDepthInfo->setObjectName("LabelLinkDepthInfo");
    LinkLabelInfo = new TQVLinkLabel(this);
    LinkLabelInfo->setObjectName("LinkLabelInfo");
    LinkLabelInfo->SetCaption("Info / Limits...");
    LabelLinkDepth->SetMyNextControl1(dfLinkDepth);
    LabelLinkDepth->SetMyNextControl2(LabelLinkDepthInfo);
    LabelLinkDepth->SetMyNextControl3(LinkLabelInfo);

    QVGroupBox1 = new TQVGroupBox(this);
    QVGroupBox1->setObjectName("QVGroupBox1");
    QVGroupBox1->setGeometry(S(16), S(106), S(448), S(158));
    QVGroupBox1->SetMyHeaderCaption("Include / Exclude");
    QVGroupBox1->SetMyHeaderCaptionLeft(10);
    QVGroupBox1->SetMyHeaderHeight(17);
    QVGroupBox1->Loaded();

    cbExternalLinks = new TQVCheckBox(QVGroupBox1);
    cbExternalLinks->setObjectName("cbExternalLinks");
    cbExternalLinks->SetCaption("Check external links");
    cbExternalLinks->move(S(12), S(26));
    LinkLabelCheckAll = new TQVLinkLabel(QVGroupBox1);
    LinkLabelCheckAll->setObjectName("LinkLabelCheckAll");
    LinkLabelCheckAll->SetCaption("Check All");
    LinkLabelCheckAll->move(S(370), S(28));
    cbDontFollow = new TQVCheckBox(QVGroupBox1);
    cbDontFollow->setObjectName("cbDontFollow");
    cbDontFollow->SetCaption("Do not check URLs containing:");
    cbDontFollow->move(S(12), S(50));
    MemoDontFollow = new TQVMemo(QVGroupBox1);
    MemoDontFollow->setObjectName("MemoDontFollow");
    MemoDontFollow->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoDontFollow->setGeometry(S(30), S(74), S(406), S(72));

    pbOK = new TQVButton("Start Check", this);
    pbOK->setObjectName("pbOK");
    pbOK->setGeometry(S(258), S(280), S(100), S(26));
    // Makes Enter start the check from controls that do not use the key themselves; in the memo it
    // still begins a new line.
    pbOK->setDefault(true);
    pbCancel = new TQVButton("Cancel", this);
    pbCancel->setObjectName("pbCancel");
    pbCancel->setGeometry(S(364), S(280), S(100), S(26));

    ActionList1 = new TActionList(this);
    ActionList1->setObjectName("ActionList1");
    ActionEsc = new QAction("ActionEsc", this);
    ActionEsc->setObjectName("ActionEsc");
    ActionEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    ActionList1->AddAction(ActionEsc);

    // The file chooser is a replaceable function member; mnuLocalFileClick does nothing when it is
    // empty.
    ChooseFile = [](QWidget* dialog, const std::string& filter) { return OpenFileDialog(dialog, "", filter, true); };

    connect(pbOK, &QPushButton::clicked, this, [this] { pbOKClick(); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { pbCancelClick(); });
    connect(ActionEsc, &QAction::triggered, this, [this] { ActionEscExecute(); });
    // toggled also fires when code changes the box, so the setChecked calls in FormShow and
    // LinkLabelCheckAllClick reach UpdateControls too, but only if the state really changes.
    connect(cbExternalLinks, &QCheckBox::toggled, this, [this] { cbExternalLinksChange(); });
    connect(cbDontFollow, &QCheckBox::toggled, this, [this] { cbDontFollowChange(); });
    connect(LinkLabelCheckAll, &TQVLinkLabel::clicked, this, [this] { LinkLabelCheckAllClick(); });
    connect(LinkLabelInfo, &TQVLinkLabel::clicked, this, [this] { LinkLabelInfoClick(); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    connect(mnuLocalFile, &QAction::triggered, this, [this] { mnuLocalFileClick(); });
    connect(mnuClearHistory, &QAction::triggered, this, [this] { mnuClearHistoryClick(); });
    // The lambda captures the dialog, so the member is read when the item is triggered and not
    // now. PopupMenu1Popup may have set it to null by then, which mnuOpenHistoryClick accepts.
    connect(mnuOpenHistory, &QAction::triggered, this, [this] { mnuOpenHistoryClick(mnuOpenHistory); });

    // Must stay behind the creation of the controls, because it writes to dfURL.
    FormCreate();
}

TdlgWebsite::~TdlgWebsite() { FormDestroy(); }

void TdlgWebsite::FormCreate() {
    PrepareFormOnCreate(this);
    History.clear();
    dfURL->setText("https://");
}

void TdlgWebsite::FormDestroy() { History.clear(); }

std::string TdlgWebsite::SettingsFileName() const {
    // Without a data folder nothing is read or written.
    const std::string& dir = Engine().DataDir;
    return dir.empty() ? std::string() : dir + "/brokvine.ini";
}

void TdlgWebsite::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading the settings again then would overwrite what the user has typed.
    if (!event->spontaneous()) FormShow();
}

// Replaces the contents of all input controls and the history with the saved values, so anything
// set on them before the dialog is shown is lost. The second argument of each read is the default:
// a depth of 2, external links on and the exclusion list off.
void TdlgWebsite::FormShow() {
    // The range has to be set before the value further down, or a spin box would fit that value to
    // its previous range.
    dfLinkDepth->setRange(kMinLinkDepth, kMaxLinkDepth);
    LabelLinkDepthInfo->setText(Q("(" + std::to_string(kMinLinkDepth) + "-" + std::to_string(kMaxLinkDepth) + ") "));

    const TMyIniFile ini(SettingsFileName());
    dfURL->setText(Q(TrimText(ini.ReadString(kSection, "url", "https://"))));
    // Emptied first because the loop appends; a second showing would otherwise list each entry
    // twice.
    History.clear();
    for (const std::string& line : SplitTextLines(TrimText(ini.ReadString(kSection, "history", ""))))
        if (!line.empty()) History.push_back(line);
    // The ini file can be edited by hand, so the depth is limited here: 0 becomes 1 and 500
    // becomes 99.
    dfLinkDepth->setValue(ClampInt(ini.ReadInteger(kSection, "LinkDepth", 2), kMinLinkDepth, kMaxLinkDepth));
    cbExternalLinks->setChecked(ini.ReadBool(kSection, "ExternalLinks", true));
    cbDontFollow->setChecked(ini.ReadBool(kSection, "DontFollow", false));
    MemoDontFollow->setPlainText(Q(TrimText(ini.ReadString(kSection, "DontFollowUrls", ""))));
    // Called directly because the boxes send no toggled signal when the loaded state equals the
    // one they already had.
    UpdateControls();
    PrepareFormOnShow(this);
}

// Derives the state of the dependent controls from the two check boxes alone, so it can be called
// at any time and any number of times.
void TdlgWebsite::UpdateControls() {
    MemoDontFollow->setEnabled(cbDontFollow->isChecked());
    // Nothing left to include when external links are on and nothing is
    // kept out.
    LinkLabelCheckAll->setVisible(!(cbExternalLinks->isChecked() && !cbDontFollow->isChecked()));
}

void TdlgWebsite::cbExternalLinksChange() { UpdateControls(); }

void TdlgWebsite::cbDontFollowChange() { UpdateControls(); }

// Clicking the link makes UpdateControls hide it. The exclusion text is kept and merely disabled,
// so ticking the box again brings it back into use.
void TdlgWebsite::LinkLabelCheckAllClick() {
    cbExternalLinks->setChecked(true);
    cbDontFollow->setChecked(false);
    UpdateControls();
}

void TdlgWebsite::LinkLabelInfoClick() {
    const std::string first = TranslateText(
        "A link depth of 1 means that QV-Brokvine only follows links from the root URL. With a link depth of 2, "
        "QV-Brokvine also follows links from linked pages, and so on... The higher the link depth, the more pages "
        "will be checked.");
    const std::string second = TranslateText(
        "The maximum number of pages that can be checked for a root URL is limited to %1. If a website has more "
        "than %1 pages, you can check them by using multiple root URLs.");
    // The number is put in after translation, so translated texts must keep the %1 marker. It
    // occurs twice in the sentence, and both places become 100000.
    ShowInfoMessage(first + std::string(CRLF) + std::string(CRLF) + StrReplaceAll(second, "%1", kPageLimitText, false));
}

// Runs just before the menu appears and rebuilds its tail, so changes to History need no menu
// update of their own.
void TdlgWebsite::PopupMenu1Popup() {
    // Everything after the last separator is the history of the last opening.
    QList<QAction*> items = PopupMenu1->actions();
    // Walks backwards and stops at the separator below "Clear history...", which protects the
    // fixed entries. A fixed item added after that separator would be removed here as well.
    while (!items.isEmpty() && !items.last()->isSeparator()) {
        QAction* item = items.takeLast();
        PopupMenu1->removeAction(item);
        // The member must not outlive the placeholder, since the lambda connected in the
        // constructor still reads it.
        if (item == mnuOpenHistory) mnuOpenHistory = nullptr;
        // removeAction only takes the item out of the menu. The dialog owns it, so without this
        // the old items would pile up until the dialog is destroyed.
        item->deleteLater();
    }
    for (const std::string& entry : History) {
        QAction* item = new QAction(Q(entry), this);
        // The item is captured by value, so each entry passes itself on and its own text ends up
        // in the URL field.
        connect(item, &QAction::triggered, this, [this, item] { mnuOpenHistoryClick(item); });
        PopupMenu1->addAction(item);
    }
    SkinFormMenusToolbars(this);
}

// Only fills in the field; the user still has to start the check. Null stands for a placeholder
// that is already gone.
void TdlgWebsite::mnuOpenHistoryClick(QAction* item) {
    if (item != nullptr) dfURL->setText(item->text());
}

void TdlgWebsite::mnuClearHistoryClick() {
    // Any answer but yes keeps the list. Only the list in memory is emptied: the ini file follows
    // when pbOKClick next writes it, so after Cancel the old entries are back at the next showing.
    if (AskYesNoCancel("Clear history?") == IDYES) History.clear();
}

void TdlgWebsite::mnuLocalFileClick() {
    if (!ChooseFile) return;
    const std::string file = ChooseFile(this, "Bookmarks (*.htm;*.html)|*.htm;*.html");
    // An empty result or a file that does not exist leaves the field as it was. The plain path is
    // entered here and becomes a file URL in pbOKClick.
    if (!file.empty() && MyFileExists(file)) dfURL->setText(Q(file));
}

// Each failed check returns with the dialog still open and before the history or the ini file has
// been touched, so a rejected input leaves no trace in the settings.
void TdlgWebsite::pbOKClick() {
    std::string url = TrimText(U(dfURL->text()));
    // The cleaned text goes back into the field because ExecuteWebsiteDialog takes its answer from
    // there, not from the local variable.
    dfURL->setText(Q(url));
    // A local path (a drive path where there are drives) becomes a file URL.
    if (IsDrivePath(url) || IsPosixPath(url)) {
        url = MakeFileUrl(url);
        dfURL->setText(Q(url));
    }
    // Runs after the path conversion, so a local path is judged by the file URL made from it.
    if (!IsHttpUrl(url) && !IsLocalFileUrl(url)) {
        ShowInfoMessage("Supported protocols: HTTPS, HTTP and local files.");
        return;
    }
    // Catches a field still holding only the prefix that the dialog offers by default, which names
    // no host.
    if (url == "https://" || url == "http://") {
        ShowInfoMessage("No valid URL entered");
        return;
    }
    dfLinkDepth->setValue(ClampInt(dfLinkDepth->value(), kMinLinkDepth, kMaxLinkDepth));

    const std::string lower = LowerCaseUtf8(url);
    // Removes earlier copies of the URL regardless of case, so starting a known URL again moves it
    // to the top, in the spelling just typed, instead of listing it twice.
    History.erase(std::remove_if(History.begin(), History.end(),
                                 [&lower](const std::string& entry) { return LowerCaseUtf8(entry) == lower; }),
                  History.end());
    History.insert(History.begin(), url);
    // With nine entries stored, a new URL makes ten and the oldest, at the end, is dropped. A
    // known URL was removed first, so the count stays at nine and nothing is lost.
    if (History.size() > kMaxHistory) History.resize(kMaxHistory);

    {
        // The block destroys the ini object before done() lets the caller continue.
        TMyIniFile ini(SettingsFileName());
        std::string history;
        for (const std::string& entry : History) {
            // The line break goes only between entries, so one entry is stored without any.
            // FormShow splits the text at the line breaks again.
            if (!history.empty()) history += CRLF;
            history += entry;
        }
        ini.WriteString(kSection, "url", url);
        ini.WriteString(kSection, "history", TrimText(history));
        ini.WriteInteger(kSection, "LinkDepth", dfLinkDepth->value());
        ini.WriteBool(kSection, "ExternalLinks", cbExternalLinks->isChecked());
        ini.WriteBool(kSection, "DontFollow", cbDontFollow->isChecked());
        // The text is saved even when the box is off, so the user's list survives until it is
        // wanted again.
        ini.WriteString(kSection, "DontFollowUrls", TrimText(U(MemoDontFollow->toPlainText())));
    }
    done(QDialog::Accepted);
}

void TdlgWebsite::pbCancelClick() { reject(); }

void TdlgWebsite::ActionEscExecute() { reject(); }

// Runs the dialog modally and copies the answers out while it still exists; closing it only hides
// it, and the unique_ptr frees it on return. The fields are filled in after a cancel as well, so
// callers must check Accepted before using them.
TWebsiteDialogAnswer ExecuteWebsiteDialog(QWidget* owner) {
    const std::unique_ptr<TdlgWebsite> dialog = std::make_unique<TdlgWebsite>(owner);
    TWebsiteDialogAnswer answer;
    answer.Accepted = dialog->exec() == QDialog::Accepted;
    answer.Url = U(dialog->dfURL->text());
    answer.LinkDepth = dialog->dfLinkDepth->value();
    answer.ExternalLinks = dialog->cbExternalLinks->isChecked();
    answer.DontFollow = dialog->cbDontFollow->isChecked();
    // Taken as typed, without the trimming done for the ini file, and filled in even when
    // DontFollow is false; the caller has to look at that flag first.
    answer.DontFollowText = U(dialog->MemoDontFollow->toPlainText());
    return answer;
}
