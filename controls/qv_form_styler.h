#pragma once
// A borderless form with a frame of its own. The styler is created on a
// form (which becomes borderless at once); its Loaded() wraps everything
// the form holds into an inner panel inside a blue-grey outer frame under a
// caption bar with the title and close, maximize and minimize buttons. The
// caption bar moves the form and maximizes it on a double-click; the frame's
// edges resize it. Main thread only.

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "controls/panel.h"

class TQVToolButton;
class TQVFormStyler;

// Frame and caption colour (red 194, green 208, blue 222).
inline constexpr TColor kFormFrameColor = 0xDED0C2;
// What shows in place of the form's content while an edge is dragged.
inline constexpr TColor kFormPlaceholderColor = 0xEDE4DE;

// Receives all of the form's controls; in the form's colour.
class TQVFormInnerPanel : public TPanel {
    Q_OBJECT
public:
    explicit TQVFormInnerPanel(QWidget* parent = nullptr);
};

// The caption bar: the form's title and the three caption buttons. Dragging
// it with any mouse button moves the form; releasing puts the form back into
// the work area.
class TQVFormCaption : public QWidget {
    Q_OBJECT
public:
    // The form is the bar's owner; the styler sets the parent and
    // m_QVFormStyler.
    explicit TQVFormCaption(QWidget* form, QWidget* parent = nullptr);

    QWidget* m_Form = nullptr;
    TQVFormStyler* m_QVFormStyler = nullptr;

    TQVToolButton* CloseButton() const { return closeButton_; }
    TQVToolButton* MaximizeButton() const { return maximizeButton_; }
    TQVToolButton* MinimizeButton() const { return minimizeButton_; }

    // Docks the buttons at the right end: close, then maximize, then
    // minimize leftwards.
    void ArrangeButtons();
    // Fills the work area, or gives back the bounds from before; only when
    // maximizing is allowed and its button is visible and enabled.
    void ToggleMaximize();
    bool IsMaximized() const { return maximized_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool CanMaximize() const;
    void btnCloseClick();
    void btnMaximizeClick();
    void btnMinimizeClick();

    TQVToolButton* closeButton_ = nullptr;
    TQVToolButton* maximizeButton_ = nullptr;
    TQVToolButton* minimizeButton_ = nullptr;
    QPoint dragOffset_;
    bool dragging_ = false;
    int savedLeft_ = 0;
    int savedTop_ = 0;
    int savedClientWidth_ = 0;
    int savedClientHeight_ = 0;
    bool maximized_ = false;
};

// The frame around caption bar and inner panel. With opt_Resizable its edges
// set the sizing pointer under the mouse and resize the form when dragged.
class TQVFormOuterPanel : public TPanel {
    Q_OBJECT
public:
    TQVFormOuterPanel(QWidget* form, TQVFormStyler* styler, QWidget* parent = nullptr);

    // The plain panel shown instead of the form's content during a resize.
    TPanel* Placeholder() const { return placeholder_; }
    bool IsResizing() const { return resizing_; }

    // The pointer is over another part of the form now: the children that
    // cover the panel say so.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void FollowHover(const QPoint& pos);
    void ResizeTo(const QPoint& globalPos);
    void MouseLeft();

    QWidget* form_;
    QPointer<TQVFormStyler> styler_;
    TPanel* placeholder_ = nullptr;
    bool edgeLeft_ = false;
    bool edgeTop_ = false;
    bool edgeRight_ = false;
    bool edgeBottom_ = false;
    int startClientWidth_ = 0;
    int startClientHeight_ = 0;
    int startX_ = -1;
    int startY_ = -1;
    bool resizing_ = false;
    bool closeVisible_ = false;
    bool minimizeVisible_ = false;
    bool maximizeVisible_ = false;
};

class TQVFormStyler : public QObject {
    Q_OBJECT
public:
    // The owner form becomes borderless.
    explicit TQVFormStyler(QWidget* form);
    ~TQVFormStyler() override;

    // Builds the frame around the form's controls once; later calls do
    // nothing. Call after the form's controls and the properties are set.
    void Loaded();

    bool btn_Close() const { return btnClose_; }
    void Setbtn_Close(bool on) { btnClose_ = on; }
    bool btn_Maximize() const { return btnMaximize_; }
    void Setbtn_Maximize(bool on) { btnMaximize_ = on; }
    bool btn_Minimize() const { return btnMinimize_; }
    void Setbtn_Minimize(bool on) { btnMinimize_ = on; }
    bool opt_Resizable() const { return optResizable_; }
    void Setopt_Resizable(bool on) { optResizable_ = on; }
    bool opt_ResizeRepaint() const { return optResizeRepaint_; }
    void Setopt_ResizeRepaint(bool on) { optResizeRepaint_ = on; }
    bool opt_InnerBorder() const { return optInnerBorder_; }
    void Setopt_InnerBorder(bool on) { optInnerBorder_ = on; }

    QWidget* Form() const { return form_; }
    // The frame's parts; nullptr before Loaded().
    TQVFormInnerPanel* InnerPanel() const { return innerPanel_; }
    TQVFormOuterPanel* OuterPanel() const { return outerPanel_; }
    TQVFormCaption* CaptionBar() const { return captionBar_; }

private:
    void BuildFrame();
    void MoveControlsToInnerPanel();

    QWidget* form_;
    bool frameBuilt_ = false;
    bool optResizable_ = false;
    bool btnClose_ = true;
    bool btnMaximize_ = false;
    bool btnMinimize_ = false;
    bool optResizeRepaint_ = false;
    bool optInnerBorder_ = true;
    QPointer<TQVFormInnerPanel> innerPanel_;
    QPointer<TQVFormOuterPanel> outerPanel_;
    QPointer<TQVFormCaption> captionBar_;
};

// Keeps the form on the primary screen (its full size, not the work area),
// S = ScaleForDpi: no wider than the screen, no higher than the screen less
// S(80); a left or top edge off the screen goes to S(10); the right edge at
// most S(13) and the bottom edge at most S(80) short of the screen's.
void FitFormToWorkArea(QWidget* form);
