/*
 * Builds a modal text editor and moves the engine's exclusion list into it and back. The
 * constructor creates and wires the controls; each showing then fills the memo from
 * Engine().ExclusionList. OK splits the text into lines, normalizes them, replaces the list and
 * saves it before the dialog is accepted. The other ways out only reject, so they never touch the
 * engine.
 */
#include "app/exclusion_list_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "controls/action_list.h"
#include "controls/form_preparation.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_label.h"
#include "engine/engine_state.h"
#include "engine/sources/exclusion_list.h"
#include "foundation/dpi_scaling.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "views/plus_memo.h"

namespace {

int S(int v) { return ScaleForDpi(v); }

}  // namespace

TdlgExclusionList::TdlgExclusionList(QWidget* owner) : TModalDialog(owner) {
    setObjectName(QStringLiteral("dlgExclusionList"));
    setWindowTitle(QStringLiteral("Exclusion List"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    QVLabel1 = new TQVLabel(
        QStringLiteral("The following URLs will never be checked during a check run.\nEnter one URL per line."), this);
    QVLabel1->setObjectName(QStringLiteral("QVLabel1"));

    PlusMemo1 = new TPlusMemo(this);
    PlusMemo1->setObjectName(QStringLiteral("PlusMemo1"));
    PlusMemo1->Loaded();
    PlusMemo1->setMinimumSize(S(300), S(150));

    pbOK = new TQVButton(QStringLiteral("OK"), this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    // With autoDefault off here and on Cancel, neither button becomes the dialog's default, so
    // Enter cannot close the dialog in the middle of an entry.
    pbOK->setAutoDefault(false);
    connect(pbOK, &QPushButton::clicked, this, [this] { pbOKClick(); });

    pbCancel = new TQVButton(QStringLiteral("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->setAutoDefault(false);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);

    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ActionESC = new QAction(QStringLiteral("ActionESC"));
    ActionESC->setObjectName(QStringLiteral("ActionESC"));
    ActionESC->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionESC, &QAction::triggered, this, [this] { ActionESCExecute(); });
    ActionList1->AddAction(ActionESC);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(S(12), S(12), S(12), S(12));
    layout->setSpacing(S(8));
    layout->addWidget(QVLabel1);
    layout->addWidget(PlusMemo1, 1);
    layout->addLayout(buttons);
    resize(S(560), S(400));

    FormCreate();
}

void TdlgExclusionList::FormCreate() { PrepareFormOnCreate(this); }

// Refilling on each showing drops whatever text an earlier, rejected session left in the memo.
// Each entry gets its own line break, so the entries a and b become "a\nb\n" and an empty list
// gives an empty memo.
void TdlgExclusionList::FormShow() {
    PrepareFormOnShow(this);
    std::string text;
    for (const std::string& line : Engine().ExclusionList.Lines()) text += line + '\n';
    PlusMemo1->SetText(text);
    PlusMemo1->setFocus();
}

void TdlgExclusionList::pbOKClick() {
    // Each line on its own: the list is compared line by line, so blanks
    // around an inner line would keep that URL from ever matching.
    std::vector<std::string> lines;
    for (const std::string& line : SplitTextLines(PlusMemo1->GetText())) lines.push_back(LowerCaseUtf8(TrimText(line)));
    // This has to come before SaveExclusionList, which takes no argument and so is not handed the
    // new lines.
    Engine().ExclusionList.SetLines(std::move(lines));
    SaveExclusionList();
    accept();
}

void TdlgExclusionList::ActionESCExecute() { reject(); }
