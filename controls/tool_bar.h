#pragma once
// The tool bar of the forms: one row of tool buttons and other controls
// (edits, labels) at absolute positions. The bar places its controls from
// Indent in the order they were added; it places them again when a control
// is added or the size of a tool button changes (bar metrics, caption,
// image, style). Showing or hiding a control moves nothing: hidden controls
// keep their place and take no room the next time the bar places its
// controls. The look comes from the paint events, which the tool-bar skin
// fills; without them the bar is a plain face with caption-only buttons.

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "foundation/image_list.h"

class TCanvas;
class TToolBar;
class TToolButton;

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsButtonDrop };

// The edges of a tool bar with a line.
using TEdgeBorders = unsigned;
inline constexpr TEdgeBorders ebLeft = 1;
inline constexpr TEdgeBorders ebTop = 2;
inline constexpr TEdgeBorders ebRight = 4;
inline constexpr TEdgeBorders ebBottom = 8;

// Called from the bar's paint event; the bar's Canvas is ready.
using TToolBarPaintEvent = std::function<void(TToolBar* Sender)>;
// Called from a button's paint event with its state number; the button's
// Canvas is ready.
using TToolBarPaintButtonEvent = std::function<void(TToolButton* Sender, int State)>;

// A separator button: style tbsSeparator or tbsDivider.
bool IsSeparatorButton(const QWidget* control);
// The canvas's extent of a button caption without its accelerator marks:
// each "&" goes and the character after it stays ("&&" counts as one "&").
QSize MeasureButtonCaption(const TCanvas& canvas, const std::string& caption);

class TToolButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TToolButton(QWidget* parent = nullptr);

    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    // -1 (the default) for no image.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // The caption may carry an accelerator mark; it is never underlined and
    // gives the button no shortcut.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // In List mode only buttons with ShowCaption on show their caption.
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool show);
    // The button stays pressed in; a tbsCheck button toggles it on a click.
    bool Down() const { return down_; }
    void SetDown(bool down);
    // Shown below the button when the arrow part of a drop-down style is
    // pressed.
    QMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(QMenu* menu);

    // The tool bar the button sits on, if any.
    TToolBar* ToolBar() const;
    // 1 + (0 idle, 1 hot, 2 pressed, 3 disabled), + 4 when down.
    int StateNumber() const;
    // The mouse is over the button.
    bool IsHot() const { return hot_; }
    // The canvas of the paint under way; null outside a paint event.
    TCanvas* Canvas() const { return canvas_; }
    // The left edge of the arrow part of a drop-down style.
    int ArrowLeft() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The size depends on what changed: the bar sizes and places again.
    void SizeChanged();
    void PaintPlain(TCanvas& canvas);

    TToolButtonStyle style_ = TToolButtonStyle::tbsButton;
    int imageIndex_ = -1;
    std::string caption_;
    bool showCaption_ = true;
    bool down_ = false;
    bool hot_ = false;
    QPointer<QMenu> dropdownMenu_;
    TCanvas* canvas_ = nullptr;
};

class TToolBar : public QWidget {
    Q_OBJECT

public:
    explicit TToolBar(QWidget* parent = nullptr);
    ~TToolBar() override;

    // Called once by the building form after it has added the controls:
    // places those not placed yet.
    virtual void Loaded();

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int height);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool show);
    // On: images left of the captions; off: images above them.
    bool List() const { return list_; }
    void SetList(bool list);
    TEdgeBorders EdgeBorders() const { return edgeBorders_; }
    void SetEdgeBorders(TEdgeBorders borders);
    // Where the first control starts.
    int Indent() const { return indent_; }
    void SetIndent(int indent);
    // The arrow part of a tbsDropDown button.
    int DropDownWidth() const { return dropDownWidth_; }
    void SetDropDownWidth(int width);
    // The arrow part of a tbsButtonDrop button.
    int ButtonDropWidth() const { return buttonDropWidth_; }
    void SetButtonDropWidth(int width);
    // Kept for the forms that set it; the bar always keeps one row.
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool wrapable) { wrapable_ = wrapable; }
    // Sets the bar's height, also for a layout that holds the bar.
    void SetHeight(int height);

    const TToolBarPaintEvent& OnPaint() const { return onPaint_; }
    void SetOnPaint(TToolBarPaintEvent handler);
    const TToolBarPaintButtonEvent& OnPaintButton() const { return onPaintButton_; }
    void SetOnPaintButton(TToolBarPaintButtonEvent handler);
    // The canvas of the paint under way; null outside a paint event.
    TCanvas* Canvas() const { return canvas_; }

    // Between the outermost BeginUpdate and EndUpdate the bar neither places
    // its controls nor repaints; EndUpdate catches up.
    void BeginUpdate();
    void EndUpdate();

    // The height of the top edge: the controls start below it.
    int TopEdgeHeight() const;
    // The caption of the button shows: captions shown on the bar, in List
    // mode only for buttons with ShowCaption, and a caption to show.
    bool ShowsCaption(const TToolButton& button) const;
    // The button's width with the bar's metrics: ButtonWidth, widened to
    // the image, 2, the caption and 12 when the caption shows, plus the
    // arrow part for the drop-down styles; separators are 8 wide.
    int ButtonWidthFor(const TToolButton& button) const;
    // Sizes the tool buttons and places the shown controls from Indent in
    // the order they were added.
    void ArrangeControls();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Sizes and places again, or once the update ends.
    void MetricsChanged();

    QPointer<TImageList> images_;
    QMetaObject::Connection imagesChanged_;
    int buttonHeight_;
    int buttonWidth_;
    bool showCaptions_ = false;
    bool list_ = false;
    TEdgeBorders edgeBorders_ = ebTop;
    int indent_ = 1;
    int dropDownWidth_;
    int buttonDropWidth_;
    bool wrapable_ = true;
    TToolBarPaintEvent onPaint_;
    TToolBarPaintButtonEvent onPaintButton_;
    TCanvas* canvas_ = nullptr;
    // The controls in the order they were added.
    std::vector<QPointer<QWidget>> controls_;
    bool arrangePending_ = false;
    int updateCount_ = 0;

    friend class TToolButton;
};

// Holds a tool bar's update from construction to destruction.
class TToolBarUpdate {
public:
    explicit TToolBarUpdate(TToolBar& bar) : bar_(bar) { bar_.BeginUpdate(); }
    ~TToolBarUpdate() { bar_.EndUpdate(); }
    TToolBarUpdate(const TToolBarUpdate&) = delete;
    TToolBarUpdate& operator=(const TToolBarUpdate&) = delete;

private:
    TToolBar& bar_;
};
