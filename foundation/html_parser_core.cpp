/*
 * Cuts a page into a flat, ordered list of tags, comments and text runs, each held as a compact
 * record pointing into the page. Parse walks the text once and carries a few modes (script, style,
 * svg, pre, title) from one tag to the next; these decide how following tags end and which code a
 * text gets. The element list turns a record into a full object on demand, and from then on the
 * object, not the record, holds the element's state. Changed texts go to an arena and are found
 * through a side list sorted by element. Records and views depend on the parser's copy of the
 * page, so they last until the next Parse or Clear. After parsing, RawTextKinds tells the link and
 * style-sheet steps which elements a browser would read as plain text.
 */
#include "foundation/html_parser_core.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/html_entities.h"
#include "foundation/markup_cleaning.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Digits are needed for h1 to h6, and "!" and "-" let the start of a comment that is left to the
// tag step be read as the name "!--".
bool IsNameChar(char c) {
    return c == '!' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

// ---------------------------------------------------------------------------
// Tag table

struct TagEntry {
    // Must be in lower case: the parser lowers the name it read before LookUpTag compares the
    // bytes.
    std::string_view name;
    // Code of the opening tag. An entry with hasClose takes the next number as well, for its
    // closing tag: p is 5 and its closing tag 6, so a new pair needs two free numbers in a row.
    std::uint8_t code;
    // False means that a closing tag gets the same code as the opening one and differs by its
    // kIsClose bit alone.
    bool hasClose;
};

constexpr TagEntry kTags[] = {
    {"zovinfo", 2, true},       {"br", 4, false},           {"p", 5, true},
    {"ul", 7, true},            {"ol", 9, true},            {"li", 11, true},
    {"h1", 13, true},           {"h2", 15, true},           {"h3", 17, true},
    {"h4", 19, true},           {"h5", 21, true},           {"h6", 23, true},
    {"hr", 25, true},           {"abbr", 27, true},         {"frame", 29, false},
    {"frameset", 30, true},     {"img", 32, true},          {"source", 34, true},
    {"picture", 36, true},      {"image", 38, true},        {"marquee", 40, false},
    {"form", 41, true},         {"button", 43, false},      {"textarea", 44, false},
    {"select", 45, false},      {"input", 46, false},       {"link", 47, false},
    {"strong", 48, true},       {"b", 50, true},            {"em", 52, true},
    {"i", 54, true},            {"u", 56, true},            {"html", 58, true},
    {"body", 60, true},         {"head", 62, true},         {"title", 64, true},
    {"caption", 67, true},      {"object", 69, true},       {"base", 71, false},
    {"meta", 72, false},        {"embed", 73, true},        {"param", 75, false},
    {"class", 76, false},       {"time", 77, true},         {"figure", 79, true},
    {"main", 81, true},         {"nav", 83, true},          {"cite", 85, true},
    {"aside", 87, true},        {"header", 89, true},       {"footer", 91, true},
    {"article", 93, true},      {"section", 95, true},      {"blockquote", 97, true},
    {"pre", 99, true},          {"code", 101, true},        {"tbody", 103, true},
    {"div", 105, true},         {"span", 107, true},        {"a", 109, true},
    {"area", 111, true},        {"iframe", 113, true},      {"table", 115, true},
    {"tr", 117, true},          {"th", 119, true},          {"td", 121, true},
    {"dd", 123, true},          {"dt", 125, true},          {"dl", 127, true},
    {"font", 129, true},        {"applet", 131, true},      {"svg", 133, true},
    {"text", 136, true},        {"script", 138, true},      {"noscript", 140, true},
    {"style", 142, true},       {"!--", 145, false},        {"zovwarningbegin", 147, false},
    {"zovwarningend", 148, false},        {"zovremovalbegin", 149, false},
    {"zovremovalend", 150, false},        {"zovrssitem", 153, true},
    {"zovrssitemtitle", 155, true},       {"zovrssitemlink", 157, true},
    {"zovrssitemguid", 159, true},        {"zovrssitemdescription", 161, true},
    {"zovframeurl", 163, true},           {"zovbox", 165, true},
    {"zovmobilechange", 167, true},       {"v:imagedata", 169, true},
};

// Dispatch on the first character: for each byte the range of kTags
// entries (in a reordered index list) that begin with it.
struct TagIndex {
    // The start, the count and the table indices are single bytes, so this index holds as long as
    // kTags stays below 256 entries.
    std::array<std::uint8_t, 256> first{};
    std::array<std::uint8_t, 256> count{};
    std::array<std::uint8_t, std::size(kTags)> order{};

    constexpr TagIndex() {
        std::size_t k = 0;
        for (int c = 0; c < 256; ++c) {
            first[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(k);
            // One pass over the table per byte value, done at compile time. Entries that share a
            // first letter end up side by side in order and keep their table sequence; a byte that
            // starts no name gets a count of 0.
            for (std::size_t t = 0; t < std::size(kTags); ++t)
                if (static_cast<unsigned char>(kTags[t].name[0]) == c)
                    order[k++] = static_cast<std::uint8_t>(t);
            count[static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(k - first[static_cast<std::size_t>(c)]);
        }
    }
};

constexpr TagIndex kTagIndex{};

// Expects a name of at least one byte, already in lower case; gives null when the table has no
// such name. For "td" it walks the entries that begin with "t", drops title, table and the like by
// their length, and compares just tr, th and td.
const TagEntry* LookUpTag(std::string_view lowerName) {
    const auto c = static_cast<unsigned char>(lowerName[0]);
    const std::size_t from = kTagIndex.first[c];
    const std::size_t to = from + kTagIndex.count[c];
    // Names are short: a byte loop beats a library compare here.
    for (std::size_t k = from; k < to; ++k) {
        const TagEntry& e = kTags[kTagIndex.order[k]];
        if (e.name.size() != lowerName.size()) continue;
        // The first byte is known to be equal, since it selected the range.
        std::size_t i = 1;
        while (i < lowerName.size() && e.name[i] == lowerName[i]) ++i;
        if (i == lowerName.size()) return &e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Forward searches that stay linear over a whole parse.

// Finds a needle at or after a position, optionally without regard to
// ASCII case. The answer of the last search is kept: a later search that
// starts at or after the last start and not past the last hit has the same
// answer (also when it was "none"), so searches from increasing positions
// scan every byte at most once.
class ForwardFinder {
public:
    // Keeps views of both strings, so text and needle must outlive the finder.
    ForwardFinder(std::string_view text, std::string_view needle, bool ignoreCase = false)
        : text_(text), needle_(needle), ignoreCase_(ignoreCase) {}

    std::size_t Find(std::size_t from) {
        // With "a<b<c" and the needle "<", Find(0) scans and gives 1, Find(1) repeats 1 without a
        // scan, and Find(2) lies past that hit and scans on to 3. A start before the last one is
        // searched anew, so going back costs time but gives the right answer.
        if (valid_ && from >= lastFrom_ && (lastHit_ == npos || from <= lastHit_))
            return lastHit_;
        valid_ = true;
        lastFrom_ = from;
        if (from >= text_.size()) {
            lastHit_ = npos;
        } else if (ignoreCase_) {
            // PosText counts from 1 and the part searched begins at from, hence the shift by from
            // - 1; a result of 0 stands for no hit.
            const int at = PosText(needle_, text_.substr(from));
            lastHit_ = at > 0 ? from + static_cast<std::size_t>(at - 1) : npos;
        } else {
            lastHit_ = text_.find(needle_, from);
        }
        return lastHit_;
    }

private:
    std::string_view text_;
    std::string_view needle_;
    bool ignoreCase_;
    // Needed because the initial lastHit_ of npos would otherwise read as a finished search that
    // found nothing.
    bool valid_ = false;
    std::size_t lastFrom_ = 0;
    std::size_t lastHit_ = npos;
};

// Whether a byte occurs more than three times in [from, to). The scan stops
// at the fourth occurrence, so a parse that asks again for ranges that
// overlap reads each byte a bounded number of times.
bool MoreThanThree(std::string_view text, std::size_t from, std::size_t to, char c) {
    int found = 0;
    while (from < to) {
        const void* hit = std::memchr(text.data() + from, c, to - from);
        if (hit == nullptr) return false;
        // Three occurrences are still few enough; the fourth settles the answer without reading
        // the rest.
        if (++found > 3) return true;
        from = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) + 1;
    }
    return false;
}

// The first ">", double quote or single quote at or after i; n when none.
std::size_t FindTagStop(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    const char* p = s.data();
#if defined(__SSE2__)
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i dq = _mm_set1_epi8('"');
    const __m128i sq = _mm_set1_epi8('\'');
    // Takes whole blocks of 16 bytes, so nothing past the end is read; the byte loop below
    // finishes the last 0 to 15 bytes, or does the whole job where SSE2 is not available.
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, dq)), _mm_cmpeq_epi8(v, sq));
        const int mask = _mm_movemask_epi8(hit);
        // Bit k of the mask stands for byte i + k, so the number of trailing zero bits is the
        // distance to the first hit: a mask of binary 101000 gives i + 3.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && p[i] != '>' && p[i] != '"' && p[i] != '\'') ++i;
    return i;
}

// The first of several single bytes or the letters "url" (any case) at or
// after a position, each through its own ForwardFinder; used to cut style
// text behind its CSS references.
struct CssRefFinders {
    explicit CssRefFinders(std::string_view html)
        : dq(html, "\""),
          sq(html, "'"),
          open(html, "("),
          close(html, ")"),
          url(html, "url", true),
          tab(html, "\t"),
          lf(html, "\n"),
          cr(html, "\r"),
          semi(html, ";") {}
    // Each needle has its own finder because a finder remembers a single answer. They search the
    // whole page, not one style block, so CssReferenceEnd has to discard hits beyond its limit.
    ForwardFinder dq, sq, open, close, url, tab, lf, cr, semi;
};

std::size_t Earliest(std::size_t a, std::size_t b) { return a < b ? a : b; }

// Where the CSS reference that starts at `ref` ends (index of its last
// byte), searching no further than `limit`; `limit - 1` when its end is not
// found before the limit.
std::size_t CssReferenceEnd(CssRefFinders& f, std::size_t ref, std::size_t limit) {
    // Starting one byte after the reference keeps the "url" it may begin with from being found
    // again. For "url(x.png)" at position 13, the search starts at 14, meets "(" at 16 and ends at
    // ")" on 22.
    const std::size_t q = ref + 1;
    // A hit at or past the limit belongs to other parts of the page and counts as none.
    auto within = [limit](std::size_t p) { return p < limit ? p : npos; };
    const std::size_t dq = within(f.dq.Find(q));
    const std::size_t sq = within(f.sq.Find(q));
    const std::size_t op = within(f.open.Find(q));
    const std::size_t ur = within(f.url.Find(q));
    const std::size_t first = Earliest(Earliest(dq, sq), Earliest(op, ur));
    std::size_t end = npos;
    if (first == npos) {
        // An address without quotes or parentheses, as in "@import a.css;", runs to the next tab,
        // line break or semicolon, and that byte still belongs to the reference.
        end = Earliest(Earliest(within(f.tab.Find(q)), within(f.lf.Find(q))),
                       Earliest(within(f.cr.Find(q)), within(f.semi.Find(q))));
    } else if (first == dq || first == sq) {
        // The same kind of quote must close the address, so an apostrophe inside double quotes
        // does not end it.
        ForwardFinder& quote = first == dq ? f.dq : f.sq;
        end = within(quote.Find(first + 1));
    } else {
        // "(" or "url": the first "(" from q (none stands before "url")
        // up to the next ")".
        if (op != npos) end = within(f.close.Find(op + 1));
    }
    // Falling back to the last byte before the limit keeps the result at or after ref, so the
    // caller's next piece starts further on and its loop comes to an end.
    return end == npos ? limit - 1 : end;
}

}  // namespace

// ---------------------------------------------------------------------------

bool IsLevelOpenCode(std::uint8_t code) {
    // The elements that raise the nesting level, by their opening codes in kTags: list items,
    // headings, header, article, section, the table parts, div, span, links, definition lists and
    // font. Every code here is odd, and IsLevelCloseCode relies on that; p, ul and ol do not
    // count.
    switch (code) {
    case 11: case 13: case 15: case 17: case 19: case 21: case 23: case 89: case 93:
    case 95: case 103: case 105: case 107: case 109: case 115: case 117: case 119:
    case 121: case 123: case 125: case 127: case 129:
        return true;
    default:
        return false;
    }
}

bool IsLevelCloseCode(std::uint8_t code) {
    // A closing code is its opening code plus one and therefore even: 106 leads to 105, a div, and
    // counts; 49 is odd and is turned down at once.
    return code > 0 && (code & 1) == 0 && IsLevelOpenCode(static_cast<std::uint8_t>(code - 1));
}

// ---------------------------------------------------------------------------
// TMyHtmlElem

TMyHtmlViewerFields& TMyHtmlElem::Viewer() {
    // The first call creates the fields, so asking for them is enough to make an element carry
    // them. ResolveCssUrl tests HasViewerFields beforehand for that reason.
    if (!viewer_) viewer_ = std::make_unique<TMyHtmlViewerFields>();
    return *viewer_;
}

// Changes the text and drops the cached lower-case form, which GetLowerText then builds again. An
// equal text keeps the cache. Attributes already read by ComputeAttrs are not read again.
void TMyHtmlElem::SetTagText(std::string_view text) {
    if (text == TagText) return;
    TagText.assign(text);
    LowerTextDone = false;
    LowerText.clear();
}

// Built on the first call and kept until SetTagText changes the text. Elements other than text and
// images give an empty string; for an image it is the whole tag in lower case.
const std::string& TMyHtmlElem::GetLowerText() {
    if (LowerTextDone) return LowerText;
    LowerTextDone = true;
    LowerText.clear();
    if (TagCode != tcText && TagCode != tcImg && TagCode != tcImage) return LowerText;
    std::string s = TagText;
    // Tabs and line breaks become blanks first, so that CollapseSpaces can merge them with their
    // neighbours.
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    // The order keeps a reference from being decoded twice: "&amp;eacute;" passes the first
    // decoder unchanged and becomes "&eacute;" in the second. The other way round it would end as
    // an accented letter.
    s = DecodeBasicEntities(DecodeHtmlEntities(s));
    s = TrimText(CollapseSpaces(s));
    if (!s.empty()) s = LowerCaseUtf8(s);
    LowerText = std::move(s);
    return LowerText;
}

// Reads the name from the text instead of the code, in the case in which it was written, with a
// leading "/" for a closing tag. Letters, ":", "!" and "-" belong to it; a digit ends it, so an h2
// tag gives "h". A text without "<" gives an empty name.
std::string TMyHtmlElem::GetTagName() const {
    const std::size_t lt = TagText.find('<');
    if (lt == std::string::npos) return {};
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    std::size_t i = lt + 1;
    const std::size_t n = TagText.size();
    while (i < n && !isLetter(TagText[i]) && TagText[i] != '/' && TagText[i] != '!') ++i;
    std::string name;
    if (i < n && TagText[i] == '/') {
        name += '/';
        ++i;
    }
    while (i < n && (isLetter(TagText[i]) || TagText[i] == ':' || TagText[i] == '!' ||
                     TagText[i] == '-'))
        name += TagText[i++];
    return name;
}

namespace {

std::string NormalizeAttr(std::string_view v) {
    std::string s = TrimText(v);
    s = RemoveTabsAndBreaks(s);
    return TrimText(CollapseSpaces(s));
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(0, p.size()) == p;
}

}  // namespace

// Fills the class, the id and the help id in one go, at the first of the three getters. Texts,
// tags without a closing form and elements with StyleDone set keep empty values, and as AttrsDone
// is set at the very start, that outcome is final too.
void TMyHtmlElem::ComputeAttrs() {
    if (AttrsDone) return;
    AttrsDone = true;
    if (!HasClose || TagCode == tcText || StyleDone) return;
    if (TagText.find('=') == std::string::npos) return;
    // The searches in this copy are cheap filters that save attribute parsing. They may let too
    // much through ("id" also occurs in "width"); GetTagAttribute then decides.
    const std::string lower = AsciiLowerCase(TagText);
    if (lower.find("class") != std::string::npos)
        CssClass = NormalizeAttr(GetTagAttribute(TagText, "class"));
    if (lower.find("id") != std::string::npos) {
        // Ids that begin with one of these three prefixes are not taken over, so an element with
        // the id "zovchange12" looks like one without an id.
        std::string id = NormalizeAttr(GetTagAttribute(TagText, "id"));
        if (!StartsWith(id, "zovchange") && !StartsWith(id, "zovkeyword") &&
            !StartsWith(id, "zovlastchangemarker"))
            CssId = std::move(id);
    }
    if (lower.find("zovhelpid") != std::string::npos)
        HelpId = NormalizeAttr(GetTagAttribute(TagText, "zovhelpid"));
}

const std::string& TMyHtmlElem::GetCssClass() {
    ComputeAttrs();
    return CssClass;
}

const std::string& TMyHtmlElem::GetCssId() {
    ComputeAttrs();
    return CssId;
}

const std::string& TMyHtmlElem::GetHelpId() {
    ComputeAttrs();
    return HelpId;
}

// ---------------------------------------------------------------------------
// TMyTextArena

std::string_view TMyTextArena::Add(std::initializer_list<std::string_view> parts) {
    // Joins the parts into one run of fresh bytes. Blocks are neither moved nor reused before
    // Clear, so a returned view stays valid until then, and a part may itself be a view into the
    // arena.
    std::size_t n = 0;
    for (std::string_view part : parts) n += part.size();
    // An empty result takes no room and has a null data pointer.
    if (n == 0) return {};
    char* out = nullptr;
    // free_ and left_ describe the open block, which need not be the last in blocks_. With blocks
    // of 1024 bytes and 100 bytes left, a text of 300 gets its own block because it reaches 256,
    // while one of 200 opens a new block and gives up the 100 bytes. So an abandoned rest stays
    // below a quarter of a block.
    if (n <= left_) {
        out = free_;
        free_ += n;
        left_ -= n;
    } else if (n >= blockSize_ / 4) {
        // A long text gets a block of its own; the current block stays open.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(n));
        out = blocks_.back().get();
    } else {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        out = blocks_.back().get();
        free_ = out + n;
        left_ = blockSize_ - n;
    }
    char* p = out;
    for (std::string_view part : parts) {
        // An empty part may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!part.empty()) std::memcpy(p, part.data(), part.size());
        p += part.size();
    }
    return {out, n};
}

void TMyTextArena::Clear() {
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
}

// ---------------------------------------------------------------------------
// TMyHtmlElementList

void TMyHtmlElementList::Reset(std::string_view html) {
    Clear();
    // Just a view: the caller keeps the page alive and unchanged for as long as the records are
    // used.
    html_ = html;
    // Blocks of about a 256th of the page's size in records: a page has an
    // element for every 15 to 25 bytes, so that makes 10 to 17 blocks
    // whatever its size. A small page does not pay for a large block, and
    // the last block of a large one wastes little room.
    const std::size_t perBlock = std::bit_ceil(std::max<std::size_t>(html.size() / 256, 1));
    // A page of 100000 bytes gives 390, rounded up to 512 records per block, a shift of 9. The
    // limits allow 64 to 65536 records. The arena blocks for the same page get 8192 bytes, the
    // next power of two from 6251.
    blockShift_ = std::clamp<std::size_t>(static_cast<std::size_t>(std::countr_zero(perBlock)), 6, 16);
    // Rewritten tags of a link-rich page take about half its size: blocks of
    // a sixteenth of it.
    arena_.SetBlockSize(std::clamp<std::size_t>(std::bit_ceil(html.size() / 16 + 1), 1024, 65536));
}

void TMyHtmlElementList::Add(std::size_t start, std::size_t length, std::uint8_t code, std::uint8_t bits,
                             std::int32_t level) {
    // With a shift of 6, element 64 gives 1, which equals the one block there is, so a second is
    // added. Blocks stay where they are, so references to records survive later additions.
    if ((count_ >> blockShift_) == recordBlocks_.size())
        recordBlocks_.push_back(std::make_unique<TRecord[]>(std::size_t{1} << blockShift_));
    const std::size_t index = count_++;
    TRecord& r = Record(index);
    r.Level = level;
    // The bits have to be in place before SetOwnText runs below, which adds kSide to them;
    // assigned later they would wipe it out.
    r.TagCode = code;
    r.Bits = bits;
    if (start > UINT32_MAX) {
        // Beyond the reach of a record's offset: the text is kept whole.
        SetOwnText(index, {html_.substr(start, length)});
        return;
    }
    r.Start = static_cast<std::uint32_t>(start);
    if (length < kLongText) {
        r.Length = static_cast<std::uint16_t>(length);
    } else {
        // kLongText in the 16-bit length is a marker, not a length. The real one goes to
        // longTexts_, which stays sorted because elements are added in rising order; RecordText
        // depends on that for its binary search.
        r.Length = kLongText;
        longTexts_.push_back(TLongText{static_cast<std::uint32_t>(index), length});
    }
}

std::uint8_t TMyHtmlElementList::BaseCodeOf(const TRecord& r) {
    // Parse gives a closing tag of a pair its opening code plus one, and any
    // tag that ends a style block the closing style code.
    if (r.TagCode == tcStyleClose) return tcStyle;
    // Both bits are needed. A closing p tag has code 6 and both bits and gives 5; a closing tag
    // whose name has no pair already carries the opening code and must not be lowered.
    const bool closingOfPair = (r.Bits & kIsClose) != 0 && (r.Bits & kHasClose) != 0;
    return closingOfPair ? static_cast<std::uint8_t>(r.TagCode - 1) : r.TagCode;
}

// Valid for a record that has not become an object, because MakeObject reuses Start for another
// purpose. A text of its own in the side list goes before the page's text.
std::string_view TMyHtmlElementList::RecordText(std::size_t index) const {
    const TRecord& r = Record(index);
    if ((r.Bits & kSide) != 0) {
        const TSide* side = FindSide(index);
        if (side != nullptr && side->Text != nullptr) return {side->Text, side->TextLength};
    }
    if (r.Length != kLongText) return html_.substr(r.Start, r.Length);
    // The entry is certain to exist, since Add stores one whenever it writes the marker, so the
    // result needs no test against the end.
    const auto it = std::lower_bound(longTexts_.begin(), longTexts_.end(), index,
                                     [](const TLongText& t, std::size_t i) { return t.Element < i; });
    return html_.substr(r.Start, it->Length);
}

void TMyHtmlElementList::SetOwnText(std::size_t index, std::initializer_list<std::string_view> parts) {
    // Storing comes first, so the parts may be cut from the element's present text, as ExtractLink
    // does when it puts a new address between the two halves of a tag.
    const std::string_view text = Store(parts);
    TSide& side = SideOf(index);
    side.Text = text.data();
    side.TextLength = static_cast<std::uint32_t>(text.size());
}

// Binary search in the list sorted by element; null when the element has no entry. The pointer is
// good until an entry is added.
const TMyHtmlElementList::TSide* TMyHtmlElementList::FindSide(std::size_t index) const {
    const auto it = std::lower_bound(sides_.begin(), sides_.end(), index,
                                     [](const TSide& s, std::size_t i) { return s.Element < i; });
    return it != sides_.end() && it->Element == index ? &*it : nullptr;
}

TMyHtmlElementList::TSide& TMyHtmlElementList::SideOf(std::size_t index) {
    // Finds or creates the entry and marks the record, so that readers without the bit can skip
    // the search. The reference lasts until the next entry is added, as the vector may move;
    // ExtractLink therefore asks again after SetOwnText.
    TRecord& r = Record(index);
    r.Bits = static_cast<std::uint8_t>(r.Bits | kSide);
    // Elements are visited in order, so a new entry nearly always goes to
    // the end.
    if (sides_.empty() || sides_.back().Element < index) {
        sides_.push_back(TSide{});
        sides_.back().Element = static_cast<std::uint32_t>(index);
        return sides_.back();
    }
    const auto it = std::lower_bound(sides_.begin(), sides_.end(), index,
                                     [](const TSide& s, std::size_t i) { return s.Element < i; });
    if (it != sides_.end() && it->Element == index) return *it;
    TSide entry;
    entry.Element = static_cast<std::uint32_t>(index);
    // With entries for 3 and 9, element 12 is appended above, while 5 is inserted here between the
    // two. This happens when an earlier step, such as svg text in Parse, has already made entries
    // further on.
    return *sides_.insert(it, entry);
}

// Turns a record into a full object, once; later calls return the same one. From then on changes
// go to the object and the record's code, flags and link are no longer kept up to date, so readers
// must ask ObjectOf first.
TMyHtmlElem* TMyHtmlElementList::MakeObject(std::size_t index) const {
    if (TMyHtmlElem* o = ObjectOf(index)) return o;
    // Objects are made in blocks of fixed size that do not move, so a pointer to one stays valid
    // until Clear.
    if (objectCount_ % kObjectBlockSize == 0)
        objectBlocks_.push_back(std::make_unique<TMyHtmlElem[]>(kObjectBlockSize));
    const std::size_t objectIndex = objectCount_++;
    TMyHtmlElem& o = objectBlocks_.back()[objectIndex % kObjectBlockSize];
    TRecord& r = Record(index);
    // The text has to be copied before Start is overwritten below, since RecordText uses Start to
    // find it.
    o.TagText.assign(RecordText(index));
    o.Level = r.Level;
    o.TagCode = r.TagCode;
    o.BaseCode = BaseCodeOf(r);
    o.HasClose = (r.Bits & kHasClose) != 0;
    o.IsClose = (r.Bits & kIsClose) != 0;
    o.InSvg = (r.Bits & kInSvg) != 0;
    o.LinkDone = (r.Bits & kLinkDone) != 0;
    if ((r.Bits & kSide) != 0) {
        if (const TSide* side = FindSide(index)) {
            if (side->RawLink != nullptr) o.RawLink.assign(side->RawLink, side->RawLinkLength);
            if (side->Link != nullptr) o.Link.assign(side->Link, side->LinkLength);
        }
    }
    // The text is the object's now: the record's place points to the object.
    r.Start = static_cast<std::uint32_t>(objectIndex);
    r.Bits = static_cast<std::uint8_t>(r.Bits | kObject);
    return &o;
}

// Even a read through the index creates an object. Loops that merely inspect elements should use
// the record, the object if there is one, or LinkView.
TMyHtmlElem* TMyHtmlElementList::operator[](std::size_t index) const { return MakeObject(index); }

// Gives the link data without creating an object. The views point into the object's strings, the
// page or the arena, so they must not be kept across a change of the element or a Clear.
TMyHtmlElementList::TLinkView TMyHtmlElementList::LinkView(std::size_t index) const {
    TLinkView v;
    if (const TMyHtmlElem* o = ObjectOf(index)) {
        v.TagCode = o->TagCode;
        v.LinkDone = o->LinkDone;
        v.IsClose = o->IsClose;
        v.TagText = o->TagText;
        v.RawLink = o->RawLink;
        v.Link = o->Link;
        return v;
    }
    const TRecord& r = Record(index);
    v.TagCode = r.TagCode;
    v.LinkDone = (r.Bits & kLinkDone) != 0;
    v.IsClose = (r.Bits & kIsClose) != 0;
    v.TagText = RecordText(index);
    if ((r.Bits & kSide) != 0) {
        if (const TSide* side = FindSide(index)) {
            if (side->RawLink != nullptr) v.RawLink = {side->RawLink, side->RawLinkLength};
            if (side->Link != nullptr) v.Link = {side->Link, side->LinkLength};
        }
    }
    return v;
}

TMyHtmlElem* const* TMyHtmlElementList::begin() const {
    // Iterating creates an object for every element. Those made earlier keep their addresses, and
    // the pointer table is built again when the count has changed.
    if (all_.size() != count_) {
        all_.resize(count_);
        for (std::size_t k = 0; k < count_; ++k) all_[k] = MakeObject(k);
    }
    return all_.data();
}

// Goes through begin so that the table exists whichever of the two is called first.
TMyHtmlElem* const* TMyHtmlElementList::end() const { return begin() + count_; }

// Ends the life of every object pointer and text view handed out, and gives the memory back
// instead of keeping it for the next page.
void TMyHtmlElementList::Clear() {
    // Objects first, the last block first.
    while (!objectBlocks_.empty()) objectBlocks_.pop_back();
    objectCount_ = 0;
    all_.clear();
    all_.shrink_to_fit();
    recordBlocks_.clear();
    count_ = 0;
    longTexts_.clear();
    longTexts_.shrink_to_fit();
    sides_.clear();
    sides_.shrink_to_fit();
    arena_.Clear();
    html_ = {};
}

// ---------------------------------------------------------------------------
// TMyHtmlParserCore

TMyHtmlParserCore::TMyHtmlParserCore() = default;

TMyHtmlParserCore::~TMyHtmlParserCore() {
    CssMatches.clear();
    Clear();
}

// Drops the elements alone; Html, BaseHref and the anchor names stay until the next Parse.
void TMyHtmlParserCore::Clear() { Elements.Clear(); }

std::int32_t TMyHtmlParserCore::GetCount() const {
    return static_cast<std::int32_t>(Elements.size());
}

// Null for an index out of range; otherwise the element as an object, created if need be.
TMyHtmlElem* TMyHtmlParserCore::GetElement(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return Elements[static_cast<std::size_t>(index)];
}

namespace {

// Longer names are in no table entry.
constexpr std::size_t kLongestTagName = 24;

}  // namespace

// Passes a view of Html to the overload below, which builds its new text before it assigns to
// Html.
void TMyHtmlParserCore::Parse() { Parse(Html); }

void TMyHtmlParserCore::Parse(std::string_view page) {
    using List = TMyHtmlElementList;
    // Ends all views into the old elements, so page must not be the text of one of them.
    Clear();
    // The page may be Html itself: the new text is complete before Html
    // takes it.
    Html = RemoveConditionalComments(page);
    // The anchor names are collected anew when IsPageAnchor first needs them.
    AnchorNamesReady = false;
    AnchorNames.clear();
    anchorKeys_.clear();
    BaseHref = ApplyBaseHref(Html);

    // Every look-ahead searches for ASCII words, so searching without
    // regard to ASCII case finds exactly what a search in a lower-cased copy
    // would, without the copy.
    const std::string_view html = Html;
    // Records and finders refer to Html by position, so from here on its text must stay as it is
    // while the elements are in use.
    Elements.Reset(html);
    // A filter for the whole page: when it is false, ExtractStyleSheets does not look at style
    // attributes at all.
    MayHaveCssUrls = ContainsText(html, "style") && ContainsText(html, "url");

    const std::size_t L = html.size();
    // These outlive a single tag. Script, svg and style mode make a tag end at the first ">"
    // whatever its quotes; pre mode cuts text at line breaks; style, svg and title mode choose the
    // code for text.
    bool scriptMode = false, svgMode = false, svgTextMode = false, styleMode = false,
         preMode = false, titleMode = false;
    std::int32_t level = 0;
    std::size_t i = 0;

    // One finder per needle, shared by the whole walk. On a page with thousands of comment
    // openings and no end, the first failed search answers for all later ones.
    ForwardFinder commentEnd(html, "-->");
    ForwardFinder piEnd(html, "?>");
    ForwardFinder nextLt(html, "<");
    ForwardFinder nextGt(html, ">");
    ForwardFinder nextDq(html, "\"");
    ForwardFinder nextSq(html, "'");
    ForwardFinder svgOpen(html, "<svg", true);
    ForwardFinder svgClose(html, "</svg", true);
    ForwardFinder styleOpen(html, "<style", true);
    ForwardFinder styleClose(html, "</style", true);
    CssRefFinders cssFinders(html);

    // For pieces without flags; they get the level in force at that point.
    auto add = [&](std::size_t from, std::size_t to, std::uint8_t code) {
        Elements.Add(from, to - from, code, 0, level);
    };

    // Style text is cut behind every CSS reference ("@import" rule or
    // url()), so that each address ends its own piece and can be rewritten
    // in place.
    auto addStyleText = [&](std::size_t from, std::size_t to) {
        std::size_t pieceStart = from;
        while (pieceStart < to) {
            int pos = -1, len = -1;
            FindCssImportOrUrl(html.substr(pieceStart, to - pieceStart), pos, len);
            if (pos < 0) break;
            // The position found counts from 1 inside the piece. In "a{background:url(x.png)}" it
            // is 14, so ref is 13 and the reference ends at 22: the first piece runs through ")"
            // and the next begins with "}".
            const std::size_t ref = pieceStart + static_cast<std::size_t>(pos - 1);
            const std::size_t end = CssReferenceEnd(cssFinders, ref, to);
            add(pieceStart, end + 1, tcStyleText);
            pieceStart = end + 1;
        }
        if (pieceStart < to) add(pieceStart, to, tcStyleText);
    };

    // Each turn takes what stands at i: comments, a processing instruction, a tag, then text, and
    // each step may leave i ready for the next. Any "<" is consumed by the tag step if nothing
    // earlier takes it, and the text step consumes at least one byte, so the loop ends for any
    // input.
    while (i < L) {
        // Comments; conditional-comment starts and CDATA sections go on to
        // the tag step, and an unterminated comment is left to it as well.
        if (!styleMode) {
            while (i + 3 < L && html[i] == '<' && html[i + 1] == '!' &&
                   ((html[i + 2] == '-' && html[i + 3] == '-') || html[i + 2] == '[')) {
                if (html[i + 2] == '[' || (i + 4 < L && html[i + 4] == '[')) break;
                // Searching from i + 1 lets the opening dashes serve as the closing ones too, so a
                // comment opening followed directly by ">" is a complete comment of five bytes.
                const std::size_t end = commentEnd.Find(i + 1);
                if (end == npos) break;
                add(i, end + 3, tcComment);
                i = end + 3;
            }
        }

        // Processing instructions.
        if (i + 1 < L && html[i] == '<' && html[i + 1] == '?') {
            const std::size_t lt = nextLt.Find(i + 1);
            const std::size_t qe = piEnd.Find(i + 1);
            // A "<" before the closing "?>" cuts the instruction short, so a forgotten end does
            // not swallow the markup that follows.
            if (lt != npos && (qe == npos || lt < qe)) {
                add(i, lt, tcUnknown);
                i = lt;
            } else if (qe != npos) {
                add(i, qe + 2, tcUnknown);
                i = qe + 2;
            } else {
                ++i;  // the "<" is dropped; what follows is read as text
            }
        }

        // Tags.
        if (i < L && html[i] == '<') {
            const std::size_t S = i;
            // Any tag ends the title's text; what follows a tag inside a title is no longer title
            // text.
            titleMode = false;
            ++i;
            while (i < L && IsWhite(html[i])) ++i;
            bool isClose = false;
            if (i < L && html[i] == '/') {
                isClose = true;
                ++i;
                while (i < L && IsWhite(html[i])) ++i;
            }
            const std::size_t nameFrom = i;
            while (i < L && IsNameChar(html[i])) ++i;
            const std::string_view name = html.substr(nameFrom, i - nameFrom);

            std::uint8_t code = tcUnknown, baseCode = tcUnknown;
            bool hasClose = false;
            // A name that reaches the end of the page or is followed by "=" is not looked up; the
            // piece stays tcUnknown and changes no mode.
            if (!name.empty() && i < L && html[i] != '=') {
                const TagEntry* e = nullptr;
                if (AsciiStartsText(name, "zovkeyword")) {
                    // Any name with this prefix gets the one code, whatever follows it, and a
                    // closing tag differs by its flag alone.
                    code = baseCode = tcZovKeyword;
                } else if (name.size() <= kLongestTagName) {
                    // The length test above guards this buffer. The longest table name has 21
                    // letters; a longer entry than kLongestTagName would need the constant raised,
                    // or it would not be found.
                    char lowered[kLongestTagName];
                    for (std::size_t k = 0; k < name.size(); ++k) {
                        lowered[k] = AsciiLowerChar(name[k]);
                    }
                    e = LookUpTag(std::string_view(lowered, name.size()));
                    if (e != nullptr) {
                        baseCode = e->code;
                        hasClose = e->hasClose;
                        // A closing td gives 121 + 1 = 122, while a closing br keeps 4 because it
                        // has no pair.
                        code = static_cast<std::uint8_t>(e->code + (isClose && hasClose ? 1 : 0));
                    }
                }
                switch (baseCode) {
                case tcScript:
                // Inside noscript tags also end at the first ">", but RawTextKinds does not count
                // it as raw text, so its links are still resolved.
                case tcNoscript: scriptMode = !isClose; break;
                case tcPre: preMode = !isClose; break;
                case tcStyle: styleMode = !isClose; break;
                case tcSvgTextElem: svgTextMode = !isClose; break;
                case tcTitle:
                    if (!isClose) titleMode = true;
                    break;
                case tcTable:
                    TablesSeen = true;
                    if (!isClose) TableTagSeen = true;
                    break;
                case tcHtml:
                    if (!isClose) HtmlTagSeen = true;
                    break;
                default: break;
                }
                if (baseCode == tcSvg) {
                    if (!isClose) {
                        // Only a block that is closed before the next one
                        // opens keeps the svg mode.
                        svgMode = true;
                        // For an svg block nested in another, the outer one does not get the mode,
                        // because the next opening comes before the next end; the inner one does,
                        // and its end switches the mode off.
                        const std::size_t close = svgClose.Find(S + 1);
                        const std::size_t open = svgOpen.Find(S + 1);
                        if (close != npos && (open == npos || open > close))
                            styleMode = false;
                        else
                            svgMode = false;
                    } else {
                        svgMode = false;
                    }
                }
            }

            // The level changes before the element is added. Starting from 0, a div holding "a"
            // and followed by "b" gives 1 for the opening tag, 1 for "a", 0 for the closing tag
            // and 0 for "b". Surplus closing tags take it below zero.
            if (isClose && IsLevelCloseCode(code)) --level;
            else if (!isClose && IsLevelOpenCode(code)) ++level;

            // Scan to the end of the tag; a ">" inside a quoted value does
            // not end it. A quote opens a value when "=" stands before it,
            // with nothing but white space between, inside the scanned part.
            if (scriptMode || svgMode || styleMode) {
                // The modes already reflect the present tag, so an opening script or style tag is
                // read this way itself, while its closing tag is scanned with regard to quotes.
                const void* gt = i < L ? std::memchr(html.data() + i, '>', L - i) : nullptr;
                i = gt != nullptr ? static_cast<std::size_t>(static_cast<const char*>(gt) - html.data()) : L;
            } else {
                const std::size_t scanFrom = i;
                for (;;) {
                    i = FindTagStop(html, i);
                    if (i >= L || html[i] == '>') break;
                    // Cannot run below zero, since at least the "<" stands before scanFrom. In
                    // title="x > y" the "=" is found and the scan jumps to the closing quote, past
                    // the ">" inside; an apostrophe with no "=" before it is simply stepped over.
                    std::size_t k = i - 1;
                    while (k >= scanFrom && IsWhite(html[k])) --k;
                    if (html[k] == '=') {
                        ForwardFinder& qf = html[i] == '"' ? nextDq : nextSq;
                        const std::size_t close = qf.Find(i + 1);
                        if (close != npos) {
                            i = close;
                        } else {
                            const std::size_t gt = nextGt.Find(i + 1);
                            if (gt != npos) i = gt;
                        }
                    }
                    ++i;
                }
            }

            // A tag without an end takes the rest of the page.
            const std::size_t end = i < L ? i + 1 : L;
            // An ordinary closing style tag has already switched the mode off. This catches a
            // piece that began with some other "<" in the style text and ran on into the closing
            // tag, which would otherwise leave the mode on.
            if (styleMode && ContainsText(html.substr(S, end - S), "</style")) {
                code = tcStyleClose;
                hasClose = true;
                styleMode = false;
            }
            // The closing svg tag is included by its code, as the mode is off by then. An opening
            // text tag is left out, its mode being set just before; the closing one counts as svg
            // again.
            const bool inSvg = !svgTextMode && (code == tcSvg || code == tcSvgClose || svgMode);
            Elements.Add(S, end - S, code,
                         static_cast<std::uint8_t>((hasClose ? List::kHasClose : 0) | (isClose ? List::kIsClose : 0) |
                                                   (inSvg ? List::kInSvg : 0)),
                         level);
            i = end;
        }

        // Text.
        if (i < L && html[i] != '<') {
            const std::size_t S = i;
            if (styleMode) {
                // The block counts as style text if its end comes before the next style opening;
                // otherwise the mode is dropped and the text is read as ordinary text.
                const std::size_t close = styleClose.Find(S + 1);
                const std::size_t open = styleOpen.Find(S + 1);
                if (close != npos && (open == npos || open > close)) {
                    // Jumps over any "<" in the style text, so the block is taken in one go and
                    // then cut by addStyleText.
                    i = close;
                    svgMode = false;
                    // A "style block" that holds markup is no style block:
                    // its text is read as tags instead.
                    if (MoreThanThree(html, S, i, '<') && MoreThanThree(html, S, i, '>')) i = S;
                } else {
                    styleMode = false;
                }
            }
            if (i < L && html[i] != '<') {
                if (preMode) {
                    while (i < L && html[i] != '<' && html[i] != '\n' && html[i] != '\r') ++i;
                    // One element per line with its break included, "\r\n" counting as one:
                    // "a\r\nb" gives "a\r\n" and "b".
                    if (i < L && html[i] == '\r') {
                        ++i;
                        if (i < L && html[i] == '\n') ++i;
                    } else if (i < L && html[i] == '\n') {
                        ++i;
                    }
                } else {
                    const std::size_t lt = nextLt.Find(i);
                    i = lt == npos ? L : lt;
                }
            }
            if (i > S) {
                if (styleMode) {
                    addStyleText(S, i);
                } else if (svgMode && svgTextMode) {
                    Elements.Add(S, i - S, tcText, 0, level);
                    // The added blank is not in the page, so this text needs a copy of its own.
                    // The element must be added first, because SetOwnText works on its record.
                    Elements.SetOwnText(Elements.size() - 1, {html.substr(S, i - S), " "});
                } else if (svgMode) {
                    Elements.Add(S, i - S, tcSvgText, List::kInSvg, level);
                } else if (titleMode) {
                    add(S, i, tcTitleText);
                } else {
                    add(S, i, tcText);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------

namespace {

// The elements whose text a browser reads as text up to their end tag.
enum class TRawTextTag : std::uint8_t { None, Script, Style, Title, Textarea, Template };

// Whether the tag text names a template element: "<template", "</template",
// blanks allowed after "<" and "/", the name ending there.
bool IsTemplateTag(std::string_view text) {
    // Position 1 skips the "<". Bounding the start below keeps substr within a text that ends
    // early, and the test at the end turns away longer names such as "templates".
    std::size_t i = 1;
    const auto skipWhite = [&] {
        while (i < text.size() && IsWhite(text[i])) ++i;
    };
    skipWhite();
    if (i < text.size() && text[i] == '/') ++i;
    skipWhite();
    constexpr std::string_view kName = "template";
    if (!AsciiStartsText(text.substr(std::min(i, text.size())), kName)) return false;
    i += kName.size();
    return i >= text.size() || !IsNameChar(text[i]);
}

}  // namespace

// One pass in document order that gives each element its kind. An element's own start and end tags
// count as outside; what lies between is marked, and so is everything inside a template. Where an
// object exists, its code and flags are used instead of the record's.
std::vector<TMyHtmlParserCore::TRawTextKind> TMyHtmlParserCore::RawTextKinds() const {
    using List = TMyHtmlElementList;
    const std::size_t count = Elements.size();
    std::vector<TRawTextKind> kinds(count, kOutsideRawText);
    TRawTextTag inside = TRawTextTag::None;  // the element whose text we are in
    TRawTextKind insideKind = kOutsideRawText;
    std::size_t templates = 0;  // template elements open around
    for (std::size_t k = 0; k < count; ++k) {
        const TMyHtmlElem* const obj = Elements.ObjectOf(k);
        const List::TRecord& r = Elements.Record(k);
        const std::uint8_t code = obj != nullptr ? obj->TagCode : r.TagCode;
        const bool closeFlag = obj != nullptr ? obj->IsClose : (r.Bits & List::kIsClose) != 0;
        TRawTextTag tag = TRawTextTag::None;
        bool close = closeFlag;
        switch (code) {
            case tcScript:
                tag = TRawTextTag::Script;
                break;
            case tcScriptClose:
                tag = TRawTextTag::Script;
                close = true;
                break;
            case tcStyle:
                tag = TRawTextTag::Style;
                break;
            case tcStyleClose:
                tag = TRawTextTag::Style;
                // Set by the code because Parse can give this code to a tag that lacks the closing
                // flag.
                close = true;
                break;
            case tcTitle:
                tag = TRawTextTag::Title;
                break;
            case tcTitleClose:
                tag = TRawTextTag::Title;
                close = true;
                break;
            // Textarea has no separate closing code, so the flag alone tells its end.
            case tcTextarea:
                tag = TRawTextTag::Textarea;
                break;
            case tcUnknown:
                // The tag table has no entry for template, so it is recognised by its text.
                if (IsTemplateTag(Elements.TextAt(k))) tag = TRawTextTag::Template;
                break;
            default:
                break;
        }

        // Text runs up to the end tag of its own element; a template is
        // markup and nests.
        if (inside != TRawTextTag::None) {
            if (tag == inside && close)
                inside = TRawTextTag::None;
            else
                kinds[k] = insideKind;
            // When the end tag has just closed the element inside a template, control goes on
            // below so that this tag is marked as well.
            if (inside != TRawTextTag::None || templates == 0) continue;
        }
        // Counting down before the mark and up after it leaves the outermost template's own two
        // tags outside, while those of a nested one are marked: at the inner end the count drops
        // from 2 to 1 and is still above zero.
        if (tag == TRawTextTag::Template && close && templates > 0) --templates;
        if (templates > 0) kinds[k] = kInRawText;
        if (tag == TRawTextTag::Template) {
            if (!close) ++templates;
        } else if (tag != TRawTextTag::None && !close) {
            // In an svg block "<script/>" closes itself.
            const bool inSvg = obj != nullptr ? obj->InSvg : (r.Bits & List::kInSvg) != 0;
            // No end tag will follow, so entering the element here would mark the rest of the page
            // up to some unrelated end tag.
            if (inSvg && Elements.TextAt(k).ends_with("/>")) continue;
            inside = tag;
            // kInStyleText lets ExtractStyleSheets still rewrite the addresses of a live style
            // block; inside a template the block is raw text like the rest and is left alone.
            insideKind = tag == TRawTextTag::Style && templates == 0 ? kInStyleText : kInRawText;
        }
    }
    return kinds;
}
