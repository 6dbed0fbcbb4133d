/*
 * Shows an HTML page in a text browser that only draws. Clicks and hovering go out through the
 * handlers as link texts and open nothing, and the browser's requests for resources get an empty
 * answer. The widget itself fills its ground and paints the frame around the browser.
 */
#include "views/page_viewer_placeholder.h"

#include <QPainter>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include "controls/align.h"
#include "foundation/colors.h"

namespace {

// The wrap width without wrapping at the border, in characters.
constexpr int kWrapColumns = 100;

// Loads nothing: a page shown here never reaches out for its images, style
// sheets or frames, neither on disk nor elsewhere.
class TOfflineBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int /*type*/, const QUrl& /*name*/) override { return {}; }
};

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The result points to the second base class and may differ from the widget's address; Widget()
// gives the QWidget.
TPageViewer* CreatePageViewer(QWidget* parent) { return new TPagePlaceholder(parent); }

TPagePlaceholder::TPagePlaceholder(QWidget* parent) : QWidget(parent), browser_(new TOfflineBrowser(this)) {
    setObjectName(QStringLiteral("PagePlaceholder"));
    browser_->setObjectName(QStringLiteral("PageBrowser"));
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->setUndoRedoEnabled(false);
    SetAlign(browser_, TAlign::alClient);
    // The handler is looked up at the moment of the click, so it may be set later or not at all.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (onLinkClick_) onLinkClick_(this, link.toString().toStdString());
    });
    // An empty link when the mouse leaves a link.
    connect(browser_, &QTextBrowser::highlighted, this, [this](const QUrl& link) {
        if (onLinkHover_) onLinkHover_(this, link.toString().toStdString());
    });
    Setaaa_Border(true);
    Setaaa_WrapAtBorder(false);
}

TPagePlaceholder::~TPagePlaceholder() = default;

void TPagePlaceholder::Clear() {
    browser_->clear();
    content_.clear();
    pageUrl_.clear();
    isHtml_ = false;
}

void TPagePlaceholder::LoadHtml(const std::string& sHtml, const std::string& sPageUrl, const std::string& sBaseFolder) {
    content_ = sHtml;
    pageUrl_ = sPageUrl;
    baseFolder_ = sBaseFolder;
    isHtml_ = true;
    // The browser gets neither address; both are only kept for PageUrl and BaseFolder.
    browser_->setHtml(Q(sHtml));
}

void TPagePlaceholder::Setaaa_Border(bool on) {
    border_ = on;
    const int margin = on ? 1 : 0;
    setContentsMargins(margin, margin, margin, margin);
    update();
}

void TPagePlaceholder::Setaaa_WrapAtBorder(bool on) {
    wrapAtBorder_ = on;
    if (on) {
        browser_->setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        browser_->setLineWrapMode(QTextEdit::FixedColumnWidth);
        // In this mode the number counts characters, not pixels.
        browser_->setLineWrapColumnOrWidth(kWrapColumns);
    }
}

void TPagePlaceholder::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(clBtnFace));
    if (!border_) return;
    painter.setPen(ColorToQColor(clBtnShadow));
    // drawRect covers one pixel more than the rectangle's width and height: a widget of 300 by 150
    // needs 299 by 149 to keep the right and bottom edges inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
