#include "foundation/simple_html.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <QPainter>

#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/html_entities.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"

namespace {

// The tag openers that start markup; every other "<" is text. "<a",
// "<font" and "<background" need their blank.
constexpr std::array<std::string_view, 13> kOpeners = {"<br>",    "<b>",          "</b>",         "<u>",  "</u>",
                                                       "<i>",     "</i>",         "<a ",          "</a>", "<font ",
                                                       "</font>", "<background ", "</background>"};

enum class TTag { Other, A, B, Br, Font, I, U, Background };

TTag IdentifyTag(std::string_view name) {
    struct Entry {
        std::string_view name;
        TTag tag;
    };
    static constexpr std::array<Entry, 7> kTags = {{{"a", TTag::A},
                                                    {"b", TTag::B},
                                                    {"br", TTag::Br},
                                                    {"font", TTag::Font},
                                                    {"i", TTag::I},
                                                    {"u", TTag::U},
                                                    {"background", TTag::Background}}};
    for (const Entry& e : kTags)
        if (AsciiSameText(name, e.name)) return e.tag;
    return TTag::Other;
}

bool IsOpenerAt(std::string_view text, std::size_t pos) {
    const std::string_view rest = text.substr(pos);
    for (std::string_view opener : kOpeners)
        if (AsciiStartsText(rest, opener)) return true;
    return false;
}

bool IsBreakChar(char c) {
    switch (c) {
        case '.':
        case ',':
        case ';':
        case '/':
        case '\\':
        case '?':
        case '!':
            return true;
        default:
            return false;
    }
}

// One leading and one trailing double quote removed.
std::string_view WithoutQuotes(std::string_view v) {
    if (!v.empty() && v.front() == '"') v.remove_prefix(1);
    if (!v.empty() && v.back() == '"') v.remove_suffix(1);
    return v;
}

TColor HtmlColor(std::string_view value) { return HexRgbToColor(RemoveChar(value, '#')); }

// The point sizes a font tag may set. Far larger sizes overflow the font's
// pixel metrics and measure negative heights.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 500;

// A font's metrics can still overflow for a huge starting font of the
// caller's; no height or width measured from them is below 0.
int HeightOf(const QFontMetrics& fm) { return std::max(0, fm.height()); }
int WidthOf(const QFontMetrics& fm, const QString& text) { return std::max(0, fm.horizontalAdvance(text)); }

// The formatting that an opening tag saves and its closing tag restores.
struct TSavedState {
    TColor brushColor;
    std::string fontName;
    int fontSize;
    TColor fontColor;
    TFontStyles fontStyle;
};

// One call's layout: the pen, the words and the tag being read.
class THtmlLayout {
public:
    THtmlLayout(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, bool wordWrap, QPoint mousePos, int margin,
                bool draw, bool linkTest)
        : info_(info),
          canvas_(canvas),
          rect_(rect),
          wordWrap_(wordWrap),
          mousePos_(mousePos),
          margin_(margin),
          draw_(draw),
          linkTest_(linkTest && !draw) {}

    void Run(const std::string& text);

private:
    void ScanText(char c, std::string_view text, std::size_t pos);
    void ScanTag(char c);
    void EndTag();
    void OpenOrClose();
    void OpenTag(TTag tag);
    void CloseTag(TTag tag);
    void ApplyAttribute();
    void LineBreak();
    void FlushWord();
    void DrawWord(int x, int y, const QString& text, int width);
    void StartSegment();
    void FinishSegment();
    // The canvas's metrics for its current font, made again only after a
    // tag changed the font: words are measured without building a font
    // each time.
    const QFontMetrics& Metrics();
    void FontChanged() { metrics_.reset(); }

    TMyDrawHtmlInfo& info_;
    TCanvas& canvas_;
    const TRect rect_;
    const bool wordWrap_;
    const QPoint mousePos_;
    const int margin_;
    const bool draw_;
    const bool linkTest_;

    int penX_ = 0;
    int penY_ = 0;
    int lineHeight_ = 0;
    int tallestWord_ = 0;
    std::string word_;
    std::string tagName_;
    std::string attrName_;
    std::string attrValue_;
    bool inTag_ = false;
    bool inQuotes_ = false;
    bool closing_ = false;
    bool inAttrName_ = false;
    bool inAttrValue_ = false;
    bool inLink_ = false;
    int segLeft_ = 0;
    int segTop_ = 0;
    std::vector<TSavedState> saved_;
    std::optional<QFontMetrics> metrics_;
};

void THtmlLayout::Run(const std::string& source) {
    // Line breaks in the source mean nothing: they are deleted, not turned
    // into blanks.
    std::string text = RemoveChar(RemoveChar(source, '\r'), '\n');
    text = StrReplaceAll(text, "<li>", "\xE2\x80\xA2 ", true);
    if (text.empty() || text.front() != '<')
        text = "<font face=\"" + GetDefaultFontName() + "\" size=\"" + std::to_string(GetDefaultFontSize()) + "\">" +
               text + "</font>";

    info_ = TMyDrawHtmlInfo{};
    penX_ = rect_.Left + margin_;
    penY_ = rect_.Top + margin_;
    canvas_.Brush.Style = TBrushStyle::bsClear;

    const std::string_view view(text);
    for (std::size_t i = 0; i < view.size(); ++i) {
        if (inTag_)
            ScanTag(view[i]);
        else
            ScanText(view[i], view, i);
    }
    FlushWord();
    info_.Width = std::max(info_.Width, penX_);
    info_.TextHeight = (penY_ - rect_.Top - margin_) + lineHeight_;
    canvas_.Brush.Style = TBrushStyle::bsSolid;

    // The name's height in the font in force at the end; no tag, no height.
    const int nameHeight = tagName_.empty() ? 0 : HeightOf(Metrics());
    info_.Height = (penY_ - rect_.Top) + nameHeight + std::max(ScaleForDpi(4), margin_);
}

void THtmlLayout::ScanText(char c, std::string_view text, std::size_t pos) {
    if (c == ' ') {
        word_ += c;
        FlushWord();
    } else if (c == '<' && IsOpenerAt(text, pos)) {
        inTag_ = true;
        tagName_.clear();
        FlushWord();
    } else if (IsBreakChar(c)) {
        word_ += c;
        FlushWord();
    } else {
        word_ += c;
    }
}

void THtmlLayout::ScanTag(char c) {
    if (c == '>') {
        EndTag();
    } else if (c == ' ' && !inQuotes_) {
        // An opener takes effect at the blank behind its name, an attribute
        // at the blank behind its value.
        if (inAttrValue_)
            ApplyAttribute();
        else
            OpenOrClose();
        attrName_.clear();
        attrValue_.clear();
        inAttrValue_ = false;
        inAttrName_ = true;
    } else if (c == '=' && !inQuotes_) {
        inAttrValue_ = true;
        inAttrName_ = false;
        attrValue_.clear();
    } else if (c == '/' && !inQuotes_) {
        closing_ = true;
    } else {
        if (c == '"') inQuotes_ = !inQuotes_;
        if (inAttrValue_)
            attrValue_ += c;
        else if (inAttrName_)
            attrName_ += c;
        else
            tagName_ += c;
    }
}

void THtmlLayout::EndTag() {
    const TTag tag = IdentifyTag(tagName_);
    if (inAttrValue_)
        ApplyAttribute();
    else
        OpenOrClose();
    inTag_ = false;
    inAttrName_ = false;
    inAttrValue_ = false;
    if (!closing_)
        inLink_ = tag == TTag::A;
    else if (tag == TTag::A)
        inLink_ = false;
    closing_ = false;
    if (tag == TTag::A) FinishSegment();
}

void THtmlLayout::OpenOrClose() {
    const TTag tag = IdentifyTag(tagName_);
    if (closing_ && tag != TTag::Br)
        CloseTag(tag);
    else
        OpenTag(tag);
}

void THtmlLayout::OpenTag(TTag tag) {
    if (tag == TTag::Br) {
        LineBreak();
        return;
    }
    TFont& font = canvas_.Font;
    saved_.push_back({canvas_.Brush.Color, font.Name, font.Size, font.Color, font.Style});
    FontChanged();
    switch (tag) {
        case TTag::A:
            font.Style |= fsUnderline;
            font.Color = clBlue;
            StartSegment();
            break;
        case TTag::B:
            font.Style |= fsBold;
            break;
        case TTag::I:
            font.Style |= fsItalic;
            break;
        case TTag::U:
            font.Style |= fsUnderline;
            break;
        default:
            break;
    }
}

void THtmlLayout::CloseTag(TTag tag) {
    // Whatever tag saved the state on top, its closing partner restores it.
    if (saved_.empty()) {
        if (tag == TTag::Background) canvas_.Brush.Style = TBrushStyle::bsClear;
        return;
    }
    const TSavedState state = std::move(saved_.back());
    saved_.pop_back();
    TFont& font = canvas_.Font;
    font.Name = state.fontName;
    font.Size = state.fontSize;
    font.Color = state.fontColor;
    font.Style = state.fontStyle;
    FontChanged();
    if (tag == TTag::Background) {
        canvas_.Brush.Color = state.brushColor;
        canvas_.Brush.Style = TBrushStyle::bsClear;
    }
}

void THtmlLayout::ApplyAttribute() {
    const std::string_view value = WithoutQuotes(attrValue_);
    FontChanged();
    switch (IdentifyTag(tagName_)) {
        case TTag::Font:
            if (AsciiSameText(attrName_, "color"))
                canvas_.Font.Color = HtmlColor(value);
            else if (AsciiSameText(attrName_, "size")) {
                // A size out of range or without digits keeps the size in force.
                const int size = DigitsToIntDef(value, 0);
                if (size >= kMinFontSize && size <= kMaxFontSize) canvas_.Font.Size = size;
            } else if (AsciiSameText(attrName_, "face"))
                canvas_.Font.Name = std::string(value);
            break;
        case TTag::Background:
            if (AsciiSameText(attrName_, "color")) {
                // A solid brush puts the words inside on that colour.
                canvas_.Brush.Color = HtmlColor(value);
                canvas_.Brush.Style = TBrushStyle::bsSolid;
            }
            break;
        default:
            break;
    }
}

void THtmlLayout::LineBreak() {
    penX_ = rect_.Left + margin_;
    penY_ += lineHeight_ != 0 ? lineHeight_ : HeightOf(Metrics());
    lineHeight_ = 0;
}

void THtmlLayout::FlushWord() {
    std::string word = DecodeHtmlEntities(DecodeBasicEntities(word_));
    word_.clear();
    int w = 0;
    int h = 0;
    QString text;
    if (!word.empty()) {
        const QFontMetrics& fm = Metrics();
        text = QString::fromUtf8(word);
        w = WidthOf(fm, text);
        h = HeightOf(fm);
    }
    if (wordWrap_ && penX_ + w > rect_.Right - margin_) {
        if (inLink_) FinishSegment();
        penX_ = rect_.Left + margin_;
        penY_ += lineHeight_;
        lineHeight_ = 0;
        if (inLink_) StartSegment();
        // Blanks never start a line.
        if (word.find_first_not_of(' ') == std::string::npos) return;
    }
    if (draw_ && w > 0) DrawWord(penX_, std::max(penY_, penY_ + lineHeight_ - h), text, w);
    penX_ += w;
    info_.Width = std::max(info_.Width, penX_);
    tallestWord_ = std::max(tallestWord_, h);
    lineHeight_ = std::max(lineHeight_, h);
}

// TextOut's output with the width already measured: measuring a word is
// as costly as drawing it, and every caption is drawn on every paint.
void THtmlLayout::DrawWord(int x, int y, const QString& text, int width) {
    QPainter* painter = canvas_.Painter();
    if (painter == nullptr) return;
    const QFontMetrics& fm = Metrics();
    if (canvas_.Brush.Style == TBrushStyle::bsSolid)
        painter->fillRect(QRect(x, y, width, fm.height()), ColorToQColor(canvas_.Brush.Color));
    painter->setPen(ColorToQColor(canvas_.Font.Color));
    painter->drawText(QPoint(x, y + fm.ascent()), text);
}

const QFontMetrics& THtmlLayout::Metrics() {
    if (!metrics_) metrics_.emplace(canvas_.Metrics());
    return *metrics_;
}

void THtmlLayout::StartSegment() {
    segLeft_ = penX_ - rect_.Left;
    segTop_ = penY_ - rect_.Top;
}

void THtmlLayout::FinishSegment() {
    if (!linkTest_) return;
    const int right = penX_ - rect_.Left;
    const int bottom = penY_ + tallestWord_ - rect_.Top;
    // Left and top edges inside, right and bottom outside; a later segment
    // under the point wins.
    if (mousePos_.x() >= segLeft_ && mousePos_.x() < right && mousePos_.y() >= segTop_ && mousePos_.y() < bottom)
        info_.Link = std::string(WithoutQuotes(attrValue_));
}

void RunLayout(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text, bool wordWrap,
               QPoint mousePos, std::int32_t margin, bool draw, bool linkTest) {
    THtmlLayout layout(info, canvas, rect, wordWrap, mousePos, margin, draw, linkTest);
    layout.Run(text);
}

}  // namespace

void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text, bool wordWrap,
                    QPoint mousePos, std::int32_t margin, bool draw) {
    RunLayout(info, canvas, rect, text, wordWrap, mousePos, margin, draw, true);
}

void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& html,
                    bool measureOnly, QPoint mousePos, std::int32_t offset, bool /*dark*/, bool noLinkTest) {
    RunLayout(info, canvas, rect, html, true, mousePos, offset, !measureOnly, !noLinkTest);
}
