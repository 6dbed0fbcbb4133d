#pragma once
// The label whose caption is caption HTML: bold, italic, underline, fonts,
// colours, line breaks, bullets and live links. It can follow its text's
// height, show the pale information look or a frame, and reports a click on
// a link through OnLinkClick.

#include <functional>
#include <string>

#include <QCursor>

#include "controls/label.h"
#include "foundation/colors.h"
#include "foundation/simple_html.h"

// The caption in a font tag of `face` at `size` points: how the controls
// with HTML captions hand their own font to the HTML drawing.
std::string WrapCaptionInFont(const std::string& caption, const std::string& face, int size);

// Sender is the label; href is the link's target as the tag gives it.
using TQVHtmlClickEvent = std::function<void(QObject* sender, const std::string& href)>;

class TQVHtmLabel : public TLabel {
    Q_OBJECT
public:
    explicit TQVHtmLabel(QWidget* parent = nullptr);

    // The caption HTML; the label never lays it out as Qt rich text.
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    // Before each paint the height becomes the height the text needs.
    bool aaa_AutoSizeVertical() const { return aaa_AutoSizeVertical_; }
    void Setaaa_AutoSizeVertical(bool on);
    // A one-pixel frame around the client area.
    bool aaa_Border() const { return aaa_Border_; }
    void Setaaa_Border(bool on);
    // The frame's colour unless themed (clBtnShadow).
    TColor aaa_BorderColor() const { return aaa_BorderColor_; }
    void Setaaa_BorderColor(TColor color);
    // clBtnFace background and a clBtnShadow frame.
    bool aaa_Themed() const { return aaa_Themed_; }
    void Setaaa_Themed(bool on);
    // Lines wrap at the right edge (on by default).
    bool aaa_WordWrap() const { return aaa_WordWrap_; }
    void Setaaa_WordWrap(bool on);
    // Tahoma 8 instead of the label's font.
    bool aaa_ForceTahomaFont() const { return aaa_ForceTahomaFont_; }
    void Setaaa_ForceTahomaFont(bool on);
    // The pale yellow information background.
    bool aaa_InfoStyle() const { return aaa_InfoStyle_; }
    void Setaaa_InfoStyle(bool on);
    // Inner margin in pixels as they are (not scaled); 0 or less: automatic.
    int aaa_Indent() const { return aaa_Indent_; }
    void Setaaa_Indent(int pixels);

    // The label's own colour; setting it ends ParentColor. With ParentColor
    // (the default) the parent shows through.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);
    // The pointer away from links (the arrow by default).
    QCursor Cursor() const { return cursor_; }
    void SetCursor(const QCursor& cursor);

    // Called once by the form that builds the label.
    void Loaded();

    // The caption as it goes to the HTML drawing: wrapped in a font tag of
    // the label's font, or of Tahoma 8.
    std::string HtmlText() const;
    // The margin of the HTML drawing.
    int HtmlMargin() const;
    // The link under a point of the client area; empty on none.
    std::string LinkAt(QPoint pos) const;

    TQVHtmlClickEvent OnLinkClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    template <typename T>
    void Store(T& field, T value);
    // The colour behind the text; clNone when the parent shows through.
    TColor BackgroundColor() const;

    bool aaa_AutoSizeVertical_ = false;
    bool aaa_Border_ = false;
    TColor aaa_BorderColor_ = clBtnShadow;
    bool aaa_Themed_ = false;
    bool aaa_WordWrap_ = true;
    bool aaa_ForceTahomaFont_ = false;
    bool aaa_InfoStyle_ = false;
    int aaa_Indent_ = 0;
    TColor color_ = clDefault;
    bool parentColor_ = true;
    QCursor cursor_;
    // The caption's layout, kept for its measuring, drawing and link tests.
    mutable TSimpleHtmlKeptLayout htmlLayout_;
};
