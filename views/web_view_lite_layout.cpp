// The HTML walk of the light viewer's layout: every element of the parsed
// page either changes the walk's state (styles, colours, links, modes) or
// ends lines, and every text element becomes words. Also the colour parser
// for "color" attributes with its contrast rule, and the marker tags and
// classes of the companion program's feed pages.

#include <cmath>

#include "foundation/crc32.h"
#include "foundation/html_entities.h"
#include "foundation/markup_cleaning.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "platform/ascii_case.h"
#include "views/web_view_lite_pars.h"

namespace {

// Counted in characters, not bytes. LayoutText starts a new line after this many in code mode.
constexpr int kCodePieceChars = 200;
// Either side above this makes an image large: 32 by 32 stays an inline marker, 33 by 10 becomes a
// block of rows.
constexpr std::int32_t kLargeImageThreshold = 32;
// The fallback for width and height. It lies above the threshold, so an image that gives no size
// is laid out large.
constexpr std::int32_t kImageSizeDefault = 64;
// Row 1 is the line with the marker itself; LayoutImage adds rows 2 to 6 after it.
constexpr int kImageAreaRows = 6;

// TColor holds red in the lowest byte, as Rgb below builds it, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr TColor kWarningText = 0x0000FF;
constexpr TColor kWarningBack = 0xE0E0FF;
constexpr TColor kZovInfoText = 0xFF0000;
constexpr TColor kZovInfoBack = 0xE2D8CB;
constexpr TColor kFilteredText = 0xAAAAAA;

// Pieces of a tag's source text that mark the companion program's tags.
constexpr std::string_view kZovInfoAttr = "zovinfo=";
// The closing quote of the value is left out of this and the following pieces, so a longer value
// with the same start matches too.
constexpr std::string_view kZovChange = "zovinfo=\"zovchange";
constexpr std::string_view kZovFilter = "zovinfo=\"zovfilter";
constexpr std::string_view kZovKeyword = "zovinfo=\"zovkeyword";
constexpr std::string_view kZovLastChange = "zovinfo=\"zovlastchangemarker";
constexpr std::string_view kZovChangeName = "name=\"zovchange";
constexpr std::string_view kZovItemNew = "class=\"csszovitemnew";
constexpr std::string_view kZovItemUpdate = "class=\"csszovitemupdate";

bool Contains(std::string_view s, std::string_view piece) { return s.find(piece) != std::string_view::npos; }

bool IsWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The channels must lie within 0..255. Nothing is masked, so a red of 256 would spill into green.
TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// The elements a pre block lets pass without ending.
bool KeepsPreMode(std::uint8_t code) {
    // Layout asks this after the element has been laid out, so the element that ends the block is
    // itself still handled with PreMode on. A code element is not listed: inside a pre block it
    // ends PreMode, and its text follows the code rules instead.
    switch (code) {
        case tcText:
        case tcBr:
        case tcB:
        case tcBClose:
        case tcStrong:
        case tcStrongClose:
        case tcEm:
        case tcEmClose:
        case tcI:
        case tcIClose:
        case tcU:
        case tcUClose:
        case tcPre:
        case tcPreClose:
        case tcA:
        case tcAClose:
        case tcFont:
        case tcFontClose:
        case tcComment:
        case tcZovKeyword:
            return true;
        default:
            return false;
    }
}

// The byte length of the first `chars` UTF-8 characters of s (all of s when
// it has fewer).
std::size_t Utf8Prefix(std::string_view s, std::size_t chars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // a continuation byte
        // Tested before counting, so the continuation bytes of the last counted character are
        // still included and the cut falls on the start of a character. For "aéb" (4 bytes) and 2
        // characters the result is 3, just before the b.
        if (count == chars) return i;
        ++count;
    }
    return s.size();
}

// Hide marks the element hidden and the scan goes on, PassOver leaves it visible and the scan goes
// on, Stop ends the scan.
enum class TCellEdge { Hide, PassOver, Stop };

// What the tidying of a cell's edge does with an element next to it.
TCellEdge ClassifyCellEdge(TMyHtmlElem& e) {
    // Of the headings just the close tags are hidden. An opening heading tag falls to the default
    // and stops the scan, so the heading keeps its effect at the start of a cell.
    switch (e.TagCode) {
        case tcBr:
        case tcP:
        case tcPClose:
        case tcDiv:
        case tcDivClose:
        case tcH1Close:
        case tcH2Close:
        case tcH3Close:
        case tcH4Close:
        case tcH5Close:
        case tcH6Close:
            return TCellEdge::Hide;
        case tcText:
            return e.GetLowerText().empty() ? TCellEdge::Hide : TCellEdge::Stop;
        case tcImg:
        case tcImgClose:
        case tcSpan:
        case tcSpanClose:
        case tcA:
        case tcAClose:
        case tcFont:
        case tcFontClose:
        case tcComment:
        case tcZovRssItemDescription:
        case tcZovRssItemDescriptionClose:
            return TCellEdge::PassOver;
        default:
            return TCellEdge::Stop;
    }
}

// Restores the colour stack and the image flags after an image marker, also
// when adding it fails.
class TImageModeScope {
public:
    TImageModeScope(TWVPars& pars, bool large) : pars_(pars) {
        pars_.ImageMode = true;
        pars_.LargeImageMode = large;
        pars_.NoBreak = true;
        // Text and background get the same colour, so the marker's characters merge into a filled
        // patch.
        pars_.PushColors(wvImageMarkerColor, wvImageMarkerColor);
    }
    ~TImageModeScope() {
        pars_.PopColors();
        pars_.ImageMode = false;
        pars_.LargeImageMode = false;
        pars_.NoBreak = false;
    }
    // A copy would run the destructor twice and pop a colour pair that belongs to the surrounding
    // text.
    TImageModeScope(const TImageModeScope&) = delete;
    TImageModeScope& operator=(const TImageModeScope&) = delete;

private:
    TWVPars& pars_;
};

}  // namespace

// ---- colours ----

bool IsHex6(std::string_view text) {
    // Exactly six digits in either case; the three-digit short form fails. Callers rely on this
    // before they convert pairs of digits.
    if (text.size() != 6) return false;
    for (char c : text) {
        const char l = AsciiLowerChar(c);
        if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f'))) return false;
    }
    return true;
}

// Takes the six hex digits right behind the first occurrence of key, so key has to include the
// "#". A value cut off by the end of the tag is shorter than six, fails IsHex6 and gives the
// default, which is returned unchecked.
std::string ExtractCssHex(std::string_view tagText, std::string_view key, std::string_view defaultValue) {
    const std::size_t at = tagText.find(key);
    if (at != std::string_view::npos) {
        const std::string_view value = tagText.substr(at + key.size(), 6);
        if (IsHex6(value)) return std::string(value);
    }
    return std::string(defaultValue);
}

// Lowers the channels in steps of one until the colour has a contrast of at least 4.5 to 1 against
// white. A grey of 128 has about 3.95 and stops at 118, with about 4.54. The loop ends for any
// input, as black reaches 21.
TColor DarkenForContrast(TColor color) {
    int r = static_cast<int>(color & 0xFF);
    int g = static_cast<int>((color >> 8) & 0xFF);
    int b = static_cast<int>((color >> 16) & 0xFF);
    const auto linear = [](int channel) {
        // The division in single precision, the rest in double.
        const double x = static_cast<float>(channel) / 255.0f;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // Captures the channels by reference, so each call in the loop condition sees the values just
    // lowered.
    const auto contrast = [&] {
        const double l = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
        return (1.0 + 0.05) / (l + 0.05);
    };
    while (contrast() < 4.5) {
        // Equal steps keep the differences between the channels until one of them reaches 0 and
        // stays there.
        if (r > 0) --r;
        if (g > 0) --g;
        if (b > 0) --b;
    }
    return Rgb(r, g, b);
}

// The result is a text colour readable on white. A missing attribute, an unknown name or a
// malformed value gives black, and the "#" is optional.
TColor ParseHtmlColor(std::string_view tagText) {
    std::string value = GetTagAttribute(tagText, "color");
    if (value.empty()) return clBlack;
    if (value.front() == '#') value.erase(0, 1);
    TColor color = clBlack;
    if (IsHex6(value)) {
        int r = HexStrToInt(value.substr(0, 2));
        int g = HexStrToInt(value.substr(2, 2));
        int b = HexStrToInt(value.substr(4, 2));
        // A coarse step before the exact one: all three channels drop by 10 while one is above
        // 200. "FFFF00" takes six rounds from 255 to 195 and gives 195, 195, 0. "FFFFFF" gives 195
        // three times, which DarkenForContrast then takes down to 118.
        while (r > 200 || g > 200 || b > 200) {
            r = std::max(r - 10, 0);
            g = std::max(g - 10, 0);
            b = std::max(b - 10, 0);
        }
        color = Rgb(r, g, b);
    } else {
        struct TNamed {
            std::string_view Name;
            TColor Color;
        };
        static constexpr TNamed kNames[] = {
            {"black", clBlack},   {"white", clWhite},     {"red", clRed},   {"green", clGreen},
            {"blue", clBlue},     {"yellow", clYellow},   {"gray", clGray}, {"silver", clSilver},
            {"maroon", clMaroon}, {"olive", clOlive},     {"navy", clNavy}, {"purple", clPurple},
            {"teal", clTeal},     {"fuchsia", clFuchsia}, {"aqua", clAqua},
        };
        // Named colours skip the coarse step and are darkened by DarkenForContrast alone. A name
        // not in the table leaves black.
        const std::string lower = AsciiLowerCase(value);
        for (const TNamed& n : kNames)
            if (n.Name == lower) color = n.Color;
    }
    if (color != clBlack) color = DarkenForContrast(color);
    return color;
}

// ---- table cells ----

void TrimTableCells(TMyHtmlParserCore& parser) {
    // Hides breaks, blocks and empty texts at both edges of a cell, so that they add no blank
    // lines there. In a cell holding a break, a bold word and a break, both breaks are hidden: the
    // forward scan stops at the opening bold tag, the backward one at its close tag. The elements
    // stay in the list, and Layout skips them by their Hidden flag.
    const std::int32_t count = parser.GetCount();
    // Forward from each cell start over the elements after it.
    std::int32_t i = 0;
    while (i < count) {
        const std::uint8_t code = parser.GetElement(i)->TagCode;
        if (code != tcTh && code != tcTd) {
            ++i;
            continue;
        }
        std::int32_t j = i + 1;
        for (; j < count; ++j) {
            TMyHtmlElem& e = *parser.GetElement(j);
            const TCellEdge edge = ClassifyCellEdge(e);
            if (edge == TCellEdge::Stop) break;
            if (edge == TCellEdge::Hide) e.Hidden = true;
        }
        // Goes on at the stopping element, not behind it, because that element may be the start of
        // the next cell.
        i = j;
    }
    // Backward from each cell end over the elements before it.
    i = count - 1;
    while (i >= 0) {
        const std::uint8_t code = parser.GetElement(i)->TagCode;
        if (code != tcThClose && code != tcTdClose) {
            --i;
            continue;
        }
        std::int32_t j = i - 1;
        for (; j >= 0; --j) {
            TMyHtmlElem& e = *parser.GetElement(j);
            const TCellEdge edge = ClassifyCellEdge(e);
            if (edge == TCellEdge::Stop) break;
            if (edge == TCellEdge::Hide) e.Hidden = true;
        }
        // When the scan ran past the first element, j is -1 and the outer loop ends too.
        i = j;
    }
}

// ---- the walk ----

void TWVPars::Layout(std::string_view html, std::int32_t widthPx, bool showImages) {
    // The state is reset before the width and the image switch are set, and a first line is added
    // before the walk, so that the first element has a line to write into.
    ResetState();
    InitCharWidths();
    WidthPx = widthPx;
    ShowImages = showImages;
    AddLine(0);

    std::string page(html);
    if (ContainsText(page, "<script")) page = RemoveScriptsAndStyles(page, true);
    ClearStyles();
    ClearLinks();
    parser_.Clear();
    parser_.Html = page;
    parser_.Parse();

    // Feed pages of the companion program. The expander is looked for in the
    // page as given: it is a script, which the cleaning above removed.
    if (Contains(page, "<zovatom2html>") || Contains(page, "<zovrss2html>")) {
        if (ContainsText(html, "zovexpandrssitem(itemid)")) {
            // RssMode has an effect beyond the markers below: an item's close then adds an end
            // line, and LayoutZovDiv trims the empty lines before an item.
            zov_.RssMode = true;
            parser_.MarkElementsByClass("csszovitemdateline", tcDiv, tcDivClose);
            parser_.MarkElementsByClass("csszovitemdescription", tcDiv, tcDivClose);
        }
        parser_.MarkElementsByClass("csszovhidden", tcDiv, tcDivClose);
    }

    // Trimming comes before flattening because it finds the cells by their th and td codes. Both
    // must be done before the walk reads the elements.
    if (parser_.HasTables()) {
        TrimTableCells(parser_);
        if (!parser_.HasBalancedTables()) parser_.FlattenTables();
    }

    const std::int32_t count = parser_.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const TMyHtmlElem* e = parser_.GetElement(i);
        if (e->Hidden) continue;
        // The index goes in by reference: for a feed item's link or guid it is moved to the close
        // tag, and the loop's own step then passes that. The PreMode test below still uses the
        // element the round began with.
        LayoutElement(i);
        if (PreMode && !KeepsPreMode(e->TagCode)) PreMode = false;
    }

    // Ends the last line first; the boxes are aligned once, when all their rows have been laid
    // out.
    NewLine(false);
    if (HasColumnBoxes()) AlignBoxes();
}

// Tells whether pre and code text may take its own colour. Inside a change mark, a keyword or the
// last change marker it may not, or it would cover the highlight. The levels are compared with "<=
// 0" because a close tag without its opening one takes them below zero.
bool TWVPars::PreColorsAllowed() const {
    return zov_.HighlightLevel <= 0 && zov_.KeywordLevel <= 0 && !zov_.LastChangeMarker;
}

void TWVPars::LayoutRule() {
    // A second rule while RuleDone is set adds nothing, and a rule straight after a list item's
    // start does not part the bullet from its text.
    if (RuleDone || BulletPending) return;
    ClearStyles();
    ClearLinks();
    NewLine(false);
    NewLine(false);
    // Marks the line that is current at this moment, so it has to follow the line breaks; before
    // them it would mark the line of the preceding text.
    currentLine_->RuleAtTop = true;
    RuleDone = true;
    NewLine(true);
    NewLine(false);
}

void TWVPars::LayoutElement(std::int32_t& index) {
    TMyHtmlElem& e = *parser_.GetElement(index);
    const std::string_view tagText = e.GetTagText();
    // An element without a case changes nothing, but text inside it is still shown, since text
    // arrives as elements of its own.
    switch (e.TagCode) {
        case tcText:
            LayoutText(e, index);
            break;
        case tcBr:
        case tcDd:
            NewLine(false);
            break;
        case tcP:
        case tcPClose:
        case tcDiv:
        case tcDivClose:
            // ClearLinks is not called here, unlike for lists and tables, so a link wrapped around
            // blocks stays open across them.
            ClearStyles();
            NewLine(false);
            NewLine(false);
            if (e.TagCode == tcDiv && zov_.Items) LayoutZovDiv(tagText);
            break;
        case tcH1:
        case tcH2:
        case tcH3:
        case tcH4:
        case tcH5:
        case tcH6:
            ClearStyles();
            NewLine(false);
            NewLine(false);
            // Raised after ClearStyles, which would otherwise take it back. The close tag does not
            // lower the level itself but leaves that to ClearStyles.
            ++BoldLevel;
            break;
        case tcH1Close:
        case tcH2Close:
        case tcH3Close:
        case tcH4Close:
        case tcH5Close:
        case tcH6Close:
            NewLine(false);
            ClearStyles();
            NewLine(false);
            break;
        case tcUl:
        case tcUlClose:
        case tcOl:
        case tcOlClose:
            // A bullet still waiting for text is dropped, so a list that opens directly inside an
            // item does not show the outer item's bullet.
            BulletPending = false;
            ClearStyles();
            ClearLinks();
            NewLine(false);
            NewLine(false);
            break;
        case tcLi:
        case tcDt:
            ClearStyles();
            ClearLinks();
            NewLine(false);
            // The bullet waits for content: an item that closes before any arrives drops the flag
            // again.
            BulletPending = true;
            break;
        case tcLiClose:
        case tcDtClose:
            BulletPending = false;
            ClearStyles();
            ClearLinks();
            break;
        case tcHr:
            LayoutRule();
            break;
        case tcB:
        case tcStrong:
            // A space held back from the text before belongs to that text, so it is put out before
            // the style changes. In "a" and a space followed by an underlined "b", the space stays
            // without underline. The same holds for the other opening tags that flush here.
            FlushPendingSpace();
            ++BoldLevel;
            break;
        case tcBClose:
        case tcStrongClose:
            --BoldLevel;
            break;
        case tcU:
            FlushPendingSpace();
            ++UnderlineLevel;
            break;
        case tcUClose:
            --UnderlineLevel;
            break;
        case tcA:
            FlushPendingSpace();
            if (!Contains(tagText, kZovChangeName)) {
                PushLink(GetTagAttribute(tagText, "href"));
                PushColors(wvLinkColor, DefaultBackColor());
            }
            break;
        case tcAClose:
            PopLink();
            PopColors();
            break;
        case tcFont:
            FlushPendingSpace();
            // Warning colours win over whatever the tag itself asks for.
            if (zov_.WarningMode)
                PushColors(kWarningText, kWarningBack);
            else if (Contains(tagText, kZovInfoAttr))
                LayoutZovFont(tagText);
            else
                PushColors(ParseHtmlColor(tagText), DefaultBackColor());
            break;
        case tcFontClose:
            // The close tag is judged by its own text, so the companion program's close tags must
            // carry the piece as well. Without it the colours are popped but the bold, strike and
            // highlight levels stay raised.
            if (Contains(tagText, kZovInfoAttr))
                LayoutZovFontClose(tagText);
            else
                PopColors();
            break;
        case tcImg:
            FlushPendingSpace();
            LayoutImage(e, index);
            break;
        case tcSvg:
            // LayoutImage reads a source and sizes for img elements alone, so a drawing gets the
            // small inline marker.
            FlushPendingSpace();
            LayoutImage(e, index);
            break;
        case tcPre:
            ClearStyles();
            ClearLinks();
            NewLine(false);
            NewLine(false);
            PreMode = true;
            break;
        case tcPreClose:
            ClearStyles();
            ClearLinks();
            PreMode = false;
            NewLine(false);
            NewLine(false);
            break;
        case tcCode:
            ClearStyles();
            ClearLinks();
            NewLine(false);
            NewLine(false);
            // Unlike PreMode, this is not ended by other elements in between; it lasts until the
            // close tag.
            CodeMode = true;
            break;
        case tcCodeClose:
            ClearStyles();
            ClearLinks();
            CodeMode = false;
            NewLine(false);
            NewLine(false);
            break;
        case tcArticle:
        case tcDl:
            // In a feed list the items have their own backgrounds, so no box is pushed. The close
            // tag tests the same flag, which keeps pushes and pops in pairs.
            if (zov_.List) {
                NewLine(true);
            } else {
                ClearStyles();
                ClearLinks();
                NewLine(false);
                // Pushed after the line break so that the line before the box keeps its own
                // background; the close tag likewise breaks the line before it pops.
                PushLineBack(wvBoxBackColor);
                NewLine(true);
            }
            break;
        case tcArticleClose:
        case tcDlClose:
            if (zov_.List) {
                NewLine(true);
            } else {
                ClearStyles();
                ClearLinks();
                NewLine(false);
                PopLineBack();
                NewLine(true);
                NewLine(true);
            }
            break;
        case tcBlockquote:
            if (!zov_.List) {
                ClearStyles();
                ClearLinks();
                PushLineBack(wvBoxBackColor);
            }
            ++IndentLevel;
            NewLine(true);
            break;
        case tcBlockquoteClose:
            if (!zov_.List) {
                ClearStyles();
                ClearLinks();
                PopLineBack();
            }
            --IndentLevel;
            NewLine(true);
            break;
        case tcTable:
            CellSeparatorPending = false;
            ClearStyles();
            ClearLinks();
            // The walk uses three marks: 's' where a table opens, 'u' where a row or caption
            // starts and 't' where the table closes.
            BoxMarker('s');
            CellCount = 0;
            break;
        case tcTableClose:
            CellSeparatorPending = false;
            ClearStyles();
            ClearLinks();
            BoxMarker('t');
            break;
        case tcTr:
            CellSeparatorPending = false;
            ClearStyles();
            ClearLinks();
            BoxMarker('u');
            CellCount = 0;
            break;
        case tcTrClose:
            FlushPendingSpace();
            CellSeparatorPending = false;
            ClearStyles();
            ClearLinks();
            break;
        case tcTh:
        case tcTd:
        case tcCellMarker:
            FlushPendingSpace();
            ClearStyles();
            ClearLinks();
            // The first cell of a row finds a count of 0 and gets no separator, so three cells
            // have two. The count goes back to 0 at each table, row and row marker.
            if (CellCount > 0) CellSeparatorPending = true;
            ++CellCount;
            if (e.TagCode == tcTh) ++BoldLevel;
            break;
        case tcThClose:
            --BoldLevel;
            break;
        case tcCaption:
            // A caption takes a row of its own in the box; where no box is open there is nothing
            // to add the row to.
            if (BoxLevel > 0) BoxMarker('u');
            break;
        case tcRowMarker:
            CellSeparatorPending = false;
            // Rows announced by a row marker are parted by rules instead of box lines.
            LayoutRule();
            CellCount = 0;
            break;

        // The companion program's markers.
        case tcZovInfo:
        case tcZovInfoClose: {
            // Both codes share this case, so the text decides between push and pop. Ten characters
            // are enough for the longer pattern, which has nine.
            const std::string lower = AsciiLowerCase(tagText.substr(0, 10));
            if (lower.starts_with("<zovinfo"))
                PushColors(kZovInfoText, kZovInfoBack);
            else if (lower.starts_with("</zovinfo"))
                PopColors();
            break;
        }
        case tcZovWarningBegin:
            zov_.WarningMode = true;
            break;
        case tcZovWarningEnd:
            zov_.WarningMode = false;
            break;
        case tcZovRemovalBegin:
            zov_.RemovalMode = true;
            break;
        case tcZovRemovalEnd:
            zov_.RemovalMode = false;
            break;
        case tcZovRssItem:
            zov_.Items = true;
            // List is not cleared when the item closes, unlike Items. From the first item on,
            // articles, definition lists and quotes therefore draw no box of their own.
            zov_.List = true;
            break;
        case tcZovRssItemClose:
            zov_.Items = false;
            zov_.NewItem = false;
            zov_.UpdatedItem = false;
            ClearStyles();
            ClearLinks();
            TrimTrailingEmptyLines();
            if (zov_.RssMode) AddItemEndLine();
            NewLine(false);
            // Takes off the background that LayoutZovDiv pushed. It lasts for the whole item
            // because the closing div does not pop it.
            PopLineBack();
            NewLine(true);
            break;
        case tcZovRssItemTitle:
            NewLine(true);
            ++BoldLevel;
            break;
        case tcZovRssItemTitleClose:
            --BoldLevel;
            break;
        case tcZovRssItemLink:
        case tcZovRssItemGuid: {
            // Skipped through the matching close tag, or to the end.
            const std::uint8_t close = e.TagCode + 1;
            const std::int32_t count = parser_.GetCount();
            while (index + 1 < count) {
                ++index;
                if (parser_.GetElement(index)->TagCode == close) break;
            }
            break;
        }
        case tcZovRssItemDescription:
            ++IndentLevel;
            break;
        case tcZovRssItemDescriptionClose:
            --IndentLevel;
            break;
        case tcZovBox:
            ClearStyles();
            ClearLinks();
            PushLineBack(wvBoxBackColor);
            ++IndentLevel;
            NewLine(true);
            NewLine(true);
            break;
        case tcZovBoxClose:
            ClearStyles();
            ClearLinks();
            // Blank lines at the end of the box are removed while its background is still in
            // force, before the line break and the pop.
            TrimTrailingEmptyLines();
            NewLine(false);
            PopLineBack();
            --IndentLevel;
            NewLine(true);
            NewLine(true);
            break;
        default:
            break;
    }
}

// Gives a new or updated feed item its background, pale yellow or pale green, in two shades that
// alternate. Both kinds share the parity: a new item first takes 0xCAF0F0, an updated one after it
// 0xF0FFF0. Other divs return before the parity moves, so they do not disturb the alternation.
void TWVPars::LayoutZovDiv(std::string_view tagText) {
    const bool isNew = Contains(tagText, kZovItemNew);
    if (!isNew && !Contains(tagText, kZovItemUpdate)) return;
    const bool even = zov_.ItemParity % 2 == 0;
    if (isNew) {
        zov_.NewItem = true;
        PushLineBack(even ? 0xCAF0F0 : 0xCAFDFD);
    } else {
        zov_.UpdatedItem = true;
        PushLineBack(even ? 0xE0F0E0 : 0xF0FFF0);
    }
    ++zov_.ItemParity;
    if (zov_.RssMode) TrimTrailingEmptyLines();
    NewLine(true);
}

// Each branch pushes one colour pair and raises its own levels; the branch for the same piece in
// LayoutZovFontClose undoes them. A change to one has to be made in the other.
void TWVPars::LayoutZovFont(std::string_view tagText) {
    const auto cssPair = [&](std::string_view textDefault, std::string_view backDefault) {
        // With the semicolon in the key, "background-color:#" is not taken for the text colour. A
        // missing part falls back to the branch's default.
        return TColorPair{HexRgbToColor(ExtractCssHex(tagText, ";color:#", textDefault)),
                          HexRgbToColor(ExtractCssHex(tagText, "background:#", backDefault))};
    };
    if (Contains(tagText, kZovChange)) {
        if (zov_.Items) {
            // In a new item a change mark adds neither colours nor a level, and LayoutZovFontClose
            // tests NewItem as well to leave the stack alone.
            if (zov_.NewItem || !zov_.UpdatedItem) return;
            if (Contains(tagText, "color:#")) {
                const TColorPair pair = cssPair("ff0000", "ffff00");
                PushColors(pair.Text, pair.Back);
            } else {
                // Pushes the plain colours instead of nothing, so that the close tag has a pair to
                // pop.
                PushColors(wvDefaultTextColor, DefaultBackColor());
            }
        } else if (zov_.RemovalMode) {
            // The first removal mark fixes the colours for the later ones, whatever those say
            // themselves. Change marks keep a separate pair in the same way.
            if (!zov_.HasRemovalPair) {
                zov_.RemovalPair = cssPair("ff0000", "FFE0E0");
                zov_.HasRemovalPair = true;
            }
            PushColors(zov_.RemovalPair.Text, zov_.RemovalPair.Back);
        } else {
            if (!zov_.HasChangePair) {
                zov_.ChangePair = cssPair("ff0000", "ffff00");
                zov_.HasChangePair = true;
            }
            PushColors(zov_.ChangePair.Text, zov_.ChangePair.Back);
        }
        ++zov_.HighlightLevel;
    } else if (Contains(tagText, kZovFilter)) {
        PushColors(kFilteredText, DefaultBackColor());
        ++StrikeLevel;
    } else if (Contains(tagText, kZovKeyword)) {
        const TColorPair pair = cssPair("ffffff", "0000ff");
        PushColors(pair.Text, pair.Back);
        ++BoldLevel;
        ++zov_.KeywordLevel;
    } else if (Contains(tagText, kZovLastChange)) {
        const TColorPair pair = cssPair("ffff00", "ff0000");
        PushColors(pair.Text, pair.Back);
        ++BoldLevel;
        NoBreak = true;
        zov_.LastChangeMarker = true;
    }
}

void TWVPars::LayoutZovFontClose(std::string_view tagText) {
    // Done before the pops, so a space at the end of the marked text still carries the mark's
    // colours.
    FlushPendingSpace();
    if (Contains(tagText, kZovChange)) {
        if (zov_.Items && zov_.NewItem) return;
        PopColors();
        --zov_.HighlightLevel;
    } else if (Contains(tagText, kZovFilter)) {
        PopColors();
        --StrikeLevel;
    } else if (Contains(tagText, kZovKeyword)) {
        PopColors();
        --BoldLevel;
        --zov_.KeywordLevel;
    } else if (Contains(tagText, kZovLastChange)) {
        PopColors();
        --BoldLevel;
        NoBreak = false;
        zov_.LastChangeMarker = false;
    }
}

// Pre text keeps its line breaks, code text is cut by length, and other text has its whitespace
// collapsed. In the last case PendingSpace carries the space between two texts across the tags
// that lie between them.
void TWVPars::LayoutText(const TMyHtmlElem& elem, std::int32_t index) {
    const std::string_view raw = elem.GetTagText();
    if (raw.empty()) return;
    if (PreMode) {
        const char last = raw.back();
        const std::vector<std::string> lines = SplitTextLines(DecodeBasicEntities(DecodeHtmlEntitiesToEnd(raw)));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const bool navy = PreColorsAllowed();
            // Pushed for each line anew, so that the line break below runs with the outer colours
            // restored.
            if (navy) PushColors(wvPreColor, DefaultBackColor());
            AddWords(lines[k], index, false);
            if (navy) PopColors();
            // The break after the last piece is added just when the text itself ends in one.
            // Otherwise the line stays open, so that a bold word following in the block continues
            // on it.
            if (k + 1 < lines.size() || last == '\n' || last == '\r') NewLine(false);
        }
        return;
    }
    if (CodeMode) {
        const bool navy = PreColorsAllowed();
        if (navy) PushColors(wvPreColor, DefaultBackColor());
        std::string_view rest = raw;
        for (;;) {
            const std::size_t cut = Utf8Prefix(rest, kCodePieceChars);
            // Text of exactly 200 characters leaves here at once and gets no extra break. 450
            // characters give lines of 200 and 200, with the last 50 added below.
            if (cut >= rest.size()) break;  // at most 200 characters left
            AddWords(rest.substr(0, cut), index, true);
            NewLine(false);
            rest.remove_prefix(cut);
        }
        if (!rest.empty()) AddWords(rest, index, true);
        if (navy) PopColors();
        return;
    }
    // A leading space sets the same flag that the text before may have set already, so "a "
    // followed by " b" gets one space, not two.
    if (IsWhitespace(raw.front())) PendingSpace = true;
    FlushPendingSpace();
    const std::string decoded = DecodeHtmlEntitiesToEnd(raw);
    // The second test catches an entity at the end that decodes to a space, where the raw text
    // ends in a semicolon.
    const bool trailing = IsWhitespace(raw.back()) || (!decoded.empty() && decoded.back() == ' ');
    const std::string collapsed = CollapseWhitespace(decoded);
    if (collapsed.empty()) {
        // Text of whitespace alone still parts its neighbours: the space between two bold words is
        // kept for the next text.
        PendingSpace = true;
        return;
    }
    AddWords(DecodeBasicEntities(collapsed), index, true);
    // Set anew rather than added to, so text without a space at its end leaves nothing pending.
    PendingSpace = trailing;
}

// Lays out a large image as a block of six rows, anything else as a small marker in the running
// text. With images off the size is not looked at, so even a large one stays small.
void TWVPars::LayoutImage(const TMyHtmlElem& elem, std::int32_t index) {
    const std::string_view tagText = elem.GetTagText();
    bool small = true;
    std::string address;
    if (elem.TagCode == tcImg && ShowImages) {
        address = AsciiLowerCase(GetTagAttribute(tagText, "src"));
        // An empty source or one of the two placeholder names sends the search on to the "zovurl"
        // attribute. If that gives no usable address either, the image stays small.
        if (address.empty() || address == "img.gif" || address == "img2.gif")
            address = TrimText(AsciiLowerCase(GetTagAttribute(tagText, "zovurl")));
        if (!address.empty() && address != "img.gif" && address != "img2.gif" && !address.starts_with("data:")) {
            const std::int32_t w = DigitsToIntDef(GetTagAttribute(tagText, "width"), kImageSizeDefault);
            const std::int32_t h = DigitsToIntDef(GetTagAttribute(tagText, "height"), kImageSizeDefault);
            // One side is enough: a width of 300 and a height of 10 count as large.
            if (w > kLargeImageThreshold || h > kLargeImageThreshold) small = false;
        }
    }
    if (!small) {
        TImageModeScope scope(*this, true);
        // Breaks before and after the marker give it a line of its own, which the following rows
        // continue.
        NewLine(false);
        AddWords(wvImageMarker, index, true);
        NewLine(false);
        for (int row = 2; row <= kImageAreaRows; ++row) AddImageRowLine(address, row);
        NewLine(true);
        return;
    }
    {
        // The block ends the scope right after the marker, so the image colours and flags do not
        // reach what follows.
        TImageModeScope scope(*this, false);
        AddWords(wvImageMarker, index, true);
    }
    // Keeps text that follows directly from sticking to the marker.
    PendingSpace = true;
}
