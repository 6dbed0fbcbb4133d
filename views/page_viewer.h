#pragma once
// A control that shows one HTML page for reading: the page of a URL that
// was fetched by hand. Its owner talks to it only through this interface,
// so the control behind it can be exchanged without touching the owner.
// Main thread only.

#include <functional>
#include <string>

class QObject;
class QWidget;

class TPageViewer {
public:
    // (sender, link): the link as the page names it.
    using TLinkEvent = std::function<void(QObject* Sender, const std::string& sUrl)>;

    virtual ~TPageViewer() = default;

    // The control itself, for placing it on a form (its Qt parent owns it).
    virtual QWidget* Widget() = 0;

    // Shows no page.
    virtual void Clear() = 0;
    // Shows the page. pageUrl: the page's own address; baseFolder: the
    // folder of relative image sources. Either may be empty, and then
    // relative links and images stay unresolved.
    virtual void LoadHtml(const std::string& sHtml, const std::string& sPageUrl, const std::string& sBaseFolder) = 0;

    // A one-pixel frame around the page (on by default).
    virtual void Setaaa_Border(bool on) = 0;
    // The text wraps at the visible width (off by default).
    virtual void Setaaa_WrapAtBorder(bool on) = 0;

    // A link of the page was clicked.
    virtual void Setaaa_OnLinkClick(TLinkEvent handler) = 0;
    // The link under the mouse changed; an empty link: none is under it.
    virtual void Setaaa_OnLinkHover(TLinkEvent handler) = 0;
};

// Makes the page control as a child of parent; parent owns it.
TPageViewer* CreatePageViewer(QWidget* parent);
