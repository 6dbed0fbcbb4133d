// The viewer's drawing surface: hit tests, the mouse, the selection and its
// copy, the keys and the context menu.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include "controls/form_placement.h"
#include "controls/form_skins.h"
#include "controls/task_dialog.h"
#include "diagnostics/system_info.h"
#include "foundation/clipboard.h"
#include "foundation/dpi_scaling.h"
#include "foundation/message_boxes.h"
#include "foundation/module_startup.h"
#include "foundation/string_routines.h"
#include "views/web_view_lite.h"
#include "views/wv_inner_panel.h"

namespace {

// Turns mouse, wheel and key input into selection, scrolling, link reports and menu commands. A
// press fixes the selection's start, moves shift its end, and the release either keeps the range
// or treats it as a click; copying then reads the blocks between the two points. Two layouts are
// in use: the selection counts lines within the visible window, while link hovering counts lines
// of the whole page. The selection points, the drag flag and the hovered link are shared by these
// handlers, so the order in which they are changed matters.
constexpr int kWheelLines = 6;
constexpr int kWheelStep = 120;

// The test is a square, not a circle, and strict: with a limit of 3, a move of 2 pixels on both
// axes is near, but 3 pixels on either axis is not.
bool Near(const QPoint& a, int x, int y, int limit) {
    return std::abs(x - a.x()) < limit && std::abs(y - a.y()) < limit;
}

}  // namespace

// ---- Hit tests and the selection ----

TWVSelPoint TInnerPanel::HitTestVisible(int x, int y) {
    // The window is synced before the lookup, since the line number found here indexes
    // visibleLayout_ and is stored in the selection.
    SyncVisibleWindow(false);
    const int line = std::max(0, (y - TopMargin()) / LineHeight());
    const TWVLine* l = visibleLayout_->GetLine(line);
    if (l == nullptr) return {0, line};
    const int s = ScrollX();
    // Right of the text counts as the last block, so a drag past the line's end takes the whole
    // line.
    if (l->LineWidth < s + x) return {l->BlockCount() - 1, line};
    // Block -1 means before the first block: as a range's end it takes nothing from the line, as
    // its start it is raised to 0.
    if (x < 0) return {-1, line};
    for (int i = 0; i < l->BlockCount(); ++i) {
        const TWVBlock& b = l->Blocks[static_cast<std::size_t>(i)];
        // Takes the first block whose right edge lies beyond the point. With blocks 0-30 and
        // 30-80, a scroll of 10 and x = 25, the point is 35, so block 1 is hit.
        if (b.X + b.Width > s + x) return {i, line};
    }
    return {0, line};
}

TWVSelPoint TInnerPanel::HitTestPage(int x, int y) {
    const int line = TopLine() + std::max(0, (y - TopMargin()) / LineHeight());
    const TWVLine* l = pageLayout_->GetLine(line);
    if (l == nullptr) return {0, line};
    const int s = ScrollX();
    if (l->LineWidth < s + x) return {l->BlockCount() - 1, line};
    for (int i = 0; i < l->BlockCount(); ++i) {
        const TWVBlock& b = l->Blocks[static_cast<std::size_t>(i)];
        if (b.X + b.Width > s + x) return {i, line};
    }
    return {0, line};
}

bool TInnerPanel::HasSelection() const {
    if (visibleLayout_->LineCount() == 0) return false;
    // During a drag both points are already set, so the distance moved decides instead; otherwise
    // a bare press would count as a selection.
    if (dragging_) {
        const int limit = ScaleForDpi(3);
        return !Near(pressPoint_, currentPoint_.x(), currentPoint_.y(), limit);
    }
    // One coordinate of 0 or more is enough to count as a selection.
    return selectionStart_.Block >= 0 || selectionStart_.Line >= 0 || selectionEnd_.Block >= 0 ||
           selectionEnd_.Line >= 0;
}

void TInnerPanel::ClearSelection() {
    selectionStart_ = {};
    selectionEnd_ = {};
}

void TInnerPanel::OrderPoints(TWVSelPoint& a, TWVSelPoint& b) const {
    // Lines are compared first and blocks only break ties, so a drag upwards or to the left reads
    // in text order. Equal points stay as they are.
    if (b.Line < a.Line || (b.Line == a.Line && b.Block < a.Block)) std::swap(a, b);
}

void TInnerPanel::SelectedRange(const TWVLine& line, int i, const TWVSelPoint& a, const TWVSelPoint& b, int& first,
                                int& last) const {
    first = 0;
    last = line.BlockCount() - 1;
    if (a.Line == b.Line) {
        first = a.Block;
        last = b.Block;
    } else if (i == a.Line) {
        first = a.Block;
    } else if (i == b.Line) {
        last = b.Block;
    }
    first = std::max(first, 0);
    last = std::min(last, line.BlockCount() - 1);
}

void TInnerPanel::CopySelection(std::string& text) {
    text.clear();
    SyncVisibleWindow(false);
    if (!HasSelection()) return;
    // Ordering works on copies, so the fields keep the direction of the drag.
    TWVSelPoint a = selectionStart_;
    TWVSelPoint b = selectionEnd_;
    OrderPoints(a, b);
    // Lines outside the window cannot be read from visibleLayout_, so the copy is refused with a
    // message and text stays empty.
    if (a.Line < 0 || b.Line > VisibleLineCount()) {
        ShowInfoMessage("Error: Selection not visible." + std::string(CRLF) + std::string(CRLF) +
                        "Please make the whole selection visible, then try again.");
        return;
    }
    for (int i = a.Line; i <= b.Line; ++i) {
        const TWVLine* line = visibleLayout_->GetLine(i);
        if (line == nullptr) continue;
        int first = 0;
        int last = -1;
        SelectedRange(*line, i, a, b, first, last);
        for (int j = first; j <= last; ++j) text += line->Blocks[static_cast<std::size_t>(j)].Text;
        // The break goes between lines only: three selected lines give two breaks and none at the
        // end.
        if (i < b.Line) text += CRLF;
    }
}

void TInnerPanel::CopyToClipboard() {
    if (!HasSelection()) return;
    std::string text;
    CopySelection(text);
    // An empty result, as after a refused copy, leaves the clipboard's present content alone.
    if (!text.empty()) MyClipboard_SetText(text);
}

// ---- The mouse ----

void TInnerPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
    // The right button goes on to the context menu.
    if (event->button() != Qt::LeftButton) event->ignore();
}

void TInnerPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMove(p.x(), p.y());
}

void TInnerPanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TInnerPanel::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (button != Qt::LeftButton) return;
    try {
        setFocus(Qt::MouseFocusReason);
    } catch (...) {
        // The selection works without the focus too.
    }
    SyncVisibleWindow(false);
    // A Shift press on an existing selection starts no drag and moves neither point; MouseUp
    // leaves the points alone too while Shift is held.
    if (HasSelection() && (shift & Qt::ShiftModifier)) return;
    ClearSelection();
    update();
    selectionStart_ = HitTestVisible(x, y);
    selectionEnd_ = selectionStart_;
    dragging_ = true;
    pressPoint_ = QPoint(x, y);
    currentPoint_ = pressPoint_;
}

void TInnerPanel::LeaveHoverLink(QObject* sender) {
    if (hoverLink_.empty()) return;
    // Cleared before the callback runs, so a nested call finds no link and returns at once. An
    // empty link in the callback tells the listener that hovering ended.
    hoverLink_.clear();
    if (viewer_->aaa_OnLinkHover) viewer_->aaa_OnLinkHover(sender, "");
}

void TInnerPanel::MouseMove(int x, int y) {
    SyncVisibleWindow(false);
    if (dragging_) {
        if (visibleLayout_->LineCount() == 0) return;
        setCursor(Qt::ArrowCursor);
        // Within the click distance the press may still be a click on a
        // link: Qt reports a move before a release at another point.
        if (Near(pressPoint_, x, y, ScaleForDpi(3))) return;
        // A real drag forgets the link, so MouseUp reports no click even if the pointer comes back
        // to where it was pressed.
        LeaveHoverLink(this);
        currentPoint_ = QPoint(x, y);
        selectionEnd_ = HitTestVisible(x, y);
        update();
        // Each move event outside the sides scrolls one step. The end point was taken before that
        // scroll, so it catches up at the next move.
        if (x > width())
            ScrollRight(ScaleForDpi(10));
        else if (x < 0)
            ScrollLeft(ScaleForDpi(10));
        return;
    }
    if (pageLayout_->LineCount() > 0) {
        const TWVSelPoint hit = HitTestPage(x, y);
        const TWVLine* line = pageLayout_->GetLine(hit.Line);
        // HitTestPage answers with the last block for points right of the text, so without this
        // check the empty space after a link would act as the link.
        if (line != nullptr && 0 < x && ScrollX() + x < line->LineWidth) {
            const TWVBlock* block = line->GetBlock(hit.Block);
            if (block != nullptr && !block->Link.empty()) {
                // The listener hears of a link once, on entering it, not on each move within it.
                if (block->Link != hoverLink_ && viewer_->aaa_OnLinkHover)
                    viewer_->aaa_OnLinkHover(viewer_, block->Link);
                hoverLink_ = block->Link;
                setCursor(Qt::PointingHandCursor);
                return;
            }
        }
    }
    setCursor(Qt::IBeamCursor);
    LeaveHoverLink(viewer_);
}

void TInnerPanel::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // Reset for any button and before HasSelection() is called below, which then judges by the
    // points and not by the drag distance.
    dragging_ = false;
    if (button != Qt::LeftButton) return;
    SyncVisibleWindow(false);
    if (!(shift & Qt::ShiftModifier)) {
        if (Near(pressPoint_, x, y, ScaleForDpi(3)))
            ClearSelection();
        else
            selectionEnd_ = HitTestVisible(x, y);
        update();
    }
    // A click, not a drag, on a link reports it.
    if (!HasSelection() && !hoverLink_.empty() && viewer_->aaa_OnLinkClick) viewer_->aaa_OnLinkClick(this, hoverLink_);
}

void TInnerPanel::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal wheel movement is passed on.
    if (delta == 0) {
        event->ignore();
        return;
    }
    // Small steps of a touchpad add up to whole wheel steps.
    wheelRemainder_ += delta;
    // Three deltas of 50 make 150: one step of 6 lines is scrolled and 30 is kept for the next
    // event. Turning back first uses up what was kept.
    while (wheelRemainder_ >= kWheelStep) {
        wheelRemainder_ -= kWheelStep;
        ScrollUp(kWheelLines);
    }
    while (wheelRemainder_ <= -kWheelStep) {
        wheelRemainder_ += kWheelStep;
        ScrollDown(kWheelLines);
    }
    event->accept();
}

// ---- Keys ----

void TInnerPanel::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (KeyDown(key, event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns true when the key is used up, which makes keyPressEvent accept the event; false passes
// it to QWidget.
bool TInnerPanel::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    if (viewer_->aaa_OnKeyDown) {
        bool handled = false;
        viewer_->aaa_OnKeyDown(this, Key, Shift, handled);
        // A handler that claims the key switches off the keys below, but the event is accepted
        // only if Key is then 0.
        if (handled) return Key == 0;
    }
    switch (Key) {
        case Qt::Key_Space:
            // Two thirds of a window: with 30 visible lines, 20 are scrolled. Page Up and Page
            // Down move 29, keeping one line in view for orientation.
            ScrollDown(VisibleLineCount() * 2 / 3);
            break;
        case Qt::Key_PageDown:
            ScrollDown(VisibleLineCount() - 1);
            break;
        case Qt::Key_PageUp:
            ScrollUp(VisibleLineCount() - 1);
            break;
        case Qt::Key_Down:
            ScrollDown(1);
            break;
        case Qt::Key_Up:
            ScrollUp(1);
            break;
        case Qt::Key_End:
            ScrollDown(std::numeric_limits<std::int32_t>::max());
            break;
        case Qt::Key_Home:
            ScrollUp(std::numeric_limits<std::int32_t>::max());
            break;
        case Qt::Key_Right:
            ScrollRight(ScaleForDpi(10));
            break;
        case Qt::Key_Left:
            ScrollLeft(ScaleForDpi(10));
            break;
        case 67:
        case 99:
            // Copied, and left for others to see.
            CopyToClipboard();
            return false;
        default:
            return false;
    }
    Key = 0;
    return true;
}

// ---- The context menu ----

void TInnerPanel::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu_->exec(event->globalPos());
    event->accept();
}

// Runs each time the menu is about to show, so Copy is enabled according to the selection at that
// moment.
void TInnerPanel::PopupMenuPopup() {
    LeaveHoverLink(viewer_);
    copyItem_->setEnabled(HasSelection());
    SkinFormMenus(FindParentForm(viewer_));
}

void TInnerPanel::BuildPopupMenu() {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
    copyItem_ = popupMenu_->addAction(QStringLiteral("Copy"));
    connect(copyItem_, &QAction::triggered, this, [this] { CopyToClipboard(); });
    // Qt menus by default hide a trailing separator and merge neighbouring ones, so the extra
    // separators do not show.
    popupMenu_->addSeparator();
    if (DevMachine()) {
        popupMenu_->addSeparator();
        BuildDeveloperMenu();
    }
    connect(popupMenu_, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
}

void TInnerPanel::ReloadKeepingTop() {
    // Read before the load, which builds the page anew. The line number is kept, not the text:
    // after a new wrap width other words may stand at the top.
    const int top = TopLine();
    if (viewer_->IsHtml()) {
        // Copies: the load replaces the viewer's own texts.
        const std::string html = viewer_->Content();
        const std::string pageUrl = viewer_->PageUrl();
        const std::string baseFolder = viewer_->BaseFolder();
        viewer_->LoadHtml(html, pageUrl, baseFolder, viewer_->LeftOutBytes());
    }
    ScrollToLine(top);
}

void TInnerPanel::BuildDeveloperMenu() {
    developerMenu_ = popupMenu_->addMenu(QStringLiteral("Developer"));
    const auto item = [this](const QString& caption, auto handler) {
        connect(developerMenu_->addAction(caption), &QAction::triggered, this, handler);
    };
    // The handlers capture this by value, because they run long after this method and its local
    // variables are gone.
    const auto wrapAt = [this](int chars, bool atBorder) {
        viewer_->Setaaa_WrapPos(chars);
        viewer_->Setaaa_WrapAtBorder(atBorder);
        ReloadKeepingTop();
    };
    for (int chars : {40, 60, 80, 120, 160, 200})
        item(QStringLiteral("Wrap at %1").arg(chars), [wrapAt, chars] { wrapAt(chars, false); });
    item(QStringLiteral("Wrap width..."), [wrapAt] {
        const int choice = MyTaskDlgChoice(
            "Wrap width", "Wrap the page at:",
            {"70 characters", "110 characters", "150 characters", "The window's width", "40 characters"}, -1);
        // Choices count from 1 in the order of the captions; other results leave the wrapping
        // unchanged.
        switch (choice) {
            case 1:
                wrapAt(70, false);
                break;
            case 2:
                wrapAt(110, false);
                break;
            case 3:
                wrapAt(150, false);
                break;
            case 4:
                wrapAt(200, true);
                break;
            case 5:
                wrapAt(40, false);
                break;
            default:
                break;
        }
    });
    developerMenu_->addSeparator();
    item(QStringLiteral("Monospaced font"), [this] {
        viewer_->Setaaa_MonospacedFont(!viewer_->aaa_MonospacedFont());
        ReloadKeepingTop();
    });
    item(QStringLiteral("Word or character selection"), [this] {
        const int top = TopLine();
        SetWordSelection(!wordSelection_);
        // The points are block numbers, so they are dropped rather than carried over into the
        // other selection mode.
        ClearSelection();
        update();
        ScrollToLine(top);
    });
    item(QStringLiteral("Images on or off"), [this] {
        // The request is the opposite of the present state and holds for this reload only; it is
        // reset afterwards so that later loads do not inherit it.
        viewer_->SetShowImagesRequest(!viewer_->ShowImages());
        ReloadKeepingTop();
        viewer_->SetShowImagesRequest(false);
    });
    developerMenu_->addSeparator();
    item(QStringLiteral("Item count..."), [this] {
        ShowInfoMessage("Items: " + std::to_string(pageLayout_->ItemCount()) + std::string(CRLF) + std::string(CRLF) +
                        BuildSystemInfo());
    });
}
