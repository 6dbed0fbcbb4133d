#pragma once
// The plain editor that the colouring memo opens on its text or on one of
// its lines: a plain multi-line text box with text-size buttons, OK and
// Cancel, for text that a programmer's editor shows badly (right-to-left
// scripts, combined characters). Built anew for each use and shown with
// exec(); OK ends it with Accepted, Cancel, Esc and the close box with
// Rejected.

#include <QDialog>

class QAction;
class QKeyEvent;
class TActionList;
class TQVButton;
class TQVMemo;
class TQVPanel;
class TQVToolBar;
class TToolButton;

class Tdlg_AlternativePM : public QDialog {
    Q_OBJECT
public:
    explicit Tdlg_AlternativePM(QWidget* owner);

    TQVToolBar* QVToolBar1;
    TToolButton* pbIncTextSize;
    TToolButton* ToolButton1;
    TToolButton* pbDecTextSize;
    TQVPanel* QVPanel1;
    TQVMemo* Memo1;
    TQVPanel* QVPanelBottom;
    TQVPanel* QVPanel2;
    TQVButton* pbOK;
    TQVButton* pbCancel;
    TActionList* ActionList1;
    QAction* ActionEsc;

    // On: the text box holds one line; Return and Enter type nothing.
    bool SingleLine = false;

    void FormCreate();
    void FormShow();
    void pbIncTextSizeClick();
    void pbDecTextSizeClick();
    void ActionEscExecute();

    // Runs FormShow each time the dialog is about to appear.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the typed key is to be discarded.
    bool Memo1KeyPress(const QKeyEvent& key) const;
};
