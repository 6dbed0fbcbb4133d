#pragma once
// The drawing surface of the light HTML viewer. It owns the laid-out page,
// paints the window of it that its viewer's scroll bars select, turns mouse
// input into a selection of whole word pieces, link hovers and link clicks,
// and copies the selected text. It has no scroll bars of its own: it reads
// and sets its viewer's.
//
// Before every paint the visible window of the page layout is copied into a
// second layout whose runs are cut into word pieces (or characters): the
// selection and the hit tests work on those pieces. A selection point is
// (block index within the line, line index within that window); line 0 is
// the top visible line, block -1 lies left of the first block or on a line
// without blocks; no selection is all four coordinates -1. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QEvent>
#include <QWidget>

#include "foundation/canvas.h"
#include "views/web_view_lite_pars.h"
#include "views/wv_image_cache.h"

class QMenu;
class QAction;
class TWebViewLite;

// The family of the viewer's text: "Consolas" when mono, else "Verdana";
// where missing, the system's fixed font or the application's font.
std::string WVFontName(bool mono);

struct TWVSelPoint {
    std::int32_t Block = -1;
    std::int32_t Line = -1;
    bool operator==(const TWVSelPoint&) const = default;
};

class TInnerPanel : public QWidget {
    Q_OBJECT
    // The menu skin and the pointer walk find the panel's menu by this name.
    Q_PROPERTY(QMenu* PopupMenu READ PopupMenu)

public:
    // A white, focusable panel with its two layouts measuring on the
    // panel's own canvas, and its context menu.
    TInnerPanel(TWebViewLite* viewer, QWidget* parent);
    ~TInnerPanel() override;

    TWebViewLite* Viewer() const { return viewer_; }
    TWVPars& PageLayout() { return *pageLayout_; }
    const TWVPars& PageLayout() const { return *pageLayout_; }
    // The visible window as the last paint (or hit test) built it.
    const TWVPars& VisibleLayout() const { return *visibleLayout_; }
    QMenu* PopupMenu() const { return popupMenu_; }

    // The fonts: "Consolas" when mono, else "Verdana" (each with its stand-in
    // where it is missing), at the size the panel inherits. The metrics are
    // measured again afterwards.
    void SetViewerFont(bool mono);
    // The page colour and the I-beam.
    void ApplyColors();
    void Loaded();

    // Metrics in pixels of the panel's canvas.
    int LineHeight();        // the text height of "Xq"
    int SpaceWidth();        // the width of " "
    int VisibleLineCount();  // client height div LineHeight + 1
    int TopMargin() const;   // S(2)
    // The vertical bar's position while it is shown, else 0.
    int TopLine() const;
    // The horizontal bar's position while it is shown, else 0.
    int ScrollX() const;

    // Each sets its bar's position within the designed limits and repaints.
    void ScrollUp(std::int64_t lines);
    void ScrollDown(std::int64_t lines);
    void ScrollLeft(int px);
    void ScrollRight(int px);
    void ScrollToLine(std::int64_t line);

    // Words (True, the normal case) or single characters.
    bool WordSelection() const { return wordSelection_; }
    void SetWordSelection(bool words);
    bool HasSelection() const;
    void ClearSelection();
    TWVSelPoint SelectionStart() const { return selectionStart_; }
    TWVSelPoint SelectionEnd() const { return selectionEnd_; }
    bool Dragging() const { return dragging_; }
    const std::string& HoverLink() const { return hoverLink_; }
    // The selected texts, lines joined by CR LF; "" without a selection.
    // When the selection is not wholly in view, "" and a box that says so.
    void CopySelection(std::string& text);
    // The selection copied to the clipboard when there is any.
    void CopyToClipboard();

    TWVSelPoint HitTestVisible(int x, int y);
    TWVSelPoint HitTestPage(int x, int y);

    // Paints the visible window onto the canvas as the panel shows it; the
    // canvas's font becomes the panel's.
    void PaintTo(TCanvas& canvas);
    // One run in one line's height, vertically centred, "&" as it is.
    void DrawRun(TCanvas& canvas, int x, int y, const std::string& text, int width, TColor fontColor, TColor backColor,
                 bool bold, bool underline, bool strikeOut);
    // The right edge of box level k on the page line, in column-box mode.
    int BoxRightX(const TWVLine& line, int k);
    // The picture of an image block, right after its marker was drawn.
    void DrawImage(TCanvas& canvas, const TWVBlock& block, int x, int y);
    // The lower part of a large image whose first rows lie above the window;
    // boxLevel is the page line's.
    void DrawImageContinuation(TCanvas& canvas, const TWVLine& line, int boxLevel, int y);
    // An image arrived: repaint.
    void ImageDone();

    // The key handling of the viewer (the handler first, then the table).
    // Returns True when the key was consumed (Key is then 0).
    bool KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    // Before the context menu opens.
    void PopupMenuPopup();

    // The developer submenu's actions (only on a developer machine).
    QMenu* DeveloperMenu() const { return developerMenu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    friend class TWebViewLite;

    // Paint steps 1 and 2: the selection follows a scroll, and the visible
    // window is rebuilt when the top line, the size or the page changed (or
    // always with force). Hit tests and copies run it too, so they never see
    // a window older than the bars.
    void SyncVisibleWindow(bool force);
    // The visible window must be rebuilt (a new page, font or piece mode).
    void InvalidateWindow() { windowStale_ = true; }
    void OrderPoints(TWVSelPoint& a, TWVSelPoint& b) const;
    // The first and last selected block of line i for ordered points.
    void SelectedRange(const TWVLine& line, int i, const TWVSelPoint& a, const TWVSelPoint& b, int& first,
                       int& last) const;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void LeaveHoverLink(QObject* sender);
    void BuildPopupMenu();
    void BuildDeveloperMenu();
    // Loads the page again with its texts and scrolls back to the top line.
    void ReloadKeepingTop();

    TWebViewLite* viewer_;
    TCanvas canvas_;
    std::unique_ptr<TWVPars> pageLayout_;
    std::unique_ptr<TWVPars> visibleLayout_;
    bool wordSelection_ = true;
    TWVSelPoint selectionStart_;
    TWVSelPoint selectionEnd_;
    bool dragging_ = false;
    QPoint pressPoint_{-1, -1};
    QPoint currentPoint_{-1, -1};
    std::string hoverLink_;
    int lineHeightCache_ = -1;
    int spaceWidthCache_ = -1;
    // Width, height, top line and visible line count at the last paint.
    int lastPaint_[4] = {-1, -1, -1, -1};
    bool windowStale_ = true;
    int wheelRemainder_ = 0;
    QMenu* popupMenu_ = nullptr;
    QAction* copyItem_ = nullptr;
    QMenu* developerMenu_ = nullptr;
};
