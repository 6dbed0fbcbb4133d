/*
 * Builds a text dialog wholly in code: a tool bar on top, a button panel at the bottom and the
 * text box in the space between. The constructor creates the controls, has AlignControls lay them
 * out and ends with FormCreate, which also resets SingleLine, so a caller that wants one line sets
 * it after construction. Keys for the text box pass through eventFilter first, which asks
 * Memo1KeyPress whether to swallow them. setVisible puts FormShow in front of each appearance.
 */
#include "views/alternative_editor.h"

#include <QAction>
#include <QKeyEvent>

#include "controls/action_list.h"
#include "controls/align.h"
#include "controls/form_preparation.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_panel.h"
#include "controls/qv_plain_controls.h"
#include "controls/qv_tool_bar.h"
#include "foundation/dpi_scaling.h"

namespace {

int S(int v) { return ScaleForDpi(v); }

TToolButton* AddToolButton(TQVToolBar* bar, const char* name, const char* caption, TToolButtonStyle style) {
    auto* button = new TToolButton(bar);
    button->setObjectName(QString::fromUtf8(name));
    button->SetStyle(style);
    button->SetCaption(caption);
    return button;
}

TQVPanel* AddPanel(QWidget* parent, const char* name, TAlign align) {
    auto* panel = new TQVPanel(parent);
    panel->setObjectName(QString::fromUtf8(name));
    panel->SetColor(clBtnFace);
    SetAlign(panel, align);
    return panel;
}

}  // namespace

Tdlg_AlternativePM::Tdlg_AlternativePM(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("dlg_AlternativePM"));
    setWindowTitle(QStringLiteral("Alternative Editor (optimized for Unicode characters)"));
    // This call replaces the whole set of flags, the window type included, so Qt::Dialog has to be
    // named again to keep the dialog a window of its own.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(S(586), S(460));

    QVToolBar1 = new TQVToolBar(this);
    QVToolBar1->setObjectName(QStringLiteral("QVToolBar1"));
    QVToolBar1->SetShowCaptions(true);
    pbIncTextSize = AddToolButton(QVToolBar1, "pbIncTextSize", "Text Size +", TToolButtonStyle::tbsButton);
    ToolButton1 = AddToolButton(QVToolBar1, "ToolButton1", "", TToolButtonStyle::tbsSeparator);
    pbDecTextSize = AddToolButton(QVToolBar1, "pbDecTextSize", "Text Size -", TToolButtonStyle::tbsButton);
    connect(pbIncTextSize, &QAbstractButton::clicked, this, [this] { pbIncTextSizeClick(); });
    connect(pbDecTextSize, &QAbstractButton::clicked, this, [this] { pbDecTextSizeClick(); });
    QVToolBar1->Loaded();
    SetAlign(QVToolBar1, TAlign::alTop);

    QVPanelBottom = AddPanel(this, "QVPanelBottom", TAlign::alBottom);
    QVPanelBottom->resize(width(), S(50));
    QVPanel2 = AddPanel(QVPanelBottom, "QVPanel2", TAlign::alRight);
    // The width holds both buttons with equal gaps: 8 + 80 + 8 + 80 + 8 = 184, so OK starts at 8
    // and Cancel at 96.
    QVPanel2->resize(S(184), QVPanelBottom->height());

    pbOK = new TQVButton(QStringLiteral("OK"), QVPanel2);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setGeometry(S(8), S(12), S(80), S(26));
    // Keeps QDialog from making this the default button, which Return would then press from
    // elsewhere in the dialog.
    pbOK->setAutoDefault(false);
    connect(pbOK, &QPushButton::clicked, this, &QDialog::accept);
    pbCancel = new TQVButton(QStringLiteral("Cancel"), QVPanel2);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->setGeometry(S(96), S(12), S(80), S(26));
    pbCancel->setAutoDefault(false);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);

    QVPanel1 = AddPanel(this, "QVPanel1", TAlign::alClient);
    Memo1 = new TQVMemo(QVPanel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab walks to the buttons, as in the other text boxes of the forms.
    Memo1->setTabChangesFocus(true);
    // The filter sees each event before the text box does, which is what lets a key be dropped.
    Memo1->installEventFilter(this);
    SetAlign(Memo1, TAlign::alClient);

    setTabOrder(Memo1, pbOK);
    setTabOrder(pbOK, pbCancel);

    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ActionEsc = new QAction(QStringLiteral("ActionEsc"));
    ActionEsc->setObjectName(QStringLiteral("ActionEsc"));
    ActionEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionEsc, &QAction::triggered, this, [this] { ActionEscExecute(); });
    ActionList1->AddAction(ActionEsc);

    AlignControls(this);
    // Comes last, so that the form is prepared with its controls in place.
    FormCreate();
}

void Tdlg_AlternativePM::FormCreate() {
    PrepareFormOnCreate(this);
    SingleLine = false;
}

void Tdlg_AlternativePM::FormShow() { PrepareFormOnShow(this, false); }

// isHidden() is tested before the base call changes it: a second setVisible(true) on an open
// dialog does not prepare the form again. exec() and show() both arrive here.
void Tdlg_AlternativePM::setVisible(bool visible) {
    if (visible && isHidden()) FormShow();
    QDialog::setVisible(visible);
}

void Tdlg_AlternativePM::pbIncTextSizeClick() {
    QFont font = Memo1->font();
    font.setPointSize(font.pointSize() + 1);
    Memo1->setFont(font);
}

// Stops at 8 points: 9 still goes down to 8, while 8 stays.
void Tdlg_AlternativePM::pbDecTextSizeClick() {
    QFont font = Memo1->font();
    if (font.pointSize() <= 8) return;
    font.setPointSize(font.pointSize() - 1);
    Memo1->setFont(font);
}

// Closing a visible QDialog goes through reject(), so exec() returns the same result as for
// Cancel.
void Tdlg_AlternativePM::ActionEscExecute() { close(); }

bool Tdlg_AlternativePM::Memo1KeyPress(const QKeyEvent& key) const {
    if (!SingleLine) return false;
    // Only what would break the line: Backspace, Delete and the Ctrl edit
    // keys also type control characters here and must keep working. Line
    // breaks that come in by paste are removed when the line is taken back.
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        // The constructor turns tabChangesFocus on, so Tab passes here and moves the focus.
        case Qt::Key_Tab:
            // Walking the focus on types nothing; only a typed tab is kept out.
            return !Memo1->tabChangesFocus();
        default:
            return false;
    }
}

bool Tdlg_AlternativePM::eventFilter(QObject* watched, QEvent* event) {
    // The order of the tests matters: the cast to QKeyEvent is valid only once the event type is
    // known.
    if (watched == Memo1 && event->type() == QEvent::KeyPress && Memo1KeyPress(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
