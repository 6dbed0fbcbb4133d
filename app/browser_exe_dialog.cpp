/*
 * Lets the user choose the program file of one browser and stores its path in the engine's
 * settings. ShowBrowserExeDialog sets BrowserName between construction and exec, because FormShow
 * and the button handlers look up the browser by that name. The file dialog and the automatic
 * search only fill the read-only edit; pbOKClick copies its text into the setting. Cancel and the
 * close action reject the dialog and leave the edit's text unused.
 */
#include "app/browser_exe_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/browser_control.h"
#include "controls/action_list.h"
#include "controls/button.h"
#include "controls/form_preparation.h"
#include "controls/open_file_dialog.h"
#include "controls/qv_label.h"
#include "controls/task_dialog.h"
#include "engine/engine_state.h"
#include "foundation/dpi_scaling.h"
#include "foundation/file_queries.h"
#include "foundation/string_case.h"
#include "platform/processes.h"

namespace {

int S(int v) { return ScaleForDpi(v); }

// The file name the browser's program usually has; its packaged variants
// count as well.
bool IsTypicalName(const std::string& fileName, const std::string& typical) {
    return fileName == typical || fileName == typical + "-stable" || fileName == typical + "-esr";
}

}  // namespace

// ChooseFile starts out as OpenFileDialog, and pbEXEClick reaches the file dialog only through it.
TdlgBrowserEXE::TdlgBrowserEXE(QWidget* owner) : TModalDialog(owner), ChooseFile(&OpenFileDialog) {
    setObjectName(QStringLiteral("dlgBrowserEXE"));

    LabelEXE = new TQVLabel(QStringLiteral("EXE:"), this);
    LabelEXE->setObjectName(QStringLiteral("LabelEXE"));
    LabelEXE->SetLayout(TTextLayout::tlCenter);
    LabelEXE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    dfEXE = new QLineEdit(this);
    dfEXE->setObjectName(QStringLiteral("dfEXE"));
    dfEXE->setReadOnly(true);

    auto makeButton = [this](const char* caption, const char* name) {
        auto* button = new TButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromUtf8(name));
        // Push buttons in a dialog are auto-default, so the one with the focus would take Enter;
        // switching that off leaves Enter to OK.
        button->setAutoDefault(false);
        return button;
    };
    pbEXE = makeButton("...", "pbEXE");
    pbEXE->setFixedWidth(S(32));
    connect(pbEXE, &QPushButton::clicked, this, [this] { pbEXEClick(); });
    pbAutoSearch = makeButton("Auto Search", "pbAutoSearch");
    connect(pbAutoSearch, &QPushButton::clicked, this, [this] { pbAutoSearchClick(); });
    pbOK = makeButton("OK", "pbOK");
    pbOK->setDefault(true);
    connect(pbOK, &QPushButton::clicked, this, [this] { pbOKClick(); });
    pbCancel = makeButton("Cancel", "pbCancel");
    connect(pbCancel, &QPushButton::clicked, this, [this] { pbCancelClick(); });

    MakeCloseAction(ActionList1, ActionClose, [this] { ActionCloseExecute(); });

    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(S(6));
    pathRow->addWidget(LabelEXE);
    pathRow->addWidget(dfEXE, 1);
    pathRow->addWidget(pbEXE);
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(1);
    searchRow->addWidget(pbAutoSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(S(16), S(16), S(16), S(16));
    layout->setSpacing(S(12));
    layout->addLayout(pathRow);
    layout->addLayout(searchRow);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(S(545), S(185));

    FormCreate();
}

// Runs from the constructor, when BrowserName is not yet set; whatever depends on the browser
// belongs in FormShow.
void TdlgBrowserEXE::FormCreate() { PrepareFormOnCreate(this); }

void TdlgBrowserEXE::FormShow() {
    PrepareFormOnShow(this);
    setWindowTitle(QString::fromStdString("Select Browser EXE: " + BrowserName));
    const TBrowserProgram* browser = FindBrowserProgram(BrowserName);
    if (!browser) return;
    // A reference, so the assignment below changes the engine's setting at once and not just the
    // edit.
    std::string& program = Engine().*(browser->setting);
    // A program that is gone is replaced by what is found now, also when
    // the dialog is then cancelled.
    if (!MyFileExists(program)) program = browser->locate();
    dfEXE->setText(QString::fromStdString(program));
}

void TdlgBrowserEXE::pbAutoSearchClick() {
    const TBrowserProgram* browser = FindBrowserProgram(BrowserName);
    // The result replaces the path shown, but the setting waits for OK.
    if (browser) dfEXE->setText(QString::fromStdString(browser->locate()));
}

void TdlgBrowserEXE::pbEXEClick() {
    const TBrowserProgram* browser = FindBrowserProgram(BrowserName);
    if (!browser) return;
    const std::string chosen = ChooseFile(this, "/usr/bin", "All files|*", true);
    // With no choice, or one that is not an existing file, the edit keeps its path.
    if (chosen.empty() || !MyFileExists(chosen)) return;
    // This is a notice, not a refusal: the path is taken over afterwards all the same. The chosen
    // name is lower-cased because the table's program names are in lower case.
    if (!IsTypicalName(LowerCaseUtf8(ProgramFileName(chosen)), browser->programFile))
        MyShowMessage("Correct EXE?", std::string("The selected EXE does not have the typical name <b>") +
                                          browser->programFile + "</b>");
    dfEXE->setText(QString::fromStdString(chosen));
}

void TdlgBrowserEXE::pbOKClick() {
    const TBrowserProgram* browser = FindBrowserProgram(BrowserName);
    if (browser) {
        // The file may have gone since it was chosen. An empty setting is then stored, which
        // FindBrowserWindow skips and which makes OpenUrlWithBrowser search for the program again.
        if (!MyFileExists(dfEXE->text().toStdString())) dfEXE->clear();
        Engine().*(browser->setting) = dfEXE->text().toStdString();
    }
    accept();
}

void TdlgBrowserEXE::pbCancelClick() { reject(); }

void TdlgBrowserEXE::ActionCloseExecute() { reject(); }

// Returns when the dialog is closed and does not report how; a caller finds the outcome in the
// browser's setting.
void ShowBrowserExeDialog(QWidget* owner, const std::string& browserName) {
    TdlgBrowserEXE dialog(owner);
    dialog.BrowserName = browserName;
    dialog.exec();
}
