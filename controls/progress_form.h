#pragma once
// The global waiting window: a bold caption and a caption-HTML text on a
// white panel, shown over the main form while long work runs on the main
// thread. It never takes the focus, refuses to be closed, and while it keeps
// on top a one-second timer raises it above other windows without
// activating it. The functions of controls/progress_window.h show, hide and
// reuse the one window.

#include <QWidget>

class QProgressBar;
class QTimer;
class TButton;
class TPanel;
class TQVGauge;
class TQVHtmLabel;
class TQVLabel;
class TQVPanel;

class TQVProgress : public QWidget {
    Q_OBJECT
public:
    // A window of its own on top of owner, which it dies with.
    explicit TQVProgress(QWidget* owner);

    TPanel* Panel1;
    TPanel* Panel4;
    TQVPanel* QVPanel1;
    TQVLabel* labelCaption;
    TQVHtmLabel* QVHtmLabel1;
    // Never shown: the window has no progress or cancel state.
    QProgressBar* ProgressBar1;
    TQVGauge* QVGauge1;
    TQVPanel* PanelCancel;
    TButton* pbCancel;
    // Raises the window while it keeps on top; 1000 ms.
    QTimer* Timer1;

    // Whether the timer keeps the window above other windows.
    bool KeepOnTop() const { return keepOnTop_; }
    void SetKeepOnTop(bool on) { keepOnTop_ = on; }

    void FormCreate();
    void FormShow();
    // Always False: only HideProgressWindow hides the window.
    bool FormCloseQuery();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool keepOnTop_ = true;
};
