#pragma once
// The light HTML viewer's layout: a page as a list of lines, each line a
// list of styled text runs, at a given wrap width in pixels. The layout has
// one fixed colour scheme; it knows nothing of line heights or vertical
// positions (the painter gives every line the same height). Widths are
// measured on the canvas the layout was created with, which must outlive it.
//
// A viewer panel owns two layouts: the page layout (Layout, once per load or
// width change) and the visible-window layout (BuildVisibleLines, before each
// paint), whose runs are cut into word pieces or characters for selection and
// hit-testing.
//
// Texts are UTF-8 and the word rules work on bytes. Colours are 0x00BBGGRR
// values; clNone (0x1FFFFFFF) means "no line background". Only QtGui is used:
// the layout runs without widgets.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/canvas.h"
#include "foundation/colors.h"
#include "foundation/html_parser_core.h"

// The fixed colours of the layout.
inline constexpr TColor wvDefaultTextColor = clBlack;
inline constexpr TColor wvPageColor = clWhite;
inline constexpr TColor wvNoLineBack = clNone;
inline constexpr TColor wvLinkColor = 0xAA4400;
inline constexpr TColor wvImageMarkerColor = 0x808080;
inline constexpr TColor wvPreColor = 0x800000;  // navy, for pre and code
inline constexpr TColor wvBoxBackColor = 0xEDEDED;
inline constexpr TColor wvCellSeparatorColor = 0xD0D0D0;
// The character of an image marker: U+1F5BC, a frame with a picture.
inline constexpr std::string_view wvImageMarker = "\xF0\x9F\x96\xBC";

// The longest word, in bytes, laid out in one piece.
inline constexpr std::size_t kLongestLaidOutWord = 2048;
// Table nesting levels that keep a right edge of their own.
inline constexpr int wvBoxLevels = 10;

// One styled run on one line.
struct TWVBlock {
    std::string Text;  // blanks included
    std::string Link;  // the href as written; empty = no link
    bool Bold = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor FontColor = wvDefaultTextColor;
    TColor BackColor = wvPageColor;
    bool IsImage = false;     // an image marker (a grey box)
    bool LargeImage = false;  // its picture covers this line and the five below
    std::int32_t X = 0;       // the line's width when the block was added
    std::int32_t Width = 0;
    std::int32_t ElementIndex = -1;  // the parser element; -1 for generated runs
};

class TWVLine {
public:
    bool RuleAtTop = false;  // a horizontal rule along the top edge
    bool ItemEnd = false;    // closes a feed item: draws nothing, counts as content
    bool BoxTop = false;     // first line of a table row
    bool BoxBottom = false;  // closes a table
    std::int32_t BoxLevel = 0;
    std::int32_t LineWidth = 0;  // the sum of the block widths
    std::int32_t ImageRow = 0;   // 2..6: that row of a large image's area
    std::string ImageUrl;        // the lower-cased image address, on image rows
    TColor BackColor = wvNoLineBack;
    // Per box level, the common right edge of the run of box lines.
    std::array<std::int32_t, wvBoxLevels> BoxRight{};
    std::vector<TWVBlock> Blocks;  // left to right, without gaps

    bool IsEmptyLine() const { return LineWidth == 0 && !RuleAtTop && !ItemEnd && !BoxTop && !BoxBottom; }
    int BlockCount() const { return static_cast<int>(Blocks.size()); }
    // nullptr outside 0 .. BlockCount() - 1.
    const TWVBlock* GetBlock(int index) const;
    // Levels below 0 are taken as 0, above 9 as 9.
    std::int32_t GetBoxRight(int level) const;
    void SetBoxRight(int level, std::int32_t value);

    // A new block at the line's right end. A block with a link is underlined,
    // and black text of a link turns the link colour. The reference stays
    // valid until the next block is added.
    TWVBlock& AddBlock(std::string_view text, std::int32_t width, TColor fontColor, TColor backColor, bool bold,
                       bool underline, bool strikeOut, std::string_view link, bool isImage, bool largeImage,
                       std::int32_t elementIndex);
    // Appends the text to the block; the block and the line grow by width.
    void AppendToBlock(TWVBlock& block, std::string_view text, std::int32_t width);
};

// True for the UTF-16 code units of right-to-left scripts and the
// right-to-left mark.
bool IsRtlChar(char16_t c);
// True when the UTF-8 text holds a right-to-left character.
bool HasRtlText(std::string_view text);

// The colour of a tag's "color" attribute: six hex digits toned down while a
// channel is above 200, or one of the 15 basic names; anything else is black.
// A colour other than black is darkened for contrast.
TColor ParseHtmlColor(std::string_view tagText);
// The colour with its channels lowered until its contrast with white is at
// least 4.5.
TColor DarkenForContrast(TColor color);
// The six characters after the first occurrence of key when they are hex
// digits, else the default.
std::string ExtractCssHex(std::string_view tagText, std::string_view key, std::string_view defaultValue);
// Six characters, each 0-9 or a-f in either case.
bool IsHex6(std::string_view text);
// Hides line breaks and blank text at the start and end of table cells, so
// that a cell's words stay on its row's line.
void TrimTableCells(TMyHtmlParserCore& parser);

class TWVPars {
public:
    explicit TWVPars(TCanvas* canvas);
    ~TWVPars();
    TWVPars(const TWVPars&) = delete;
    TWVPars& operator=(const TWVPars&) = delete;

    // Frees every line and resets the state.
    void Clear();

    int LineCount() const { return static_cast<int>(lines_.size()); }
    // nullptr outside 0 .. LineCount() - 1.
    TWVLine* GetLine(int index) const;
    bool LineExists(int index) const { return index >= 0 && index < LineCount(); }
    std::int32_t MaxLineWidth() const { return maxLineWidth_; }
    std::int32_t MaxBoxLevel() const { return maxBoxLevel_; }
    // The page had table tags and a table was laid out as boxes.
    bool HasColumnBoxes() const;
    // Text blocks added since the last reset.
    std::int64_t ItemCount() const { return itemCount_; }
    // The line being filled: the last line.
    TWVLine* CurrentLine() const { return currentLine_; }
    // The elements of the last layout, which ElementIndex refers to.
    TMyHtmlParserCore& Parser() { return parser_; }
    const TMyHtmlParserCore& Parser() const { return parser_; }

    // Lays out the page at the wrap width. With showImages, images with a
    // usable address and a size above 32 pixels become six-line image areas;
    // otherwise every image is a small marker in the text.
    void Layout(std::string_view html, std::int32_t widthPx, bool showImages);
    // After Layout: one more paragraph of plain text below the page, in the
    // default colours and outside whatever the page left open (links, pre,
    // tables, backgrounds): the note that a page was shown in part.
    void AddClosingParagraph(std::string_view text);
    // Refills this layout with the source's lines firstLine .. firstLine +
    // count (as far as they exist), each run cut into pieces: word pieces and
    // single punctuation characters with splitWords, else characters (a run
    // of non-ASCII characters stays one piece). Right-to-left runs stay whole.
    void BuildVisibleLines(const TWVPars& source, int firstLine, int count, bool splitWords);

    // The line builder.
    //
    // Frees the lines and zeroes every counter, stack and flag; the caller
    // then begins the first line with AddLine.
    void ResetState();
    // Appends a line at that box level, in the current line background.
    void AddLine(std::int32_t boxLevel);
    // Ends the current line. Nothing happens before the first content unless
    // forced; after content at most one empty line follows unless forced.
    void NewLine(bool force);
    // Adds one text: words split at blanks (each keeping its trailing blank)
    // wrap at the width; a word is never broken unless it is longer than
    // kLongestLaidOutWord bytes, whose pieces of that length each fill a line
    // of their own; the words of one call that stay on one line form one
    // block.
    void AddWords(std::string_view text, std::int32_t elementIndex, bool wrap);
    // Turns pending whitespace into one blank block when the line has content
    // that does not end in a blank.
    void FlushPendingSpace();
    // Table structure: 's' table start, 'u' row start, 't' table end.
    void BoxMarker(char kind);
    void AddImageRowLine(std::string_view url, std::int32_t row);
    void AddItemEndLine();
    // Removes trailing empty lines; begins a fresh line when none is left.
    void TrimTrailingEmptyLines();
    // Gives every run of box lines one right edge per level.
    void AlignBoxes();

    // Stacks of at most 100 entries; a push beyond that is ignored, a pop on
    // an empty stack does nothing.
    void PushColors(TColor text, TColor back);
    void PopColors();
    // Leaves both unchanged when the stack is empty.
    void TopColors(TColor& text, TColor& back) const;
    // The colours of a run added now: the innermost set ones, or the
    // defaults when the text would be invisible on its own background.
    void RunColors(TColor& text, TColor& back) const;
    void PushLineBack(TColor color);
    void PopLineBack();
    TColor TopLineBack() const;  // wvNoLineBack when empty
    void PushLink(std::string_view url);
    void PopLink();
    std::string TopLink() const;  // empty when none
    // The background of text: the top line background, else the page colour.
    TColor DefaultBackColor() const;
    // Bold, underline, strike-out, the feed highlight counters and the colour
    // stack to zero; links, line backgrounds and levels stay.
    void ClearStyles();
    void ClearLinks();

    // Measuring with the canvas font, plain or bold; the canvas keeps its style.
    std::int32_t TextWidth(std::string_view text, bool bold);
    // For one-byte words: the cached width of the first byte (codes below 32
    // as "_"), or the measured width when it is 128 or above.
    std::int32_t CharWidth(std::string_view text, bool bold);
    // Fills the two width caches (plain with the font's current style, then
    // bold) and leaves the canvas font plain.
    void InitCharWidths();

    // Builder state, read and set by the HTML walk.
    std::int32_t WidthPx = 100;  // the wrap width
    bool ShowImages = true;
    std::int32_t EmptyLineCount = 0;
    bool PendingSpace = false;   // whitespace seen, not yet a block
    bool EndsWithBlank = false;  // the last word ended with whitespace
    bool BulletPending = false;
    bool CellSeparatorPending = false;
    bool RuleDone = false;  // the last structure was a rule
    bool ImageMode = false;
    bool LargeImageMode = false;
    bool NoBreak = false;  // every word is wrap-tested against the width
    std::int32_t BoldLevel = 0;
    std::int32_t UnderlineLevel = 0;
    std::int32_t StrikeLevel = 0;
    std::int32_t BoxLevel = 0;
    std::int32_t CellCount = 0;
    std::int32_t IndentLevel = 0;
    bool PreMode = false;
    bool CodeMode = false;

private:
    struct TColorPair {
        TColor Text = 0;
        TColor Back = 0;
    };
    // Marker state of the companion program's feed pages.
    struct TZovState {
        bool RssMode = false;
        bool Items = false;
        bool List = false;
        bool NewItem = false;
        bool UpdatedItem = false;
        bool WarningMode = false;
        bool RemovalMode = false;
        std::int32_t ItemParity = 0;
        std::int32_t HighlightLevel = 0;
        std::int32_t KeywordLevel = 0;
        bool LastChangeMarker = false;
        bool HasChangePair = false;
        TColorPair ChangePair;
        bool HasRemovalPair = false;
        TColorPair RemovalPair;
    };
    struct TTextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The plain and bold metrics of the canvas font, rebuilt when it changes,
    // with the widths measured so far: a page repeats its words, and shaping
    // a word costs far more than looking it up.
    struct TMetricsCache {
        bool Valid = false;
        TFont Font;
        std::optional<QFontMetrics> Metrics;
        std::unordered_map<std::string, std::int32_t, TTextHash, std::equal_to<>> Widths;
    };

    void FreeLines();
    TMetricsCache& MetricsFor(bool bold);
    void AddGeneratedBlock(std::string_view text, std::int32_t width, bool bold, TColor fontColor);

    // The HTML walk.
    void LayoutElement(std::int32_t& index);
    void LayoutText(const TMyHtmlElem& elem, std::int32_t index);
    void LayoutImage(const TMyHtmlElem& elem, std::int32_t index);
    void LayoutRule();
    void LayoutZovFont(std::string_view tagText);
    void LayoutZovFontClose(std::string_view tagText);
    void LayoutZovDiv(std::string_view tagText);
    bool PreColorsAllowed() const;

    TCanvas* canvas_;
    std::vector<std::unique_ptr<TWVLine>> lines_;
    TWVLine* currentLine_ = nullptr;
    std::array<std::int32_t, 128> plainWidths_{};
    std::array<std::int32_t, 128> boldWidths_{};
    TMetricsCache plainMetrics_;
    TMetricsCache boldMetrics_;
    std::int32_t unwrappedLimit_ = 2048;
    TMyHtmlParserCore parser_;
    std::int64_t itemCount_ = 0;
    std::int32_t maxLineWidth_ = 0;
    std::int32_t maxBoxLevel_ = 0;
    std::vector<TColorPair> colors_;
    std::vector<TColor> lineBacks_;
    std::vector<std::string> links_;
    TZovState zov_;
};
