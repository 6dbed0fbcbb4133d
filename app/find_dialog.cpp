/*
 * Asks for a search text in a single edit field and keeps it in Engine().SearchText, the state
 * shared with the rest of the program. The constructor ends by loading the stored text into the
 * field, showing selects it, and only OK writes it back.
 */
#include "app/find_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/action_list.h"
#include "controls/button.h"
#include "controls/form_preparation.h"
#include "engine/engine_state.h"
#include "foundation/dpi_scaling.h"

namespace {

int S(int v) { return ScaleForDpi(v); }

}  // namespace

TdlgFind::TdlgFind(QWidget* owner) : TModalDialog(owner) {
    setObjectName(QStringLiteral("dlgFind"));
    setWindowTitle(QStringLiteral("Find"));

    dfFindText = new QLineEdit(this);
    dfFindText->setObjectName(QStringLiteral("dfFindText"));
    dfFindText->setMinimumWidth(S(300));

    pbOK = new TButton(QStringLiteral("OK"), this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    connect(pbOK, &QPushButton::clicked, this, [this] { pbOKClick(); });

    pbCancel = new TButton(QStringLiteral("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    // Cancel does not become the default button when it gets the focus, so Enter still means OK.
    pbCancel->setAutoDefault(false);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);

    MakeCloseAction(ActionList1, ActionClose, [this] { ActionCloseExecute(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(S(12), S(12), S(12), S(12));
    layout->setSpacing(S(12));
    layout->addWidget(dfFindText);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

// The text is read once, at creation; showing the same dialog again does not fetch it anew.
void TdlgFind::FormCreate() {
    PrepareFormOnCreate(this);
    dfFindText->setText(QString::fromStdString(Engine().SearchText));
}

void TdlgFind::FormShow() {
    PrepareFormOnShow(this);
    // With the old text selected, typing replaces it at once.
    dfFindText->selectAll();
    dfFindText->setFocus();
}

void TdlgFind::pbOKClick() {
    // As typed: blanks around the text are part of what is searched.
    Engine().SearchText = dfFindText->text().toStdString();
    // Accepted only after the store, so a caller that sees the dialog accepted finds the new text;
    // an empty field is stored too.
    accept();
}

void TdlgFind::ActionCloseExecute() { reject(); }
