/*
 * Works on the parser's flat Elements list, where ranges are found by counting opening and closing
 * tags. MatchCss tests candidates with ElementMatchesSelector and has CollectMatchRange gather
 * text and source for CssMatches. MarkElementsByClass hides ranges through HideRange, and
 * FlattenTables turns table tags into row and cell markers. TablesSeen links the table methods:
 * FlattenTables clears it, after which HasBalancedTables answers true without looking, so balance
 * has to be checked before flattening.
 */
#include "foundation/html_css_matching.h"

#include <vector>

#include "foundation/html_entities.h"
#include "foundation/html_parser_core.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool EndsWithCrLf(const std::string& s) {
    return s.size() >= 2 && s[s.size() - 2] == '\r' && s[s.size() - 1] == '\n';
}

}  // namespace

// Splits the selector at its first "." or, lacking one, at the first "#", then "$". "div.note"
// gives the tag "div", the kind "." and the wanted class "note"; ".note" leaves the tag part empty
// and accepts every tag name. A selector without a separator, such as "div", matches nothing.
bool ElementMatchesSelector(TMyHtmlElem& elem, std::string_view selector) {
    const std::string& cls = elem.GetCssClass();
    const std::string& id = elem.GetCssId();
    const std::string& help = elem.GetHelpId();
    if (cls.empty() && id.empty() && help.empty()) return false;

    std::size_t cut = selector.find('.');
    if (cut == npos) cut = selector.find('#');
    if (cut == npos) cut = selector.find('$');
    if (cut == npos) return false;
    const std::string_view tagPart = selector.substr(0, cut);
    const char kind = selector[cut];
    const std::string_view wanted = selector.substr(cut + 1);

    if (!tagPart.empty() && AsciiLowerCase(tagPart) != AsciiLowerCase(elem.GetTagName()))
        return false;
    const std::string& value = kind == '.' ? cls : kind == '#' ? id : help;
    // An attribute that is not set never matches, so "div." with nothing behind the dot does not
    // pick elements lacking a class.
    return !value.empty() && AsciiLowerCase(value) == AsciiLowerCase(wanted);
}

// ---------------------------------------------------------------------------

void TMyHtmlParserCore::MatchCss(std::string_view selector) {
    // Results and marks of the previous selector go first, so both describe the latest call only.
    CssMatches.clear();
    for (auto& e : Elements) e->CssMatched = false;
    const std::int32_t count = GetCount();
    // Which opening elements are closed somewhere, found in one pass (the
    // pairing CollectMatchRange's depth count finds): an element that never
    // closes is not searched, so thousands of unclosed matching tags cost
    // linear time instead of a scan to the page's end each.
    std::vector<bool> closes(static_cast<std::size_t>(count), false);
    {
        // One stack per BaseCode, so a closing tag pairs with the latest open element of its own
        // kind, whatever other kinds are still open between them.
        std::vector<std::int32_t> open[256];
        for (std::int32_t i = 0; i < count; ++i) {
            const TMyHtmlElem& e = *Elements[static_cast<std::size_t>(i)];
            std::vector<std::int32_t>& stack = open[e.BaseCode];
            if (!e.IsClose) {
                stack.push_back(i);
            } else if (!stack.empty()) {
                closes[static_cast<std::size_t>(stack.back())] = true;
                stack.pop_back();
            }
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        TMyHtmlElem& e = *Elements[static_cast<std::size_t>(i)];
        if (!e.HasClose || !IsLevelOpenCode(e.TagCode) || !closes[static_cast<std::size_t>(i)] ||
            !ElementMatchesSelector(e, selector))
            continue;
        std::string text, source;
        // Passes i by reference: it comes back on the closing element, so the loop goes on behind
        // the range and matches nested inside it get no item of their own.
        CollectMatchRange(i, e, text, source);
        text = TrimText(text);
        source = TrimText(source);
        if (source.empty()) continue;
        auto item = std::make_unique<TMyCssMatchItem>();
        item->Text = std::move(text);
        item->Html = std::move(source);
        CssMatches.push_back(std::move(item));
    }
}

// Walks from the opening element at index until its closing tag brings depth to 0, then hands over
// text and source and moves index there. When the range never closes, both strings stay empty,
// index is unchanged and no element is marked.
void TMyHtmlParserCore::CollectMatchRange(std::int32_t& index, const TMyHtmlElem& elem,
                                          std::string& text, std::string& source) {
    text.clear();
    source.clear();
    std::string t, s;
    std::vector<TMyHtmlElem*> matched;
    int depth = 1;
    const std::int32_t count = GetCount();
    for (std::int32_t j = index; j < count; ++j) {
        TMyHtmlElem& e = *Elements[static_cast<std::size_t>(j)];
        // The opening element is already counted by the initial 1, hence j > index. A div nested
        // in a div runs 1, 2, 1, 0, so the inner closing tag does not end the range.
        if (j > index && e.BaseCode == elem.BaseCode) depth += e.IsClose ? -1 : 1;
        if (e.TagCode == tcText) {
            matched.push_back(&e);
            // The order matters: DecodeHtmlEntities leaves the amp, lt, gt and quot references
            // alone and DecodeBasicEntities decodes them last. "&amp;eacute;" thus ends as the
            // literal "&eacute;"; the other way round it would be decoded twice.
            const std::string piece =
                TrimText(CollapseWhitespace(DecodeBasicEntities(DecodeHtmlEntities(e.TagText))));
            if (!piece.empty()) {
                // Pieces from neighbouring elements are parted by one blank, except at the start
                // of the text or of a line.
                if (!t.empty() && !EndsWithCrLf(t)) t += ' ';
                t += piece;
            }
        } else if (e.TagCode == tcBr || e.TagCode == tcP || e.TagCode == tcPClose) {
            // A closing p followed by an opening one adds two breaks. The loop at the end of the
            // range reduces them to one, repeating because one pass over four breaks still leaves
            // two.
            t += CRLF;
        }
        s += e.TagText;
        if (depth == 0) {
            for (TMyHtmlElem* m : matched) m->CssMatched = true;
            while (t.find("\r\n\r\n") != std::string::npos) t = StrReplaceAll(t, "\r\n\r\n", "\r\n", false);
            index = j;
            text = std::move(t);
            source = std::move(s);
            return;
        }
    }
}

// Climbs backwards from a text or image to the openers around it. A text of Level 2 takes the
// nearest earlier opener of Level 2, then the nearest of Level 1 before that, and stops. Every
// entry ends with a tab, for example "div#main", tab, "p.note", tab; elements without any of the
// three attributes add nothing.
std::string TMyHtmlParserCore::GetCssClassAndIdList(std::int32_t index, bool withTagNames) {
    TMyHtmlElem* start = GetElement(index);
    if (start == nullptr || (start->TagCode != tcText && start->TagCode != tcImg)) return {};
    // The elements are met innermost first but listed outermost first: they
    // are collected and joined backwards, never put in front of a long text.
    std::vector<TMyHtmlElem*> taken{start};
    std::int32_t reached = start->Level + 1;
    for (std::int32_t j = index - 1; j >= 0 && reached > 1; --j) {
        TMyHtmlElem& e = *Elements[static_cast<std::size_t>(j)];
        if (IsLevelOpenCode(e.TagCode) && !e.IsClose && e.Level == reached - 1 && e.Level > 0) {
            taken.push_back(&e);
            reached = e.Level;
        }
    }
    std::string result;
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        TMyHtmlElem& e = **it;
        const std::string tag = withTagNames ? e.GetTagName() : std::string();
        // Within one element: help id, id, class.
        if (!e.GetHelpId().empty()) result.append(tag).append("$").append(e.GetHelpId()).append("\t");
        if (!e.GetCssId().empty()) result.append(tag).append("#").append(e.GetCssId()).append("\t");
        if (!e.GetCssClass().empty()) result.append(tag).append(".").append(e.GetCssClass()).append("\t");
    }
    return result;
}

// Pushes a marker for each opening table tag and expects each closing tag to equal the top one.
// The marker numbers only need to differ between kinds: table, tr, td and then a closing tr
// compares 7 with 5 and fails.
bool TMyHtmlParserCore::HasBalancedTables() const {
    if (!TablesSeen) return true;
    std::vector<int> stack;
    for (const auto& e : Elements) {
        int marker = 0;
        bool closing = false;
        switch (e->TagCode) {
        case tcTable: marker = 1; break;
        case tcTr: marker = 5; break;
        case tcTh: marker = 3; break;
        case tcTd: marker = 7; break;
        case tcTableClose: marker = 1; closing = true; break;
        case tcTrClose: marker = 5; closing = true; break;
        case tcThClose: marker = 3; closing = true; break;
        case tcTdClose: marker = 7; closing = true; break;
        default: continue;
        }
        if (!closing) {
            stack.push_back(marker);
            continue;
        }
        // A stray closing tag while nothing is open ends the check: what was
        // seen so far nests.
        if (stack.empty()) return true;
        if (stack.back() != marker) return false;
        stack.pop_back();
    }
    // Table tags still open at the end count as unbalanced.
    return stack.empty();
}

// Rewrites the elements in place. Each tr and the closing table tag become a row marker, so a
// table of two rows yields three; th and td become cell markers, and the remaining table tags are
// hidden. The original codes are lost, and a second call returns at once because TablesSeen is
// cleared.
void TMyHtmlParserCore::FlattenTables() {
    if (!TablesSeen) return;
    TablesSeen = false;
    for (auto& e : Elements) {
        switch (e->TagCode) {
        case tcTable:
        case tcTrClose:
        case tcThClose:
        case tcTdClose:
            e->Hidden = true;
            break;
        case tcTableClose:
        case tcTr:
            e->TagCode = tcRowMarker;
            e->SetTagText("<hr>");
            break;
        case tcTh:
        case tcTd:
            e->TagCode = tcCellMarker;
            e->SetTagText("<td>");
            break;
        default: break;
        }
    }
}

// Hides every range whose opening element carries the name as its whole class or id, ignoring
// ASCII case. A blank name hides nothing.
void TMyHtmlParserCore::MarkElementsByClass(std::string_view name, std::uint8_t openCode,
                                            std::uint8_t closeCode) {
    const std::string wanted = AsciiLowerCase(TrimText(name));
    if (wanted.empty()) return;
    // A range that starts inside one already hidden ends inside it too, so
    // it is skipped: nested or unclosed matching tags stay linear.
    std::size_t hiddenEnd = 0;
    for (std::size_t k = 0; k < Elements.size(); ++k) {
        TMyHtmlElem& e = *Elements[k];
        if (e.TagCode != openCode || k < hiddenEnd) continue;
        if (AsciiLowerCase(e.GetCssClass()) == wanted || AsciiLowerCase(e.GetCssId()) == wanted)
            hiddenEnd = HideRange(k, openCode, closeCode);
    }
}

// Expects index to be on an element with openCode, which raises counter to 1; otherwise the count
// is 0 at once and nothing is hidden. Returns the index of the closing element, or the list's size
// when the range never closes and everything to the end is hidden.
std::size_t TMyHtmlParserCore::HideRange(std::size_t index, std::uint8_t openCode,
                                         std::uint8_t closeCode) {
    int counter = 0;
    for (std::size_t k = index; k < Elements.size(); ++k) {
        TMyHtmlElem& e = *Elements[k];
        if (e.TagCode == openCode) ++counter;
        else if (e.TagCode == closeCode) --counter;
        if (counter == 0) return k;  // the element that closes the range stays visible
        e.Hidden = true;
    }
    return Elements.size();
}
