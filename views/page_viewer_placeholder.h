#pragma once
// A plain stand-in behind TPageViewer: the page drawn by Qt's own rich-text
// browser, links reported instead of followed, nothing loaded from outside
// (no images, no style sheets, no frames). It keeps what it was given, as
// the viewer keeps its page.

#include <string>

#include <QWidget>

#include "views/page_viewer.h"

class QTextBrowser;

class TPagePlaceholder : public QWidget, public TPageViewer {
    Q_OBJECT
public:
    explicit TPagePlaceholder(QWidget* parent = nullptr);
    ~TPagePlaceholder() override;

    QWidget* Widget() override { return this; }
    void Clear() override;
    void LoadHtml(const std::string& sHtml, const std::string& sPageUrl, const std::string& sBaseFolder) override;
    void Setaaa_Border(bool on) override;
    void Setaaa_WrapAtBorder(bool on) override;
    void Setaaa_OnLinkClick(TLinkEvent handler) override { onLinkClick_ = std::move(handler); }
    void Setaaa_OnLinkHover(TLinkEvent handler) override { onLinkHover_ = std::move(handler); }

    bool aaa_Border() const { return border_; }
    bool aaa_WrapAtBorder() const { return wrapAtBorder_; }
    // The page last loaded ("" and False after Clear), with the addresses it
    // came with.
    const std::string& Content() const { return content_; }
    bool IsHtml() const { return isHtml_; }
    const std::string& PageUrl() const { return pageUrl_; }
    const std::string& BaseFolder() const { return baseFolder_; }
    // The drawing browser inside.
    QTextBrowser* Browser() const { return browser_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTextBrowser* browser_;
    bool border_ = true;
    bool wrapAtBorder_ = false;
    std::string content_;
    bool isHtml_ = false;
    std::string pageUrl_;
    std::string baseFolder_;
    TLinkEvent onLinkClick_;
    TLinkEvent onLinkHover_;
};
