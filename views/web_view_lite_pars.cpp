// The line builder of the light viewer's layout: lines, runs, wrapping,
// measuring, table box alignment and the visible-window copy.

#include "views/web_view_lite_pars.h"

#include <algorithm>

#include <QString>

#include "foundation/dpi_scaling.h"
#include "views/shown_beginning.h"

namespace {

// Bounds the colour stack and the line-background stack, so deeply nested markup cannot grow them
// without end.
constexpr std::size_t kMaxStackEntries = 100;
// A box line is indented by one blank per table level up to this number: level 3 gives three
// blanks, level 50 gives 20.
constexpr int kMaxBoxIndent = 20;
// Counted separately for the plain and the bold cache. A cache that reaches it is emptied as a
// whole.
constexpr std::size_t kMaxCachedWidths = 100000;

// AddWords splits at ' ' alone, but a word may still end in a tab or line break. Counting those as
// blanks keeps FlushPendingSpace from adding a second gap.
bool IsWordEndBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The blank and the printable ASCII characters that are neither letters nor
// digits: each is a piece of its own in the visible window.
bool IsPunctuation(unsigned char c) {
    // Bytes of 128 and above match no range, so a multi-byte UTF-8 character is not split here.
    // The underscore (95) is in range: "a_b" becomes three pieces.
    return c == ' ' || (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// The text without its leading blanks and control characters.
std::string_view TrimLeadingBelow33(std::string_view s) {
    // The cast matters where char is signed: UTF-8 bytes above 127 would be negative there and be
    // trimmed as if they were control characters.
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 33) ++i;
    return s.substr(i);
}

// Restores the canvas font's style when it goes out of scope, also when
// measuring throws.
class TStyleRestore {
public:
    // The style is saved on construction, so the guard must exist before the style is changed.
    explicit TStyleRestore(TCanvas* canvas) : canvas_(canvas), style_(canvas->Font.Style) {}
    ~TStyleRestore() { canvas_->Font.Style = style_; }
    TStyleRestore(const TStyleRestore&) = delete;
    TStyleRestore& operator=(const TStyleRestore&) = delete;

private:
    TCanvas* canvas_;
    TFontStyles style_;
};

// Word-mode pieces: a maximal run of non-punctuation bytes, or one
// punctuation character.
template <typename F>
void ForEachWordPiece(std::string_view s, F&& takePiece) {
    // For example "don't stop" gives "don", "'", "t", " " and "stop". The pieces joined together
    // are the input again, and an empty input gives none.
    std::size_t i = 0;
    while (i < s.size()) {
        if (IsPunctuation(static_cast<unsigned char>(s[i]))) {
            takePiece(s.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && !IsPunctuation(static_cast<unsigned char>(s[j]))) ++j;
        takePiece(s.substr(i, j - i));
        i = j;
    }
}

// Character-mode pieces: ASCII characters one by one; a run of non-ASCII
// characters is one piece, together with a non-punctuation ASCII character
// directly before it.
template <typename F>
void ForEachCharPiece(std::string_view s, F&& takePiece) {
    // Looks one byte ahead to decide whether a piece ends. In "aéb" the "a" is followed by a byte
    // above 127 and is held back, the first byte of "é" is held too, and its last byte sees "b"
    // coming and flushes "aé"; "b" then goes out alone.
    std::size_t start = 0;  // the accumulator is s[start, i)
    std::size_t i = 0;
    const auto flush = [&](std::size_t end) {
        if (end > start) takePiece(s.substr(start, end - start));
        start = end;
    };
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const bool hasNext = i + 1 < s.size();
        const auto next = hasNext ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (IsPunctuation(c)) {
            flush(i);
            takePiece(s.substr(i, 1));
            start = i + 1;
        } else if (i > start && hasNext && next < 128) {
            // The current byte still belongs to the run, hence i + 1; the ASCII byte after it
            // starts afresh.
            flush(i + 1);
        } else if (hasNext && next >= 128) {
            // appended; the accumulator grows
        } else if (c >= 128) {
            // appended
        } else {
            flush(i);
            takePiece(s.substr(i, 1));
            start = i + 1;
        }
        ++i;
    }
    // A run that reaches the end of the text has no ASCII byte behind it to trigger the flush, so
    // it is handed over here.
    flush(s.size());
}

}  // namespace

// ---- TWVLine ----

const TWVBlock* TWVLine::GetBlock(int index) const {
    if (index < 0 || index >= BlockCount()) return nullptr;
    return &Blocks[static_cast<std::size_t>(index)];
}

std::int32_t TWVLine::GetBoxRight(int level) const {
    return BoxRight[static_cast<std::size_t>(std::clamp(level, 0, wvBoxLevels - 1))];
}

void TWVLine::SetBoxRight(int level, std::int32_t value) {
    BoxRight[static_cast<std::size_t>(std::clamp(level, 0, wvBoxLevels - 1))] = value;
}

TWVBlock& TWVLine::AddBlock(std::string_view text, std::int32_t width, TColor fontColor, TColor backColor, bool bold,
                            bool underline, bool strikeOut, std::string_view link, bool isImage, bool largeImage,
                            std::int32_t elementIndex) {
    // Growing the vector can move the blocks, so a reference or pointer to an earlier one must not
    // be kept across this call. AddWords keeps an index for that reason.
    TWVBlock& b = Blocks.emplace_back();
    b.Text = text;
    b.Link = link;
    b.Bold = bold;
    b.Underline = underline;
    b.StrikeOut = strikeOut;
    b.FontColor = fontColor;
    b.BackColor = backColor;
    b.IsImage = isImage;
    b.LargeImage = largeImage;
    // X is taken before the line grows: blocks 30 and 20 wide get X 0 and 30, and LineWidth ends
    // at 50.
    b.X = LineWidth;
    b.Width = width;
    b.ElementIndex = elementIndex;
    LineWidth += width;
    if (!link.empty()) {
        b.Underline = true;
        // Text with a colour of its own keeps it inside a link. BuildVisibleLines can pass an
        // already recoloured block through here again without changing it.
        if (b.FontColor == wvDefaultTextColor) b.FontColor = wvLinkColor;
    }
    return b;
}

void TWVLine::AppendToBlock(TWVBlock& block, std::string_view text, std::int32_t width) {
    // The block must be the last on the line: the X of any block after it is not moved.
    block.Text.append(text);
    block.Width += width;
    LineWidth += width;
}

// ---- right-to-left detection ----

bool IsRtlChar(char16_t c) {
    return (c >= 0x0590 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x07C0 && c <= 0x085F) ||
           (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFB4F) || (c >= 0xFE70 && c <= 0xFEFF) || c == 0x200F;
}

bool HasRtlText(std::string_view text) {
    // Plain ASCII cannot hold a right-to-left character, so the conversion to UTF-16 is spared for
    // such text.
    const bool ascii =
        std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; });
    if (ascii) return false;
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const QChar c : wide) {
        const char16_t u = c.unicode();
        if (u > 127 && IsRtlChar(u)) return true;
    }
    return false;
}

// ---- TWVPars: life and queries ----

TWVPars::TWVPars(TCanvas* canvas) : canvas_(canvas), unwrappedLimit_(ScaleForDpi(2048)) {}

TWVPars::~TWVPars() { FreeLines(); }

void TWVPars::FreeLines() {
    // Last to first.
    while (!lines_.empty()) lines_.pop_back();
    // currentLine_ points into lines_ without owning, so it must not outlive them.
    currentLine_ = nullptr;
}

void TWVPars::Clear() { ResetState(); }

TWVLine* TWVPars::GetLine(int index) const {
    if (!LineExists(index)) return nullptr;
    return lines_[static_cast<std::size_t>(index)].get();
}

// BoxMarker raises maxBoxLevel_, and BuildVisibleLines leaves it at 0. The question therefore has
// to go to the page layout, not to the visible-window copy.
bool TWVPars::HasColumnBoxes() const { return parser_.HasTables() && maxBoxLevel_ > 0; }

// ---- measuring ----

TWVPars::TMetricsCache& TWVPars::MetricsFor(bool bold) {
    // The font is compared with its style reduced to bold or plain and its colour zeroed, so
    // recolouring or underlining the canvas font does not throw away the measured widths.
    TMetricsCache& cache = bold ? boldMetrics_ : plainMetrics_;
    TFont wanted = canvas_->Font;
    wanted.Style = bold ? fsBold : 0;
    wanted.Color = 0;  // the colour does not change a width
    if (!cache.Valid || !(cache.Font == wanted)) {
        TStyleRestore restore(canvas_);
        canvas_->Font.Style = wanted.Style;
        // Cleared before the rebuild: if measuring throws, the half-filled cache is rebuilt on the
        // next call instead of being used.
        cache.Valid = false;
        cache.Widths.clear();
        cache.Metrics.emplace(canvas_->Metrics());
        cache.Font = wanted;
        cache.Valid = true;
    }
    return cache;
}

std::int32_t TWVPars::TextWidth(std::string_view text, bool bold) {
    if (text.empty()) return 0;
    TMetricsCache& cache = MetricsFor(bold);
    // The transparent hash lets the map be searched by string_view, without building a std::string
    // for each lookup.
    if (const auto it = cache.Widths.find(text); it != cache.Widths.end()) return it->second;
    const std::int32_t width =
        cache.Metrics->horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Bounded: a page of ever new words does not grow the cache without end.
    if (cache.Widths.size() >= kMaxCachedWidths) cache.Widths.clear();
    cache.Widths.emplace(text, width);
    return width;
}

std::int32_t TWVPars::CharWidth(std::string_view text, bool bold) {
    if (text.empty()) return 0;
    // Looks at the first byte alone, so "ab" would get the width of "a". The tables hold zeros
    // until InitCharWidths has run.
    const auto first = static_cast<unsigned char>(text[0]);
    if (first >= 128) return TextWidth(text, bold);
    return bold ? boldWidths_[first] : plainWidths_[first];
}

void TWVPars::InitCharWidths() {
    const auto fill = [](const QFontMetrics& metrics, std::array<std::int32_t, 128>& widths) {
        for (int code = 0; code < 128; ++code) {
            const QChar c = code < 32 ? QChar(u'_') : QChar(static_cast<char16_t>(code));
            widths[static_cast<std::size_t>(code)] = metrics.horizontalAdvance(QString(c));
        }
    };
    {
        const QFontMetrics current = canvas_->Metrics();
        fill(current, plainWidths_);
    }
    fill(*MetricsFor(true).Metrics, boldWidths_);
    canvas_->Font.Style = 0;
    // Taken again here, so the limit follows the display scaling of this moment rather than that
    // of construction.
    unwrappedLimit_ = ScaleForDpi(2048);
}

// ---- the line builder ----

void TWVPars::ResetState() {
    // Leaves no current line; NewLine and AddWords begin one themselves when they find none.
    // WidthPx, ShowImages, the parser and the measured widths survive the reset.
    FreeLines();
    itemCount_ = 0;
    maxLineWidth_ = 0;
    maxBoxLevel_ = 0;
    EmptyLineCount = 0;
    PendingSpace = false;
    EndsWithBlank = false;
    BulletPending = false;
    CellSeparatorPending = false;
    RuleDone = false;
    ImageMode = false;
    LargeImageMode = false;
    NoBreak = false;
    BoldLevel = 0;
    UnderlineLevel = 0;
    StrikeLevel = 0;
    BoxLevel = 0;
    CellCount = 0;
    IndentLevel = 0;
    PreMode = false;
    CodeMode = false;
    colors_.clear();
    lineBacks_.clear();
    links_.clear();
    zov_ = TZovState{};
}

void TWVPars::AddLine(std::int32_t boxLevel) {
    auto line = std::make_unique<TWVLine>();
    line->BoxLevel = boxLevel;
    // The background is fixed when the line begins; a PushLineBack after that shows from the next
    // line on. Each line is a heap object of its own, so currentLine_ stays valid while lines_
    // grows.
    line->BackColor = TopLineBack();
    currentLine_ = line.get();
    lines_.push_back(std::move(line));
}

void TWVPars::NewLine(bool force) {
    if (itemCount_ == 0 && !force) return;
    if (currentLine_ == nullptr) {
        AddLine(BoxLevel);
        return;
    }
    if (currentLine_->LineWidth > 0) {
        EmptyLineCount = 0;
        PendingSpace = false;
        EndsWithBlank = false;
    }
    // A line's width enters the maximum when the line is ended, so the last line counts only after
    // a closing NewLine or BoxMarker.
    maxLineWidth_ = std::max(maxLineWidth_, currentLine_->LineWidth);
    // After a line with text the counter is 0: the first call opens the next line (1), a second
    // leaves that one empty and opens another (2), and a third does nothing unless forced.
    if (EmptyLineCount < 2 || force) {
        ++EmptyLineCount;
        AddLine(BoxLevel);
    }
}

TColor TWVPars::DefaultBackColor() const { return lineBacks_.empty() ? wvPageColor : lineBacks_.back(); }

void TWVPars::AddGeneratedBlock(std::string_view text, std::int32_t width, bool bold, TColor fontColor) {
    // Needs a current line. Generated runs do not raise itemCount_, so they do not count as
    // content for NewLine.
    currentLine_->AddBlock(text, width, fontColor, DefaultBackColor(), bold, false, false, {}, false, false, -1);
}

// Each word passes the same steps: cut if too long, measure, wrap, strip leading blanks at a line
// start, put indent, bullet or separator in front, then join the previous block or open a new one.
// Colours, link and boldness are read once, so a change of style needs a call of its own.
void TWVPars::AddWords(std::string_view text, std::int32_t elementIndex, bool wrap) {
    if (text.empty()) return;
    if (currentLine_ == nullptr) AddLine(BoxLevel);
    if (currentLine_->LineWidth == 0) {
        PendingSpace = false;
        EndsWithBlank = false;
    }
    TColor fontColor, backColor;
    RunColors(fontColor, backColor);
    const std::string link = TopLink();
    const bool rtl = HasRtlText(text);
    const bool bold = BoldLevel > 0;
    // The block that the next word of this call joins, as an index into the
    // current line's blocks; -1 for none.
    int lastBlock = -1;
    // The last word was cut off a longer one: the rest goes on a new line.
    bool afterCut = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.size();
        // Right-to-left text is kept together as one word, since its display order depends on the
        // whole run. It therefore wraps as a unit.
        if (!rtl) {
            const std::size_t blank = text.find(' ', pos);
            if (blank != std::string_view::npos) end = blank + 1;
        }
        // A word longer than any real one (a page of one run of letters)
        // would cost seconds to measure and every paint to draw.
        const bool cut = end - pos > kLongestLaidOutWord;
        if (cut) end = pos + ShownBeginning(text.substr(pos), kLongestLaidOutWord).Text.size();
        std::string_view word = text.substr(pos, end - pos);
        pos = end;

        // One-byte words come from the fixed table and skip the hash lookup.
        std::int32_t width = word.size() == 1 ? CharWidth(word, bold) : TextWidth(word, bold);

        TWVLine* line = currentLine_;
        if (afterCut && line->LineWidth > 0) {
            NewLine(true);
            lastBlock = -1;
            line = currentLine_;
        }
        afterCut = cut;
        // Breaks are allowed at blanks. Without this test "foo" followed by a bold "bar" in a
        // second call could be torn apart although no blank stands between them; such a word stays
        // on the line even past the width. NoBreak tests each word regardless.
        if (line->LineWidth > 0 && (NoBreak || EndsWithBlank || word.front() == ' ')) {
            const std::int32_t limit = (wrap || NoBreak) ? WidthPx : unwrappedLimit_;
            // The sum is made in 64 bits so that it cannot overflow. With a limit of 100, a line
            // of 90 and a word of 20 give 110 and wrap; a sum of exactly 100 stays.
            if (static_cast<std::int64_t>(line->LineWidth) + width > limit) {
                NewLine(false);
                // The index referred to the line just ended; kept, it could match an unrelated
                // block on the new one.
                lastBlock = -1;
                line = currentLine_;
            }
        }
        // Measures again because the old width included the blanks. Outside right-to-left text a
        // word that starts with a blank is that single blank, so it becomes empty and is skipped
        // further down.
        const auto stripLeading = [&] {
            word = TrimLeadingBelow33(word);
            width = TextWidth(word, bold);
        };
        // Unwrapped text keeps its leading blanks, which carry its indentation.
        if (wrap && line->LineWidth == 0 && !word.empty() && word.front() == ' ') stripLeading();
        // The indent is the same five blanks at any IndentLevel. Once added it gives the line a
        // width, so the box indent below is not added as well.
        if (IndentLevel > 0 && !word.empty() && line->LineWidth == 0) {
            if (word.front() == ' ') stripLeading();
            if (!word.empty()) AddGeneratedBlock("     ", TextWidth("     ", false), false, wvDefaultTextColor);
        }
        if (line->BoxLevel > 0 && !word.empty() && line->LineWidth == 0) {
            if (wrap && word.front() == ' ') stripLeading();
            if (!word.empty()) {
                const std::string indent(static_cast<std::size_t>(std::min(line->BoxLevel, kMaxBoxIndent)), ' ');
                AddGeneratedBlock(indent, TextWidth(indent, false), false, wvDefaultTextColor);
            }
        }
        // The bullet waits for a word that survives stripping, so blank text neither draws it nor
        // uses it up.
        if (BulletPending && !word.empty()) {
            AddGeneratedBlock("\xE2\x80\xA2 ", TextWidth("\xE2\x80\xA2 ", false), false, wvDefaultTextColor);
            BulletPending = false;
        }
        if (CellSeparatorPending && !word.empty()) {
            AddGeneratedBlock("| ", TextWidth("| ", true), true, wvCellSeparatorColor);
            CellSeparatorPending = false;
        }
        if (word.empty()) continue;

        if (ImageMode) {
            line->AddBlock(word, width, fontColor, backColor, false, false, false, link, true, LargeImageMode,
                           elementIndex);
            ++itemCount_;
        } else if (lastBlock >= 0 && lastBlock == line->BlockCount() - 1) {
            line->AppendToBlock(line->Blocks[static_cast<std::size_t>(lastBlock)], word, width);
        } else {
            line->AddBlock(word, width, fontColor, backColor, bold, UnderlineLevel > 0, StrikeLevel > 0, link, false,
                           false, elementIndex);
            lastBlock = line->BlockCount() - 1;
            ++itemCount_;
        }
        // Read by the wrap test of the next word, also in a later call, and by FlushPendingSpace.
        EndsWithBlank = IsWordEndBlank(word.back());
    }
    RuleDone = false;
}

void TWVPars::RunColors(TColor& text, TColor& back) const {
    // Defaults first, because TopColors leaves both values alone when the stack is empty.
    text = wvDefaultTextColor;
    back = DefaultBackColor();
    TopColors(text, back);
    if (!ImageMode && text == back) {
        // Text in its own background colour would be invisible.
        text = wvDefaultTextColor;
        back = DefaultBackColor();
    }
}

void TWVPars::FlushPendingSpace() {
    // AddWords does not emit the pending blank itself, so this has to run before the next words
    // are added. At a line start or after a blank the flag is simply dropped.
    if (PendingSpace && currentLine_ != nullptr && currentLine_->LineWidth > 0 && !EndsWithBlank) {
        TColor fontColor, backColor;
        RunColors(fontColor, backColor);
        const bool bold = BoldLevel > 0;
        // Carries no link and no underline, so the gap beside a link is not drawn as part of it.
        currentLine_->AddBlock(" ", TextWidth(" ", bold), fontColor, backColor, bold, false, false, {}, false, false,
                               -1);
        EndsWithBlank = true;
    }
    PendingSpace = false;
}

void TWVPars::BoxMarker(char kind) {
    // The cases below call AddLine directly, which does not record the width of the line being
    // left as NewLine does.
    if (currentLine_ != nullptr) maxLineWidth_ = std::max(maxLineWidth_, currentLine_->LineWidth);
    switch (kind) {
        case 's':
            // Adds no line: the new level shows from the next line that is begun.
            ++BoxLevel;
            maxBoxLevel_ = std::max(maxBoxLevel_, BoxLevel);
            break;
        case 'u':
            AddLine(BoxLevel);
            ++EmptyLineCount;
            currentLine_->BoxTop = true;
            break;
        case 't':
            // Two lines: at level 2 the closing line is made at level 2 and the text after the
            // table begins on a line at level 1. The decrement has no check of its own, so each
            // 't' needs an earlier 's'.
            AddLine(BoxLevel);
            ++EmptyLineCount;
            currentLine_->BoxBottom = true;
            --BoxLevel;
            AddLine(BoxLevel);
            // AddLine does not count empty lines. Counting both by hand keeps an unforced NewLine
            // right after the table from adding another.
            ++EmptyLineCount;
            break;
        default:
            break;
    }
    PendingSpace = false;
    EndsWithBlank = false;
}

void TWVPars::AddImageRowLine(std::string_view url, std::int32_t row) {
    ++EmptyLineCount;
    if (currentLine_ != nullptr) {
        // Marks the line being left, not the one begun below, so consecutive calls tag consecutive
        // lines.
        currentLine_->ImageRow = row;
        currentLine_->ImageUrl = url;
    }
    AddLine(BoxLevel);
}

void TWVPars::AddItemEndLine() {
    ++EmptyLineCount;
    AddLine(BoxLevel);
    // The mark makes IsEmptyLine false, so TrimTrailingEmptyLines stops at this line although it
    // has no text.
    currentLine_->ItemEnd = true;
}

void TWVPars::AddClosingParagraph(std::string_view text) {
    ClearStyles();
    ClearLinks();
    lineBacks_.clear();
    PreMode = false;
    CodeMode = false;
    NoBreak = false;
    ImageMode = false;
    LargeImageMode = false;
    // Must come before the trim, which begins a line at BoxLevel when none is left.
    BoxLevel = 0;
    IndentLevel = 0;
    TrimTrailingEmptyLines();
    currentLine_->BackColor = wvNoLineBack;
    // Two forced breaks after a line with content leave one empty line between the page and the
    // paragraph. On a line that is already empty the single break below does the same.
    if (currentLine_->LineWidth > 0 || currentLine_->BoxLevel > 0) NewLine(true);
    currentLine_->BoxLevel = 0;
    currentLine_->BackColor = wvNoLineBack;
    NewLine(true);
    AddWords(text, -1, true);
    // Ends the paragraph so that its last line enters maxLineWidth_.
    NewLine(false);
}

void TWVPars::TrimTrailingEmptyLines() {
    EmptyLineCount = 0;
    while (!lines_.empty() && lines_.back()->IsEmptyLine()) lines_.pop_back();
    if (lines_.empty()) {
        currentLine_ = nullptr;
        AddLine(BoxLevel);
    } else {
        // The former current line may just have been destroyed.
        currentLine_ = lines_.back().get();
    }
}

void TWVPars::AlignBoxes() {
    // The first pass carries the running maximum down, the second carries the final value back up.
    // Level 1 lines of widths 100, 300 and 200 become 100, 300, 300 and then 300 throughout. A
    // line at level 0 is skipped and so separates two runs.
    const std::size_t n = lines_.size();
    for (std::size_t i = 1; i < n; ++i) {
        TWVLine& q = *lines_[i];
        const TWVLine& p = *lines_[i - 1];
        if (q.BoxLevel <= 0) continue;
        // Gives an empty box line a visible size: at level 2 with a 4-pixel blank, 12 * 4 = 48.
        // The width then has no blocks behind it, so this must run after the text is laid out;
        // AddWords takes a width of 0 as the line start.
        if (q.LineWidth == 0) q.LineWidth = (q.BoxLevel + 10) * CharWidth(" ", false);
        // A line at level 3 updates slots 0, 1 and 2, so a wide inner table widens the tables
        // around it too.
        const int top = std::min(q.BoxLevel - 1, wvBoxLevels - 1);
        for (int j = 0; j <= top; ++j) q.SetBoxRight(j, std::max(p.GetBoxRight(j), q.LineWidth));
    }
    // Visits n - 1 down to 1 and does not start for an empty list, where an unsigned n - 1 would
    // wrap round.
    for (std::size_t i = n; i-- > 1;) {
        const TWVLine& q = *lines_[i];
        TWVLine& p = *lines_[i - 1];
        if (q.BoxLevel <= 0) continue;
        const int top = std::min(q.BoxLevel - 1, wvBoxLevels - 1);
        for (int j = 0; j <= top; ++j) p.SetBoxRight(j, q.GetBoxRight(j));
    }
}

// ---- stacks ----

void TWVPars::PushColors(TColor text, TColor back) {
    if (colors_.size() < kMaxStackEntries) colors_.push_back({text, back});
}

void TWVPars::PopColors() {
    if (!colors_.empty()) colors_.pop_back();
}

void TWVPars::TopColors(TColor& text, TColor& back) const {
    if (colors_.empty()) return;
    text = colors_.back().Text;
    back = colors_.back().Back;
}

void TWVPars::PushLineBack(TColor color) {
    if (lineBacks_.size() < kMaxStackEntries) lineBacks_.push_back(color);
}

void TWVPars::PopLineBack() {
    if (!lineBacks_.empty()) lineBacks_.pop_back();
}

TColor TWVPars::TopLineBack() const { return lineBacks_.empty() ? wvNoLineBack : lineBacks_.back(); }

void TWVPars::PushLink(std::string_view url) { links_.emplace_back(url); }

void TWVPars::PopLink() {
    if (!links_.empty()) links_.pop_back();
}

std::string TWVPars::TopLink() const { return links_.empty() ? std::string() : links_.back(); }

void TWVPars::ClearStyles() {
    BoldLevel = 0;
    UnderlineLevel = 0;
    StrikeLevel = 0;
    zov_.HighlightLevel = 0;
    zov_.KeywordLevel = 0;
    zov_.LastChangeMarker = false;
    colors_.clear();
}

void TWVPars::ClearLinks() { links_.clear(); }

// ---- the visible window ----

void TWVPars::BuildVisibleLines(const TWVPars& source, int firstLine, int count, bool splitWords) {
    // The source must be another layout: this one's lines are gone after this step.
    FreeLines();
    ResetState();
    InitCharWidths();
    firstLine = std::max(firstLine, 0);
    const int last = std::min(firstLine + std::max(count, 0), source.LineCount() - 1);
    for (int i = firstLine; i <= last; ++i) {
        const TWVLine& from = *source.lines_[static_cast<std::size_t>(i)];
        // Box level, right edges, line background, ItemEnd and BoxBottom are not carried over;
        // whoever needs them must read the source line.
        AddLine(0);
        TWVLine& to = *currentLine_;
        to.RuleAtTop = from.RuleAtTop;
        to.BoxTop = from.BoxTop;
        to.ImageRow = from.ImageRow;
        to.ImageUrl = from.ImageUrl;
        for (const TWVBlock& b : from.Blocks) {
            const auto add = [&](std::string_view piece, std::int32_t width) {
                to.AddBlock(piece, width, b.FontColor, b.BackColor, b.Bold, b.Underline, b.StrikeOut, b.Link, b.IsImage,
                            b.LargeImage, b.ElementIndex);
            };
            const auto addMeasured = [&](std::string_view piece) {
                // Pieces are measured on their own, so where the font kerns or joins letters,
                // their sum can differ from the width of the uncut run.
                add(piece, piece.size() == 1 ? CharWidth(piece, b.Bold) : TextWidth(piece, b.Bold));
            };
            if (HasRtlText(b.Text)) {
                // Pieces are placed left to right in text order, which would reverse a
                // right-to-left run. Kept whole, it also reuses its measured width.
                add(b.Text, b.Width);
            } else if (splitWords) {
                ForEachWordPiece(b.Text, addMeasured);
            } else {
                ForEachCharPiece(b.Text, addMeasured);
            }
        }
        // Done here because the copy calls AddLine and never NewLine, which would otherwise record
        // the width.
        maxLineWidth_ = std::max(maxLineWidth_, to.LineWidth);
    }
}
