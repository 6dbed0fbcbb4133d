#include "foundation/html_link_resolution.h"

#include <algorithm>

#include "foundation/html_entities.h"
#include "foundation/html_parser_core.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "foundation/url_tools.h"

namespace {

constexpr std::size_t npos = std::string::npos;

bool StartsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(0, p.size()) == p;
}

bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// "\" as "/", trimmed, in place.
void CleanLinkValueInPlace(std::string& value) {
    std::replace(value.begin(), value.end(), '\\', '/');
    const std::string_view trimmed = TrimView(value);
    if (trimmed.size() == value.size()) return;
    const std::size_t from = static_cast<std::size_t>(trimmed.data() - value.data());
    value.erase(from + trimmed.size());
    value.erase(0, from);
}

std::string CleanLinkValue(std::string_view value) {
    std::string s(value);
    CleanLinkValueInPlace(s);
    return s;
}

// The tag text with the value between 1-based positions from..to replaced.
// An empty value has no positions; the text then stays as it is.
void WriteValueBack(TMyHtmlElem& elem, int from, int to, std::string_view value) {
    const std::string& t = elem.TagText;
    if (from <= 0 || to < from - 1 || static_cast<std::size_t>(to) > t.size()) return;
    std::string out;
    out.reserve(t.size() + value.size());
    out.append(t, 0, static_cast<std::size_t>(from - 1));
    out.append(value);
    out.append(t, static_cast<std::size_t>(to), npos);
    elem.SetTagText(out);
}

// Removes everything before the first `scheme` and cuts the text at its
// first single and first double quote. A value that begins with the scheme
// is an address, not a wrapper around one: its quotes are part of it (a
// decoded "&#39;" for one) and it stays whole.
void ReduceToEmbeddedUrl(std::string& w, std::string_view scheme) {
    const int at = PosText(scheme, w);
    if (at <= 1) return;
    w.erase(0, static_cast<std::size_t>(at - 1));
    const std::size_t sq = w.find('\'');
    if (sq != npos) w.erase(sq);
    const std::size_t dq = w.find('"');
    if (dq != npos) w.erase(dq);
}

// Only a relative link or a web address can carry the address it leads to
// (a redirect with its target in the query); in a link of any other scheme
// ("javascript:", "data:text/html,...", "mailto:?body=...") an address is
// text.
bool MayWrapAnAddress(std::string_view link) {
    const std::string_view scheme = LinkScheme(link);
    return scheme.empty() || AsciiSameText(scheme, "http") || AsciiSameText(scheme, "https");
}

}  // namespace

std::string UnescapeJsonLink(std::string_view value) {
    std::string_view v = value;
    if (v.size() >= 4 && StartsWith(v, "\\\"") && EndsWith(v, "\\\""))
        v = v.substr(2, v.size() - 4);
    return StrReplaceAll(v, "\\/", "/", true);
}

std::string PickWidestSrcsetCandidate(std::string_view srcset) {
    std::string list = ReplaceChar(srcset, ',', '\t');
    std::string best;
    std::int32_t bestWidth = 0;
    std::string field;
    while (NextField(list, field)) {
        const std::string c = TrimText(field);
        const std::size_t blank = c.rfind(' ');
        if (c.empty() || blank == npos) continue;
        const std::int32_t width = DigitsToIntDef(KeepDigits(c.substr(blank + 1)), 0);
        if (width > bestWidth) {
            bestWidth = width;
            best = TrimText(c.substr(0, blank));
        }
    }
    return best;
}

// ---------------------------------------------------------------------------

void TMyHtmlParserCore::ExtractLinks(std::string_view pageUrlIn) {
    using List = TMyHtmlElementList;
    const std::string pageUrl =
        IsLocalFileUrl(pageUrlIn) ? MakeFileUrl(pageUrlIn) : std::string(pageUrlIn);
    // Room for a side entry of every element that may get a link, so that
    // the list does not grow by doubling.
    std::size_t candidates = 0;
    for (std::size_t k = 0; k < Elements.size(); ++k) {
        const List::TRecord& r = Elements.Record(k);
        if ((r.Bits & (List::kObject | List::kLinkDone | List::kSide)) != 0) continue;
        switch (r.TagCode) {
            case tcA:
            case tcArea:
            case tcLink:
            case tcBase:
            case tcFrame:
            case tcIframe:
            case tcScript:
            case tcForm:
                ++candidates;
                break;
            default:
                break;
        }
    }
    Elements.sides_.reserve(Elements.sides_.size() + candidates);
    const std::vector<TRawTextKind> rawText = RawTextKinds();
    for (std::size_t k = 0; k < Elements.size(); ++k)
        if (rawText[k] == kOutsideRawText) ExtractLink(k, pageUrl);
}

void TMyHtmlParserCore::ExtractLink(std::size_t index, std::string_view pageUrl) {
    using List = TMyHtmlElementList;
    TMyHtmlElem* const obj = Elements.ObjectOf(index);
    const std::uint8_t bits = Elements.Record(index).Bits;
    const std::uint8_t code = obj != nullptr ? obj->TagCode : Elements.Record(index).TagCode;
    if (obj != nullptr ? obj->LinkDone : (bits & List::kLinkDone) != 0) return;
    std::string_view attr;
    switch (code) {
        case tcA:
        case tcArea:
        case tcLink:
        case tcBase:
            attr = "HREF";
            break;
        case tcFrame:
        case tcIframe:
        case tcScript:
            attr = "SRC";
            break;
        case tcForm:
            attr = "ACTION";
            break;
        default:
            return;
    }
    // The text lies in the page or in the arena, so it outlives changes of
    // the side list.
    const std::string_view text = obj != nullptr ? std::string_view(obj->TagText) : Elements.RecordText(index);
    int nameStart = 0, attrEnd = 0, valueStart = 0, valueEnd = 0;
    std::string value = FindTagAttributeValue(text, attr, nameStart, attrEnd, valueStart, valueEnd);
    if (code == tcForm && nameStart > 0 && value.empty()) value = pageUrl;
    // The references are decoded here, once, as a browser reads the
    // attribute; nothing after this reads them again. Both clean-ups leave
    // a value without "&" or "\" as it is.
    if (value.find('&') != npos) value = DecodeAttributeValue(value);
    if (value.find('\\') != npos) value = UnescapeJsonLink(value);
    // The value as it stands in the tag when it is that, else a copy.
    const std::string_view written =
        valueStart > 0 && valueEnd >= valueStart
            ? text.substr(static_cast<std::size_t>(valueStart - 1), static_cast<std::size_t>(valueEnd - valueStart + 1))
            : std::string_view();
    if (obj != nullptr) {
        obj->RawLink = value;
    } else if (!value.empty() || (bits & List::kSide) != 0) {
        const std::string_view raw = value == written ? written : Elements.Store({value});
        List::TSide& side = Elements.SideOf(index);
        side.RawLink = raw.empty() ? nullptr : raw.data();
        side.RawLinkLength = static_cast<std::uint32_t>(raw.size());
    }

    // The value is not needed any more: it becomes the address in place.
    std::string w = std::move(value);
    CleanLinkValueInPlace(w);
    if (w.empty()) return;
    if (w == "#" || (w[0] == '#' && IsPageAnchor(w))) return;
    // An empty frame loads nothing.
    if ((code == tcFrame || code == tcIframe) && AsciiSameText(w, "about:blank")) return;

    if (MayWrapAnAddress(w)) {
        ReduceToEmbeddedUrl(w, "http://");
        ReduceToEmbeddedUrl(w, "https://");
    }
    // The base's own address is read against the page, as a browser reads it;
    // against itself a relative base would name its folder twice.
    if (!ContainsText(w, "javascript:")) w = ResolveLinkUrl(code == tcBase ? std::string() : BaseHref, pageUrl, w);

    // The anchor is the end of the address that RemoveUrlAnchor cuts off.
    const std::string anchor = GetUrlAnchor(w);
    w.resize(w.size() - anchor.size());
    if (obj != nullptr) {
        obj->Link = w;
        WriteValueBack(*obj, valueStart, valueEnd, w + anchor);
        // Form actions are resolved again on every call.
        if (code != tcForm) obj->LinkDone = true;
        return;
    }

    // The address is written over the value in the tag text (the rule of
    // WriteValueBack); Link is then a view into that text.
    std::string_view link;
    const bool canWrite =
        valueStart > 0 && valueEnd >= valueStart - 1 && static_cast<std::size_t>(valueEnd) <= text.size();
    if (!canWrite) {
        link = Elements.Store({w});
    } else {
        const std::size_t from = static_cast<std::size_t>(valueStart - 1);
        const std::size_t to = static_cast<std::size_t>(valueEnd);
        const std::string_view old = text.substr(from, to - from);
        if (old.size() == w.size() + anchor.size() && old.substr(0, w.size()) == w && old.substr(w.size()) == anchor) {
            link = old.substr(0, w.size());
        } else {
            Elements.SetOwnText(index, {text.substr(0, from), w, anchor, text.substr(to)});
            link = Elements.RecordText(index).substr(from, w.size());
        }
    }
    List::TSide& side = Elements.SideOf(index);
    side.Link = link.empty() ? nullptr : link.data();
    side.LinkLength = static_cast<std::uint32_t>(link.size());
    if (code != tcForm) {
        List::TRecord& r = Elements.Record(index);
        r.Bits = static_cast<std::uint8_t>(r.Bits | List::kLinkDone);
    }
}

bool TMyHtmlParserCore::IsPageAnchor(std::string_view name) {
    if (!name.empty() && name[0] == '#') name.remove_prefix(1);
    if (!AnchorNamesReady) CollectAnchorNames();
    return anchorKeys_.count(LowerCaseUtf8(name)) != 0;
}

void TMyHtmlParserCore::CollectAnchorNames() {
    AnchorNames.clear();
    anchorKeys_.clear();
    for (std::size_t k = 0; k < Elements.size(); ++k) {
        if (Elements.CodeAt(k) != tcA) continue;
        const std::string_view text = Elements.TextAt(k);
        std::string n = GetTagAttribute(text, "name");
        if (n.empty()) n = GetTagAttribute(text, "id");
        if (n.empty()) continue;
        if (anchorKeys_.insert(LowerCaseUtf8(n)).second) AnchorNames.push_back(n);
    }
    AnchorNamesReady = true;
}

// ---------------------------------------------------------------------------

void TMyHtmlParserCore::ApplyLazyImageSources() {
    static constexpr std::string_view kLazy[] = {"data-src", "data-lazy-src", "data-original",
                                                 "data-orig-file", "data-ezsrc"};
    for (std::size_t k = 0; k < Elements.size(); ++k) {
        const std::uint8_t code = Elements.CodeAt(k);
        if (code != tcImg && code != tcImage && code != tcIframe) continue;
        if (!ContainsText(Elements.TextAt(k), "data-")) continue;
        TMyHtmlElem& e = *Elements[k];
        std::string tag = e.TagText;
        std::string source;
        for (std::string_view name : kLazy) {
            int ns = 0, ae = 0, vs = 0, ve = 0;
            const std::string v = FindTagAttributeValue(tag, name, ns, ae, vs, ve);
            if (ns <= 0) continue;
            if (source.empty() && !v.empty()) source = v;
            tag = RemoveTagAttribute(tag, name);
        }
        if (source.empty()) {
            int ns = 0, ae = 0, vs = 0, ve = 0;
            const std::string set = FindTagAttributeValue(tag, "data-srcset", ns, ae, vs, ve);
            if (ns > 0) {
                source = PickWidestSrcsetCandidate(set);
                tag = RemoveTagAttribute(tag, "data-srcset");
                tag = RemoveTagAttribute(tag, "sizes");
            }
        }
        if (!source.empty()) tag = SetTagAttribute(tag, "src", source);
        e.SetTagText(tag);
    }
}

void TMyHtmlParserCore::RemoveSrcsetAttributes() {
    for (std::size_t k = 0; k < Elements.size(); ++k) {
        const std::uint8_t code = Elements.CodeAt(k);
        if (code == tcImg) {
            const std::string_view text = Elements.TextAt(k);
            if (!ContainsText(text, "srcset") && !ContainsText(text, "size")) continue;
            TMyHtmlElem& e = *Elements[k];
            std::string tag = RemoveTagAttribute(e.TagText, "data-srcset");
            tag = RemoveTagAttribute(tag, "srcset");
            tag = RemoveTagAttribute(tag, "size");
            e.SetTagText(tag);
        } else if (code == tcSource) {
            const std::string_view text = Elements.TextAt(k);
            if (ContainsText(text, "media") || ContainsText(text, "srcset")) Elements[k]->Hidden = true;
        }
    }
}

void TMyHtmlParserCore::ExtractBackground(std::string_view pageUrl) {
    ApplyLazyImageSources();
    RemoveSrcsetAttributes();
    const std::vector<TRawTextKind> rawText = RawTextKinds();
    // Only elements that change are made objects; an element without an
    // object has none of the flags set.
    for (std::size_t k = 0; k < Elements.size(); ++k) {
        if (rawText[k] != kOutsideRawText) continue;
        TMyHtmlElem* const obj = Elements.ObjectOf(k);
        if (obj != nullptr && obj->BackgroundDone) continue;
        std::string_view attr;
        switch (Elements.CodeAt(k)) {
            case tcImg:
            case tcImage:
            case tcInput:
            case tcIframe:
            case tcEmbed:
                attr = "SRC";
                break;
            case tcTable:
            case tcTr:
            case tcTh:
            case tcTd:
            case tcBody:
                attr = "BACKGROUND";
                break;
            default:
                if (obj != nullptr) obj->BackgroundDone = false;
                continue;
        }
        if (!ContainsText(Elements.TextAt(k), attr)) continue;
        TMyHtmlElem& e = *Elements[k];
        int nameStart = 0, attrEnd = 0, valueStart = 0, valueEnd = 0;
        std::string value = UnescapeJsonLink(
            DecodeAttributeValue(FindTagAttributeValue(e.TagText, attr, nameStart, attrEnd, valueStart, valueEnd)));
        if (AsciiLowerCase(value).find("data:") != npos) continue;
        e.RawLink = value;

        std::string w = CleanLinkValue(value);
        if (attr == "BACKGROUND" && w == "0") w.clear();
        if (nameStart <= 0 || w.empty()) continue;
        const std::string lw = AsciiLowerCase(w);
        if (lw == "about:blank" || lw.find("javascript:") != npos) continue;

        w = ResolveLinkUrl(BaseHref, pageUrl, w);
        WriteValueBack(e, valueStart, valueEnd, w);
        e.Link = w;
        e.BackgroundDone = true;
    }
}

// ---------------------------------------------------------------------------

std::string TMyHtmlParserCore::ResolveCssUrl(TMyHtmlElem& elem, std::string_view pageUrl,
                                             std::string_view s) {
    const std::size_t u = AsciiLowerCase(s).find("url");
    if (u == npos) return std::string(s);
    const std::string r = TrimText(s.substr(u + 3));
    const std::size_t close = r.find(')');
    if (r.empty() || r[0] != '(' || close == npos) return std::string(s);
    // Blanks around a quoted address are allowed in CSS, so the quotes are
    // taken off after trimming.
    const std::string trimmed = TrimText(std::string_view(r).substr(1, close - 1));
    std::string_view inner = trimmed;
    while (!inner.empty() && (inner.front() == '"' || inner.front() == '\''))
        inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == '"' || inner.back() == '\''))
        inner.remove_suffix(1);
    const std::string target = TrimText(inner);
    if (target.empty()) return std::string(s);
    const std::string absolute = ResolveLinkUrl(BaseHref, pageUrl, target);
    if (elem.HasViewerFields()) elem.Viewer().CssUrlFlag = false;
    elem.BackgroundDone = true;
    return StrReplaceAll(s, target, absolute, true);
}

namespace {

// The address of an "@import" rule: in quotes, in parentheses, or the rest.
std::string ImportAddress(std::string_view text, std::string_view lower) {
    const std::size_t at = lower.find("@import");
    const std::string_view rest = text.substr(at + 7);
    const std::string_view lrest = lower.substr(at + 7);
    const std::size_t dq = lrest.find('"');
    const std::size_t sq = lrest.find('\'');
    const std::size_t op = lrest.find('(');
    const std::size_t ur = lrest.find("url");
    const std::size_t first = std::min({dq, sq, op, ur});
    std::string_view address = rest;
    if (first != npos && (first == dq || first == sq)) {
        const std::size_t second = lrest.find(lrest[first], first + 1);
        address = rest.substr(first + 1, second == npos ? npos : second - first - 1);
    } else if (first != npos && op != npos) {
        const std::size_t close = lrest.find(')', op + 1);
        address = rest.substr(op + 1, close == npos ? npos : close - op - 1);
    }
    return TrimText(StripQuotes(TrimText(address)));
}

}  // namespace

void TMyHtmlParserCore::ExtractStyleSheets(std::string_view pageUrl) {
    const std::size_t count = Elements.size();
    const std::vector<TRawTextKind> rawText = RawTextKinds();
    // Only elements that change are made objects; an element without an
    // object has none of the flags set.
    for (std::size_t k = 0; k < count; ++k) {
        if (const TMyHtmlElem* o = Elements.ObjectOf(k); o != nullptr && (o->StyleDone || o->BackgroundDone)) continue;
        const std::uint8_t code = Elements.CodeAt(k);
        // Markup inside a script, a template or the like links nothing; of a
        // style block's text only the style sheet's own addresses count.
        if (rawText[k] == kInRawText || (rawText[k] == kInStyleText && code != tcStyleText)) continue;

        if (code == tcLink) {
            TMyHtmlElem& e = *Elements[k];
            const std::string rel = AsciiUpperCase(GetTagAttribute(e.TagText, "REL"));
            int nameStart = 0, attrEnd = 0, valueStart = 0, valueEnd = 0;
            std::string raw;
            if (rel == "STYLESHEET" || rel == "ALTERNATE STYLESHEET")
                raw = FindTagAttributeValue(e.TagText, "HREF", nameStart, attrEnd, valueStart,
                                            valueEnd);
            const std::string w = CleanLinkValue(UnescapeJsonLink(DecodeAttributeValue(raw)));
            if (nameStart > 0 && !w.empty()) {
                const std::string absolute = ResolveLinkUrl(BaseHref, pageUrl, w);
                e.SetTagText(StrReplaceAll(e.TagText, raw, absolute, true));
                e.Link = absolute;
                e.StyleDone = true;
            }
            continue;
        }

        if (code == tcStyle || code == tcStyleText) {
            // The style block's pieces up to its closing tag, whatever their
            // codes and flags; a block met by its text starts with that text.
            // Only pieces that hold a reference change.
            std::size_t j = code == tcStyle ? k + 1 : k;
            for (; j < count && Elements.CodeAt(j) != tcStyleClose; ++j) {
                const std::string_view text = Elements.TextAt(j);
                if (!ContainsText(text, "@import") && !ContainsText(text, "url")) continue;
                TMyHtmlElem& p = *Elements[j];
                const std::string t = AsciiLowerCase(p.TagText);
                if (t.find("@import") != npos) {
                    const std::string address = ImportAddress(p.TagText, t);
                    if (!address.empty()) {
                        const std::string absolute = ResolveLinkUrl(BaseHref, pageUrl, address);
                        p.SetTagText(StrReplaceAll(p.TagText, address, absolute, true));
                        p.Link = absolute;
                        p.StyleDone = true;
                    }
                } else if (t.find("url") != npos) {
                    p.SetTagText(ResolveCssUrl(p, pageUrl, p.TagText));
                }
            }
            k = j;  // the walk goes on after the closing style tag
            continue;
        }

        if (!MayHaveCssUrls || code == tcText || code == tcTitleText) {
            if (TMyHtmlElem* o = Elements.ObjectOf(k)) o->StyleDone = false;
            continue;
        }
        const std::string_view text = Elements.TextAt(k);
        if (!ContainsText(text, "style") || !ContainsText(text, "url")) continue;
        TMyHtmlElem& e = *Elements[k];
        int nameStart = 0, attrEnd = 0, valueStart = 0, valueEnd = 0;
        // The rules are read as a browser reads the attribute. Style blocks
        // are raw text: their references stay as written.
        const std::string style =
            DecodeAttributeValue(FindTagAttributeValue(e.TagText, "STYLE", nameStart, attrEnd, valueStart, valueEnd));
        if (style.empty()) continue;
        WriteValueBack(e, valueStart, valueEnd, ResolveCssUrl(e, pageUrl, style));
    }
}
