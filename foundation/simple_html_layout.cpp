#include "foundation/simple_html_layout.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <QFontMetrics>

#include "foundation/default_font.h"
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

// Most words hold no reference; they skip the two decoders' copies.
std::string DecodeWord(const std::string& word) {
    if (word.find('&') == std::string::npos) return word;
    return DecodeHtmlEntities(DecodeBasicEntities(word));
}

// The point sizes a font tag may set. Far larger sizes overflow the font's
// pixel metrics and measure negative heights.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 500;

// A font's metrics can still overflow for a huge starting font of the
// caller's; no height or width measured from them is below 0.
int HeightOf(const TSimpleHtmlFont& font) { return std::max(0, font.Height); }
int WidthOf(const QFontMetrics& fm, const QString& text) { return std::max(0, fm.horizontalAdvance(text)); }

// The formatting that an opening tag saves and its closing tag restores.
struct TSavedState {
    TColor brushColor;
    bool brushFromTag;
    std::string fontName;
    int fontSize;
    TColor fontColor;
    TFontStyles fontStyle;
};

// One caption's layout: the pen, the words and the tag being read.
class TLayoutBuilder {
public:
    TLayoutBuilder(TCanvas& canvas, std::int32_t width, bool wordWrap, std::int32_t margin)
        : canvas_(canvas), width_(width), wordWrap_(wordWrap), margin_(margin) {}

    TSimpleHtmlLayout Run(const std::string& text);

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
    void StartSegment();
    void FinishSegment();
    // The layout's entry for the canvas's current font, found again only
    // after a tag changed the font. Each font is measured with metrics made
    // once per caption, so a font a closing tag returns to costs nothing.
    std::size_t CurrentFont();
    void FontChanged() { fontKnown_ = false; }

    TCanvas& canvas_;
    const std::int32_t width_;
    const bool wordWrap_;
    const std::int32_t margin_;

    TSimpleHtmlLayout layout_;
    std::vector<QFontMetrics> metrics_;  // beside layout_.Fonts
    std::size_t font_ = 0;
    bool fontKnown_ = false;

    int penX_ = 0;
    int penY_ = 0;
    int widest_ = 0;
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
    // The brush colour is one a background tag set, not the canvas's own.
    bool brushFromTag_ = false;
    std::vector<TSavedState> saved_;
};

TSimpleHtmlLayout TLayoutBuilder::Run(const std::string& source) {
    // Line breaks in the source mean nothing: they are deleted, not turned
    // into blanks.
    std::string text = RemoveChar(RemoveChar(source, '\r'), '\n');
    text = StrReplaceAll(text, "<li>", "\xE2\x80\xA2 ", true);
    if (text.empty() || text.front() != '<')
        text = "<font face=\"" + GetDefaultFontName() + "\" size=\"" + std::to_string(GetDefaultFontSize()) + "\">" +
               text + "</font>";

    penX_ = margin_;
    penY_ = margin_;
    widest_ = penX_;
    canvas_.Brush.Style = TBrushStyle::bsClear;

    const std::string_view view(text);
    for (std::size_t i = 0; i < view.size(); ++i) {
        if (inTag_)
            ScanTag(view[i]);
        else
            ScanText(view[i], view, i);
    }
    FlushWord();
    layout_.Width = std::max(widest_, penX_);
    layout_.TextHeight = (penY_ - margin_) + lineHeight_;
    canvas_.Brush.Style = TBrushStyle::bsSolid;

    // The name's height in the font in force at the end; no tag, no height.
    const int nameHeight = tagName_.empty() ? 0 : HeightOf(layout_.Fonts[CurrentFont()]);
    layout_.Height = penY_ + nameHeight;
    layout_.EndFont = canvas_.Font;
    layout_.EndBrushFromTag = brushFromTag_;
    layout_.EndBrushColor = canvas_.Brush.Color;
    return std::move(layout_);
}

void TLayoutBuilder::ScanText(char c, std::string_view text, std::size_t pos) {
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

void TLayoutBuilder::ScanTag(char c) {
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

void TLayoutBuilder::EndTag() {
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

void TLayoutBuilder::OpenOrClose() {
    const TTag tag = IdentifyTag(tagName_);
    if (closing_ && tag != TTag::Br)
        CloseTag(tag);
    else
        OpenTag(tag);
}

void TLayoutBuilder::OpenTag(TTag tag) {
    if (tag == TTag::Br) {
        LineBreak();
        return;
    }
    TFont& font = canvas_.Font;
    saved_.push_back({canvas_.Brush.Color, brushFromTag_, font.Name, font.Size, font.Color, font.Style});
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

void TLayoutBuilder::CloseTag(TTag tag) {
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
        brushFromTag_ = state.brushFromTag;
        canvas_.Brush.Style = TBrushStyle::bsClear;
    }
}

void TLayoutBuilder::ApplyAttribute() {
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
                brushFromTag_ = true;
                canvas_.Brush.Style = TBrushStyle::bsSolid;
            }
            break;
        default:
            break;
    }
}

void TLayoutBuilder::LineBreak() {
    penX_ = margin_;
    penY_ += lineHeight_ != 0 ? lineHeight_ : HeightOf(layout_.Fonts[CurrentFont()]);
    lineHeight_ = 0;
}

void TLayoutBuilder::FlushWord() {
    const std::string word = DecodeWord(word_);
    word_.clear();
    int w = 0;
    int h = 0;
    QString text;
    std::size_t font = 0;
    if (!word.empty()) {
        font = CurrentFont();
        text = QString::fromUtf8(word);
        w = WidthOf(metrics_[font], text);
        h = HeightOf(layout_.Fonts[font]);
    }
    if (wordWrap_ && penX_ + w > width_ - margin_) {
        if (inLink_) FinishSegment();
        penX_ = margin_;
        penY_ += lineHeight_;
        lineHeight_ = 0;
        if (inLink_) StartSegment();
        // Blanks never start a line.
        if (word.find_first_not_of(' ') == std::string::npos) return;
    }
    if (w > 0) {
        // A word lower than the tallest one so far on its line sits on the
        // same bottom; earlier words do not move for a taller one.
        const bool onBackground = canvas_.Brush.Style == TBrushStyle::bsSolid;
        const bool blank = word.find_first_not_of(' ') == std::string::npos;
        layout_.Words.push_back({std::move(text), penX_, std::max(penY_, penY_ + lineHeight_ - h), w, font,
                                 canvas_.Font.Color, onBackground, canvas_.Brush.Color, blank});
    }
    penX_ += w;
    widest_ = std::max(widest_, penX_);
    tallestWord_ = std::max(tallestWord_, h);
    lineHeight_ = std::max(lineHeight_, h);
}

std::size_t TLayoutBuilder::CurrentFont() {
    if (fontKnown_) return font_;
    const TFont& wanted = canvas_.Font;
    const auto same = [&wanted](const TSimpleHtmlFont& f) {
        return f.Font.Name == wanted.Name && f.Font.Size == wanted.Size && f.Font.Style == wanted.Style;
    };
    const auto found = std::find_if(layout_.Fonts.begin(), layout_.Fonts.end(), same);
    if (found != layout_.Fonts.end()) {
        font_ = static_cast<std::size_t>(found - layout_.Fonts.begin());
    } else {
        const QFontMetrics fm = canvas_.Metrics();
        layout_.Fonts.push_back({wanted, canvas_.QtFont(), fm.ascent(), fm.height()});
        metrics_.push_back(fm);
        font_ = layout_.Fonts.size() - 1;
    }
    fontKnown_ = true;
    return font_;
}

void TLayoutBuilder::StartSegment() {
    segLeft_ = penX_;
    segTop_ = penY_;
}

void TLayoutBuilder::FinishSegment() {
    layout_.Links.push_back({segLeft_, segTop_, penX_, penY_ + tallestWord_, std::string(WithoutQuotes(attrValue_))});
}

}  // namespace

TSimpleHtmlLayout LayOutSimpleHtml(TCanvas& canvas, const std::string& text, std::int32_t width, bool wordWrap,
                                   std::int32_t margin) {
    TLayoutBuilder builder(canvas, width, wordWrap, margin);
    return builder.Run(text);
}
