#pragma once
// The light HTML viewer: a self-drawn, read-only page. The page is laid out
// once per load into lines of styled runs and painted by the inner panel;
// there is no browser engine and no script. It shows text, links, rules,
// tables and boxes; links are reported to the owner through events.
//
// Parts, in creation order: a vertical scroll bar at the right, a horizontal
// one at the bottom ending short of the vertical one, a host panel filling
// the rest, the drawing surface inside it and a narrow white margin left of
// that. Further children that the owner aligns (a status line at the
// bottom) share the viewer's area with them. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <QScrollBar>

#include "controls/panel.h"
#include "views/wv_inner_panel.h"

// The colours the viewer paints with.
inline constexpr TColor WVDefaultTextColor() { return wvDefaultTextColor; }
// The colour unless it is "no colour", else the page colour.
inline constexpr TColor WVBackColor(TColor color) { return color != clNone ? color : wvPageColor; }
inline constexpr TColor WVRuleColor() { return 0xC0C0C0; }
inline constexpr TColor WVBoxLineColor() { return 0xD0D0D0; }

// A link was clicked, or the link under the mouse changed ("" when it left).
using TMyLinkClickEvent = std::function<void(QObject* Sender, const std::string& sUrl)>;
using TMyLinkHoverEvent = std::function<void(QObject* Sender, const std::string& sUrl)>;
// A key went down in the viewer before the viewer handles it. Key is a Qt
// key code; setting bHandled stops the viewer from acting on it, setting Key
// to 0 consumes it.
using TMyKeyDownEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift, bool& bHandled)>;

// A scroll bar that keeps its range as Max, PageSize and LargeChange: the
// Qt range ends at Max - PageSize + 1, the slider covers PageSize and a click
// in the trough moves by LargeChange. The position is the Qt value.
class TWVScrollBar : public QScrollBar {
    Q_OBJECT
public:
    TWVScrollBar(Qt::Orientation orientation, QWidget* parent);

    int Max() const { return max_; }
    int PageSize() const { return pageSize_; }
    int LargeChange() const { return largeChange_; }
    void SetParams(int max, int pageSize, int largeChange);
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    // Shown or hidden with the widget that carries it in the viewer.
    bool Shown() const;
    void SetShown(bool shown);
    // The widget that is shown and hidden for the bar (itself by default).
    void SetFrame(QWidget* frame) { frame_ = frame; }

private:
    int max_ = 100;
    int pageSize_ = 0;
    int largeChange_ = 1;
    QWidget* frame_ = nullptr;
};

class TWebViewLite : public TPanel {
    Q_OBJECT
public:
    explicit TWebViewLite(QWidget* parent = nullptr);
    ~TWebViewLite() override;

    // A 1-pixel frame in clBtnShadow on clBtnFace. On by default.
    bool aaa_Border() const { return aaa_Border_; }
    void Setaaa_Border(bool on);
    // "Consolas" instead of "Verdana"; takes effect at the next load.
    bool aaa_MonospacedFont() const { return aaa_MonospacedFont_; }
    void Setaaa_MonospacedFont(bool on) { aaa_MonospacedFont_ = on; }
    // The wrap width in characters (100), used within 40..200.
    std::int32_t aaa_WrapPos() const { return aaa_WrapPos_; }
    void Setaaa_WrapPos(std::int32_t pos) { aaa_WrapPos_ = pos; }
    // The wrap width is at most the visible width. Off by default.
    bool aaa_WrapAtBorder() const { return aaa_WrapAtBorder_; }
    void Setaaa_WrapAtBorder(bool on) { aaa_WrapAtBorder_ = on; }
    // Sender is the inner panel.
    TMyLinkClickEvent aaa_OnLinkClick;
    // Sender is the viewer, or the inner panel when a drag leaves a link.
    TMyLinkHoverEvent aaa_OnLinkHover;
    // Sender is the inner panel.
    TMyKeyDownEvent aaa_OnKeyDown;

    // Shows a page: laid out once at the wrap width, scrolled to the top,
    // nothing selected. The base folder is where relative image sources lie.
    // Of a page larger than kShownHtmlLimit only the beginning is laid out;
    // leftOutBytes counts bytes of the page that the caller left out itself,
    // after sHtml. With either, the page ends in a line that says how many
    // bytes were left out.
    void LoadHtml(const std::string& sHtml, const std::string& sPageUrl, const std::string& sBaseFolder,
                  std::size_t leftOutBytes = 0);
    void LoadHtmlText(const std::string& sHtml, const std::string& sPageUrl, const std::string& sBaseFolder,
                      std::size_t leftOutBytes = 0);
    // Empties the page; both bars hide.
    void Clear();
    void SetFocus();
    // Called once by the building form after the properties.
    void Loaded() override;
    void ApplyColors();
    void UpdateScrollBars();
    // n "x" widths of Consolas (or the fixed stand-in) at 10 points.
    int WrapWidthToPixels(int n);

    const std::string& Content() const { return content_; }
    bool IsHtml() const { return isHtml_; }
    const std::string& PageUrl() const { return pageUrl_; }
    const std::string& BaseFolder() const { return baseFolder_; }
    // The bytes after Content that the loader left out.
    std::size_t LeftOutBytes() const { return leftOutBytes_; }
    // Images wanted for the next load (the developer's switch).
    bool ShowImagesRequest() const { return showImagesRequest_; }
    void SetShowImagesRequest(bool on) { showImagesRequest_ = on; }
    // Images are laid out and drawn for the current page.
    bool ShowImages() const { return showImages_; }

    TInnerPanel* InnerPanel() const { return inner_; }
    TWVScrollBar* VertScrollBar() const { return vertBar_; }
    TWVScrollBar* HorzScrollBar() const { return horzBar_; }
    QWidget* LeftMargin() const { return leftMargin_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PrepareLook() override;
    void Paint(TCanvas& canvas) override;

private:
    // After a new layout: the window rebuilt, both bars at their start, the
    // bars updated, everything repainted.
    void ShowNewPage();
    void ScrollBarChange();
    void ResetLeftMargin();

    bool aaa_Border_ = true;
    bool aaa_MonospacedFont_ = false;
    std::int32_t aaa_WrapPos_ = 100;
    bool aaa_WrapAtBorder_ = false;
    std::string content_;
    bool isHtml_ = false;
    std::string pageUrl_;
    std::string baseFolder_;
    std::size_t leftOutBytes_ = 0;
    bool showImagesRequest_ = false;
    bool showImages_ = false;
    QSize loadedSize_{-1, -1};
    bool loaded_ = false;

    TWVScrollBar* vertBar_;
    QWidget* horzFrame_;
    TWVScrollBar* horzBar_;
    TPanel* host_;
    TInnerPanel* inner_;
    TPanel* leftMargin_;
};
