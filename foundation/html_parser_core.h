#pragma once
// The HTML tokenizer: cuts a page into a flat list of elements (tags,
// comments, declarations and runs of text) in document order. Each element
// carries a one-byte tag code, a nesting level and its exact source text.
// There is no tree; consumers walk the list and use codes and levels. The
// tokenizer never fails: whatever it cannot classify becomes an element with
// code 0 or a text element. Parsing is linear in the length of the page,
// also on hostile input (unterminated comments, thousands of "<svg" or
// "<style" openings).
//
// A parser and its elements belong to one thread at a time; nothing global
// is written.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/html_css_matching.h"

// Tag codes. A name with a closing form has a pair (closing = opening + 1);
// a name without one has a single code that both an opening and a closing
// tag get (the closing one then has IsClose set).
enum THtmlTagCode : std::uint8_t {
    tcUnknown = 0,  // unknown tag, declaration, processing instruction
    tcText = 1,
    tcZovInfo = 2, tcZovInfoClose = 3,
    tcBr = 4,
    tcP = 5, tcPClose = 6,
    tcUl = 7, tcUlClose = 8,
    tcOl = 9, tcOlClose = 10,
    tcLi = 11, tcLiClose = 12,
    tcH1 = 13, tcH1Close = 14,
    tcH2 = 15, tcH2Close = 16,
    tcH3 = 17, tcH3Close = 18,
    tcH4 = 19, tcH4Close = 20,
    tcH5 = 21, tcH5Close = 22,
    tcH6 = 23, tcH6Close = 24,
    tcHr = 25, tcHrClose = 26,
    tcAbbr = 27, tcAbbrClose = 28,
    tcFrame = 29,
    tcFrameset = 30, tcFramesetClose = 31,
    tcImg = 32, tcImgClose = 33,
    tcSource = 34, tcSourceClose = 35,
    tcPicture = 36, tcPictureClose = 37,
    tcImage = 38, tcImageClose = 39,
    tcMarquee = 40,
    tcForm = 41, tcFormClose = 42,
    tcButton = 43,
    tcTextarea = 44,
    tcSelect = 45,
    tcInput = 46,
    tcLink = 47,
    tcStrong = 48, tcStrongClose = 49,
    tcB = 50, tcBClose = 51,
    tcEm = 52, tcEmClose = 53,
    tcI = 54, tcIClose = 55,
    tcU = 56, tcUClose = 57,
    tcHtml = 58, tcHtmlClose = 59,
    tcBody = 60, tcBodyClose = 61,
    tcHead = 62, tcHeadClose = 63,
    tcTitle = 64, tcTitleClose = 65,
    tcTitleText = 66,  // text directly after an opening title tag
    tcCaption = 67, tcCaptionClose = 68,
    tcObject = 69, tcObjectClose = 70,
    tcBase = 71,
    tcMeta = 72,
    tcEmbed = 73, tcEmbedClose = 74,
    tcParam = 75,
    tcClass = 76,
    tcTime = 77, tcTimeClose = 78,
    tcFigure = 79, tcFigureClose = 80,
    tcMain = 81, tcMainClose = 82,
    tcNav = 83, tcNavClose = 84,
    tcCite = 85, tcCiteClose = 86,
    tcAside = 87, tcAsideClose = 88,
    tcHeader = 89, tcHeaderClose = 90,
    tcFooter = 91, tcFooterClose = 92,
    tcArticle = 93, tcArticleClose = 94,
    tcSection = 95, tcSectionClose = 96,
    tcBlockquote = 97, tcBlockquoteClose = 98,
    tcPre = 99, tcPreClose = 100,
    tcCode = 101, tcCodeClose = 102,
    tcTbody = 103, tcTbodyClose = 104,
    tcDiv = 105, tcDivClose = 106,
    tcSpan = 107, tcSpanClose = 108,
    tcA = 109, tcAClose = 110,
    tcArea = 111, tcAreaClose = 112,
    tcIframe = 113, tcIframeClose = 114,
    tcTable = 115, tcTableClose = 116,
    tcTr = 117, tcTrClose = 118,
    tcTh = 119, tcThClose = 120,
    tcTd = 121, tcTdClose = 122,
    tcDd = 123, tcDdClose = 124,
    tcDt = 125, tcDtClose = 126,
    tcDl = 127, tcDlClose = 128,
    tcFont = 129, tcFontClose = 130,
    tcApplet = 131, tcAppletClose = 132,
    tcSvg = 133, tcSvgClose = 134,
    tcSvgText = 135,  // text inside an svg block, outside an svg text element
    tcSvgTextElem = 136, tcSvgTextElemClose = 137,  // the svg "text" element
    tcScript = 138, tcScriptClose = 139,
    tcNoscript = 140, tcNoscriptClose = 141,
    tcStyle = 142, tcStyleClose = 143,
    tcStyleText = 144,  // text inside a style block
    tcComment = 145,
    tcZovKeyword = 146,  // any name that begins with "zovkeyword"
    tcZovWarningBegin = 147,
    tcZovWarningEnd = 148,
    tcZovRemovalBegin = 149,
    tcZovRemovalEnd = 150,
    tcRowMarker = 151,   // made by FlattenTables
    tcCellMarker = 152,  // made by FlattenTables
    tcZovRssItem = 153, tcZovRssItemClose = 154,
    tcZovRssItemTitle = 155, tcZovRssItemTitleClose = 156,
    tcZovRssItemLink = 157, tcZovRssItemLinkClose = 158,
    tcZovRssItemGuid = 159, tcZovRssItemGuidClose = 160,
    tcZovRssItemDescription = 161, tcZovRssItemDescriptionClose = 162,
    tcZovFrameUrl = 163, tcZovFrameUrlClose = 164,
    tcZovBox = 165, tcZovBoxClose = 166,
    tcZovMobileChange = 167, tcZovMobileChangeClose = 168,
    // In the table for completeness; the name reading stops at ":", so the
    // parser never produces these two.
    tcVImageData = 169, tcVImageDataClose = 170,
};

// The opening codes that raise the nesting level (their closing codes lower it).
bool IsLevelOpenCode(std::uint8_t code);
bool IsLevelCloseCode(std::uint8_t code);

// Fields the light HTML viewer's layout keeps per element. The tokenizer
// creates them empty and never reads them; their meaning is the viewer's.
struct TMyHtmlViewerFields {
    std::int32_t LayoutValue = 0;
    std::string Text;
    bool Flag = false;
    bool Flag2 = false;
    bool Flag3 = false;
    std::int32_t Value2 = 0;
    std::int64_t Value64 = 0;
    std::string Text2;
    std::string Text3;
    bool Flag4 = false;
    std::string Text4;
    bool CssUrlFlag = false;  // cleared when a CSS url() of the element is resolved
};

class TMyHtmlElem {
public:
    TMyHtmlElem() = default;

    // The viewer's fields, created empty on first use so that a parse for
    // link extraction does not carry them for every element.
    TMyHtmlViewerFields& Viewer();
    bool HasViewerFields() const { return viewer_ != nullptr; }

    std::int32_t Level = 0;  // nesting level after this element
    std::string TagText;     // a tag "<...>" with its brackets, or the run of text
    bool LowerTextDone = false;
    std::string LowerText;
    bool AttrsDone = false;
    std::string CssClass;
    std::string CssId;
    std::string HelpId;  // the "zovhelpid" attribute
    std::uint8_t TagCode = 0;
    std::uint8_t BaseCode = 0;  // opening code of the tag
    bool HasClose = false;      // the tag name has a closing form
    bool IsClose = false;       // written with "/" before the name
    std::string RawLink;        // the link attribute's value as found
    std::string Link;           // the absolute link without its anchor
    bool BackgroundDone = false;
    bool StyleDone = false;
    bool LinkDone = false;
    bool Hidden = false;
    bool InSvg = false;
    bool CssMatched = false;

    const std::string& GetTagText() const { return TagText; }
    // Stores a changed text and drops the cached lower-case form.
    void SetTagText(std::string_view text);
    // For text, img and image elements: TAB/LF/CR as blanks, entities
    // decoded, blank runs collapsed, trimmed, lower-cased; cached. Empty for
    // every other code.
    const std::string& GetLowerText();
    // The tag name as written ("/A" for a closing tag; digits end the name,
    // so "<h2>" gives "h").
    std::string GetTagName() const;
    const std::string& GetCssClass();
    const std::string& GetCssId();
    const std::string& GetHelpId();

private:
    void ComputeAttrs();

    std::unique_ptr<TMyHtmlViewerFields> viewer_;
};

// A store of texts that stay in place for the life of a parse: texts are
// added, never changed or freed one by one. One parse allocates a few
// blocks instead of one string per text.
class TMyTextArena {
public:
    // The concatenation of the parts, stored; stays valid until Clear.
    std::string_view Add(std::initializer_list<std::string_view> parts);
    void Clear();
    // Size of the blocks allocated from now on.
    void SetBlockSize(std::size_t size) { blockSize_ = size; }

private:
    std::size_t blockSize_ = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// The elements of one parse, in document order.
//
// Parse writes one 12-byte record per element: the element's place in the
// parser's Html, its code, level and flags. The full TMyHtmlElem of an
// element is made when a caller first reaches it (operator[], iteration,
// TMyHtmlParserCore::GetElement); from then on that object is the element.
// Link extraction reads the records and keeps what it finds (raw link, link,
// rewritten tag) beside them, so parsing a page for its links makes no
// element objects and copies no texts except the rewritten tags.
//
// The records refer to Html as Parse left it: Html must not change until
// the next Parse (set it, then parse again).
class TMyHtmlElementList {
public:
    TMyHtmlElementList() = default;
    TMyHtmlElementList(const TMyHtmlElementList&) = delete;
    TMyHtmlElementList& operator=(const TMyHtmlElementList&) = delete;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The element's object, made on first use; index below size().
    TMyHtmlElem* operator[](std::size_t index) const;
    // Iteration makes every element's object.
    TMyHtmlElem* const* begin() const;
    TMyHtmlElem* const* end() const;

    // What a reader of a parsed page's links needs of an element, without
    // making its object; the texts stay valid until the element's object is
    // made or the list changes.
    struct TLinkView {
        std::uint8_t TagCode = 0;
        bool LinkDone = false;
        bool IsClose = false;  // written with "/" before the name
        std::string_view TagText;
        std::string_view RawLink;
        std::string_view Link;
    };
    // index below size().
    TLinkView LinkView(std::size_t index) const;

private:
    friend class TMyHtmlParserCore;

    enum : std::uint8_t {
        kHasClose = 1,
        kIsClose = 2,
        kInSvg = 4,
        kSide = 8,     // the element has an entry in sides_
        kObject = 16,  // the element has an object, which is the element; Start indexes it
        kLinkDone = 32,
    };
    struct TRecord {
        std::uint32_t Start = 0;  // the text's place in html_, or with kObject the object's
        std::int32_t Level = 0;
        std::uint16_t Length = 0;  // kLongText: the length is in longTexts_
        std::uint8_t TagCode = 0;
        std::uint8_t Bits = 0;
    };
    static constexpr std::uint16_t kLongText = 0xFFFF;
    // What an element without an object has beyond its record; each text
    // is a (pointer, length) pair, nullptr for none.
    struct TSide {
        const char* Text = nullptr;  // its own text; nullptr: the text is in html_
        const char* RawLink = nullptr;
        const char* Link = nullptr;
        std::uint32_t Element = 0;
        std::uint32_t TextLength = 0;
        std::uint32_t RawLinkLength = 0;
        std::uint32_t LinkLength = 0;
    };
    struct TLongText {
        std::uint32_t Element = 0;
        std::size_t Length = 0;
    };

    static constexpr std::size_t kObjectBlockSize = 16;

    TRecord& Record(std::size_t index) const {
        return recordBlocks_[index >> blockShift_][index & ((std::size_t{1} << blockShift_) - 1)];
    }
    // The opening code: the closing code of a pair less one.
    static std::uint8_t BaseCodeOf(const TRecord& r);
    // The object of an element that has one, else nullptr.
    TMyHtmlElem* ObjectOf(std::size_t index) const {
        const TRecord& r = Record(index);
        return (r.Bits & kObject) != 0 ? &objectBlocks_[r.Start / kObjectBlockSize][r.Start % kObjectBlockSize]
                                       : nullptr;
    }
    // The text of an element without an object.
    std::string_view RecordText(std::size_t index) const;
    // Code and text of any element, from its object when it has one.
    std::uint8_t CodeAt(std::size_t index) const {
        const TMyHtmlElem* o = ObjectOf(index);
        return o != nullptr ? o->TagCode : Record(index).TagCode;
    }
    std::string_view TextAt(std::size_t index) const {
        const TMyHtmlElem* o = ObjectOf(index);
        return o != nullptr ? std::string_view(o->TagText) : RecordText(index);
    }
    const TSide* FindSide(std::size_t index) const;
    // The element's side entry, made when missing; valid until the next call.
    TSide& SideOf(std::size_t index);
    // Copies the parts into the arena.
    std::string_view Store(std::initializer_list<std::string_view> parts) { return arena_.Add(parts); }

    void Reset(std::string_view html);
    void Add(std::size_t start, std::size_t length, std::uint8_t code, std::uint8_t bits, std::int32_t level);
    // Gives an element without an object its own text, the concatenation of
    // the parts.
    void SetOwnText(std::size_t index, std::initializer_list<std::string_view> parts);
    TMyHtmlElem* MakeObject(std::size_t index) const;
    void Clear();

    std::string_view html_;  // the text the records refer to
    std::size_t count_ = 0;
    std::size_t blockShift_ = 6;  // records per block: 1 << blockShift_
    std::vector<std::unique_ptr<TRecord[]>> recordBlocks_;
    std::vector<TLongText> longTexts_;  // sorted by element
    std::vector<TSide> sides_;          // sorted by element
    TMyTextArena arena_;                // holds the texts of sides_
    mutable std::vector<std::unique_ptr<TMyHtmlElem[]>> objectBlocks_;
    mutable std::size_t objectCount_ = 0;
    // Every element's object, made when the list is first iterated.
    mutable std::vector<TMyHtmlElem*> all_;
};

class TMyHtmlParserCore {
public:
    TMyHtmlParserCore();
    ~TMyHtmlParserCore();
    TMyHtmlParserCore(const TMyHtmlParserCore&) = delete;
    TMyHtmlParserCore& operator=(const TMyHtmlParserCore&) = delete;

    bool TablesSeen = false;
    std::vector<std::unique_ptr<TMyCssMatchItem>> CssMatches;
    std::string Html;      // set before Parse; Parse removes conditional comments
    std::string BaseHref;  // folder of the BASE tag's href, "" without one
    std::vector<std::string> AnchorNames;  // in-page anchor names, filled on first use
    TMyHtmlElementList Elements;
    bool AnchorNamesReady = false;
    bool MayHaveCssUrls = false;  // the page contains both "style" and "url"
    bool HtmlTagSeen = false;
    bool TableTagSeen = false;

    // Rebuilds Elements from Html.
    void Parse();
    // Html := the page, then Parse; the page is read once, without a copy
    // of it beside the one Html keeps.
    void Parse(std::string_view page);
    // Frees every element.
    void Clear();
    std::int32_t GetCount() const;
    // nullptr outside 0 .. count - 1.
    TMyHtmlElem* GetElement(std::int32_t index) const;

    // Link, image and style-sheet resolution: make the addresses of the
    // parsed page absolute, store them in the elements' Link and write them
    // back into the tag texts.
    void ExtractLinks(std::string_view pageUrl);
    void ExtractBackground(std::string_view pageUrl);
    void ExtractStyleSheets(std::string_view pageUrl);
    // Whether the name (one leading "#" dropped) names an anchor of the page
    // (name or id of an a tag), without regard to case.
    bool IsPageAnchor(std::string_view name);

    // Where a browser reads text and no markup, per element in document
    // order: kInStyleText inside a style block (whose text only the style-
    // sheet reading takes addresses from), kInRawText inside a script,
    // textarea, title or template element (a template's markup is inert:
    // nothing in it is fetched), else kOutsideRawText. The tags that open
    // and close such an element are outside it.
    enum TRawTextKind : std::uint8_t { kOutsideRawText = 0, kInStyleText = 1, kInRawText = 2 };
    std::vector<TRawTextKind> RawTextKinds() const;

    // CSS matching, tables and hiding, for the light HTML viewer.
    void MatchCss(std::string_view selector);
    std::string GetCssClassAndIdList(std::int32_t index, bool withTagNames);
    bool HasTables() const { return TablesSeen; }
    bool HasBalancedTables() const;
    void FlattenTables();
    void MarkElementsByClass(std::string_view name, std::uint8_t openCode,
                             std::uint8_t closeCode);
    // Collects the readable text and the source of element `elem` (at
    // `index`) through its matching closing tag; on success `index` moves to
    // that closing element. Both outputs empty when the element never closes.
    void CollectMatchRange(std::int32_t& index, const TMyHtmlElem& elem, std::string& text,
                           std::string& source);

private:
    // The link extraction of one element, on its record or on its object.
    void ExtractLink(std::size_t index, std::string_view pageUrl);
    // Fills AnchorNames on first use after a Parse.
    void CollectAnchorNames();
    std::string ResolveCssUrl(TMyHtmlElem& elem, std::string_view pageUrl,
                              std::string_view s);
    void ApplyLazyImageSources();
    void RemoveSrcsetAttributes();
    // Hides the range from index through its closing element (which stays
    // visible); returns that element's index, or the count when it never closes.
    std::size_t HideRange(std::size_t index, std::uint8_t openCode, std::uint8_t closeCode);

    std::unordered_set<std::string> anchorKeys_;  // lower-cased AnchorNames
};
