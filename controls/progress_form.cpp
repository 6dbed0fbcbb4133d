/*
 * Builds a waiting window out of nested panels and keeps it raised without activating it. The
 * constructor creates, aligns and places the controls, then calls FormCreate. A show made by the
 * program reaches FormShow through showEvent, which sets the title and starts the timer; each tick
 * then decides afresh whether to raise the window. Close requests end in closeEvent, which turns
 * them down.
 */
#include "controls/progress_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>

#include "controls/align.h"
#include "controls/button.h"
#include "controls/form_placement.h"
#include "controls/form_preparation.h"
#include "controls/gauge.h"
#include "controls/main_form.h"
#include "controls/progress_window.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_label.h"
#include "controls/qv_panel.h"
#include "foundation/dpi_scaling.h"
#include "foundation/message_boxes.h"

#include <xcb/xcb.h>

namespace {

constexpr TColor kFormColor = 0xF4F4F4;
constexpr TColor kCaptionColor = 0xC56A31;
constexpr int kTimerInterval = 1000;

// Changes one role in a copy of the palette and keeps the others. setColor without a group covers
// the inactive state too, which matters for a window that is shown without activation.
void SetWidgetColor(QWidget* widget, QPalette::ColorRole role, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(role, ColorToQColor(color));
    widget->setPalette(palette);
}

// Sends the window system's queued requests now. Qt sends a request such as
// a raise only along with later traffic (a paint, an incoming event), which
// an idle program may not have for a long time.
void FlushWindowSystem() {
    // The interface is null when Qt does not run on X11, and then nothing is flushed.
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* connection = x11->connection()) xcb_flush(connection);
}

}  // namespace

// Members are initialised in the order the header declares them, so a parent must stay declared
// above the controls created in it.
TQVProgress::TQVProgress(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Panel1(new TPanel(this)),
      Panel4(new TPanel(Panel1)),
      QVPanel1(new TQVPanel(Panel4)),
      labelCaption(new TQVLabel(QVPanel1)),
      QVHtmLabel1(new TQVHtmLabel(QVPanel1)),
      ProgressBar1(new QProgressBar(Panel4)),
      QVGauge1(new TQVGauge(QVPanel1)),
      PanelCancel(new TQVPanel(Panel4)),
      pbCancel(new TButton(QStringLiteral("Cancel"), PanelCancel)),
      Timer1(new QTimer(this)) {
    setObjectName("QVProgress");
    Panel1->setObjectName("Panel1");
    Panel4->setObjectName("Panel4");
    QVPanel1->setObjectName("QVPanel1");
    labelCaption->setObjectName("labelCaption");
    QVHtmLabel1->setObjectName("QVHtmLabel1");
    ProgressBar1->setObjectName("ProgressBar1");
    QVGauge1->setObjectName("QVGauge1");
    PanelCancel->setObjectName("PanelCancel");
    pbCancel->setObjectName("pbCancel");
    Timer1->setObjectName("Timer1");

    // Shown over the main form, it must never take the focus from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    SetWidgetColor(this, QPalette::Window, kFormColor);
    setMinimumSize(ScaleForDpi(300), ScaleForDpi(133));
    resize(ScaleForDpi(330), ScaleForDpi(133));

    // Without its default raised bevel a panel's margin is its border width alone: 0 here, S(10)
    // for Panel4.
    Panel1->SetBevelOuter(TBevelCut::bvNone);
    Panel1->SetColor(kFormColor);
    Panel4->SetBevelOuter(TBevelCut::bvNone);
    Panel4->SetColor(clWhite);
    Panel4->SetBorderWidth(ScaleForDpi(10));
    QVPanel1->SetColor(clWhite);

    PanelCancel->resize(width(), ScaleForDpi(41));
    pbCancel->setGeometry(ScaleForDpi(10), ScaleForDpi(8), ScaleForDpi(75), ScaleForDpi(25));
    ProgressBar1->resize(width(), ScaleForDpi(17));

    SetAlign(Panel1, TAlign::alClient);
    SetAlign(PanelCancel, TAlign::alBottom);
    SetAlign(ProgressBar1, TAlign::alBottom);
    SetAlign(Panel4, TAlign::alClient);
    SetAlign(QVPanel1, TAlign::alClient);
    // Has to run before the gauge is placed below, since that reads the aligned width of QVPanel1.
    AlignControls(this);

    QFont bold = labelCaption->font();
    bold.setBold(true);
    labelCaption->setFont(bold);
    labelCaption->Setaaa_FontIncSize(2);
    // The caption is plain text; only the text below it is caption HTML.
    labelCaption->setTextFormat(Qt::PlainText);
    SetWidgetColor(labelCaption, QPalette::WindowText, kCaptionColor);
    labelCaption->move(ScaleForDpi(10), ScaleForDpi(10));

    QVHtmLabel1->setGeometry(ScaleForDpi(10), ScaleForDpi(49), ScaleForDpi(255), ScaleForDpi(69));
    QVHtmLabel1->Loaded();

    const int gaugeSize = ScaleForDpi(26);
    // Unscaled, QVPanel1 is 330 - 2 * 10 = 310 wide, so the gauge starts at 310 - 26 - 10 = 274,
    // clear of the text that ends at 10 + 255 = 265.
    QVGauge1->setGeometry(QVPanel1->width() - gaugeSize - ScaleForDpi(10), ScaleForDpi(10), gaugeSize, gaugeSize);
    QVGauge1->setEnabled(false);
    QVGauge1->Loaded();

    PanelCancel->Loaded();
    QVPanel1->Loaded();

    Timer1->setInterval(kTimerInterval);
    connect(Timer1, &QTimer::timeout, this, &TQVProgress::Timer1Timer);

    FormCreate();
}

void TQVProgress::FormCreate() {
    PrepareFormOnCreate(this);
    keepOnTop_ = true;
}

void TQVProgress::FormShow() {
    PrepareFormOnShow(this);
    setWindowTitle(QString::fromStdString(ApplicationTitle()));
    // Starting a running timer restarts its interval, so the first raise comes a full second after
    // the show. Hiding does not stop it; the tests in Timer1Timer make those ticks do nothing.
    Timer1->start();
}

bool TQVProgress::FormCloseQuery() { return false; }

void TQVProgress::Timer1Timer() {
    // keepOnTop_ is off while a TStayOnTopRestorer lives, so a raise does not cover a modal box.
    // IsProgressForm turns false once HideProgressWindow has run.
    if (!keepOnTop_ || !IsProgressForm(this) || !isVisible() || !IsFormShowing(MainForm())) return;
    // Above the other windows, but the focus stays where it is.
    raise();
    FlushWindowSystem();
}

void TQVProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising, and need
    // no new preparation.
    if (!event->spontaneous()) FormShow();
}

void TQVProgress::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
