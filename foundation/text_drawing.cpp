/*
 * Draws and measures UTF-8 text inside a rectangle on a canvas, steered by the DT_ flag bits. The
 * text first loses its accelerator marks and is then split into lines that carry their own
 * underline positions; when drawing, each line is shortened, placed and painted in turn. A
 * measuring call stops after the split, so it wraps as drawing does but sees no ellipsis. One
 * measuring object supplies line widths and tab stops, which keeps wrapping, alignment and
 * underlines in step. Cutting a plain string, measuring a caption and outlining a rectangle work
 * apart from that layout.
 */
#include "foundation/text_drawing.h"

#include <algorithm>
#include <vector>

#include <QPainter>

namespace {

const QString kDots = QStringLiteral("...");

// One line as it is drawn, with the positions of its underlined characters.
struct TextLine {
    QString text;
    // Indexes count UTF-16 units of this line's text, not bytes of the source, so they have to be
    // adjusted whenever the text is sliced or cut.
    std::vector<int> underlines;
};

// Widths in the canvas's metrics; with expanded tabs a TAB moves on to the
// next multiple of eight average character widths.
class LineMeasure {
public:
    // The metrics are held by reference and must outlive this object. The minimum of 1 keeps the
    // tab rounding from dividing by zero.
    LineMeasure(const QFontMetrics& fm, bool expandTabs)
        : fm_(fm), expandTabs_(expandTabs), tabWidth_(std::max(1, 8 * fm.averageCharWidth())) {}

    int Advance(const QString& s) const {
        if (!expandTabs_ || !s.contains(u'\t')) return fm_.horizontalAdvance(s);
        int x = 0;
        const QStringList parts = s.split(u'\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            x += fm_.horizontalAdvance(parts[i]);
            // A tab moves at least one pixel: with a tab width of 56, x = 30 goes to 56 and x = 56
            // goes to 112.
            if (i + 1 < parts.size()) x = (x / tabWidth_ + 1) * tabWidth_;
        }
        return x;
    }

    // Draws the line with its left end at x and its baseline at y.
    void Draw(QPainter& painter, int x, int y, const QString& s) const {
        if (!expandTabs_ || !s.contains(u'\t')) {
            painter.drawText(QPoint(x, y), s);
            return;
        }
        // Offsets advance by the same rule as in Advance, so the parts land where the measured
        // width expects them.
        int at = 0;
        const QStringList parts = s.split(u'\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            painter.drawText(QPoint(x + at, y), parts[i]);
            at += fm_.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size()) at = (at / tabWidth_ + 1) * tabWidth_;
        }
    }

private:
    const QFontMetrics& fm_;
    bool expandTabs_;
    int tabWidth_;
};

// The text without its accelerator marks: "&&" becomes "&", a single "&"
// vanishes and marks the next character (not recorded with DT_HIDEPREFIX).
QString StripPrefixes(const QString& text, unsigned flags, std::vector<int>& underlines) {
    if ((flags & DT_NOPREFIX) != 0) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        // The pair is tested first, so that its second mark is not taken for the start of another.
        // "A&&B &C" becomes "A&B C" with position 4 underlined.
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            out += u'&';
            ++i;
        } else if (i + 1 < text.size() && (flags & DT_HIDEPREFIX) == 0) {
            // The size of the output so far is the index the next character will get. A mark at
            // the very end has no such character and just disappears.
            underlines.push_back(static_cast<int>(out.size()));
        }
    }
    return out;
}

// Copies text[from, to) and rebases its underlines: position 7 in a slice that starts at 5 becomes
// 2.
TextLine Slice(const QString& text, const std::vector<int>& underlines, qsizetype from, qsizetype to) {
    TextLine line{text.mid(from, to - from), {}};
    for (int u : underlines)
        if (u >= from && u < to) line.underlines.push_back(static_cast<int>(u - from));
    return line;
}

// Breaks text[from, to) into lines of at most `width` pixels at blanks; a
// word wider than the line stands alone.
void WrapParagraph(const QString& text, const std::vector<int>& underlines, qsizetype from, qsizetype to, int width,
                   const LineMeasure& measure, std::vector<TextLine>& lines) {
    qsizetype pos = from;
    do {
        const qsizetype start = pos;
        qsizetype end = -1;
        qsizetype i = start;
        while (i < to) {
            qsizetype j = i;
            while (j < to && text[j] == u' ') ++j;
            while (j < to && text[j] != u' ') ++j;
            // The candidate is measured whole from the line's start, blanks included. At 10 pixels
            // a character and width 70, "aa bb cccc" fits up to "aa bb" (50) but not to its end
            // (100), so it breaks there.
            if (measure.Advance(text.mid(start, j - start)) <= width) {
                end = j;
                i = j;
                continue;
            }
            // No word has fitted yet, so the first one is taken although it is too wide; otherwise
            // the position would not move on.
            if (end < 0) end = j;
            break;
        }
        if (end < 0) end = to;
        lines.push_back(Slice(text, underlines, start, end));
        // Blanks at the break belong to neither line, while blanks that open the paragraph stay on
        // its first line.
        pos = end;
        while (pos < to && text[pos] == u' ') ++pos;
    } while (pos < to);
}

std::vector<TextLine> LayOut(const QString& text, const std::vector<int>& underlines, unsigned flags, int width,
                             const LineMeasure& measure) {
    std::vector<TextLine> lines;
    // Line breaks stay in the text here, and DT_WORDBREAK has no effect.
    if ((flags & DT_SINGLELINE) != 0) {
        lines.push_back({text, underlines});
        return lines;
    }
    qsizetype from = 0;
    for (;;) {
        qsizetype to = from;
        while (to < text.size() && text[to] != u'\r' && text[to] != u'\n') ++to;
        if ((flags & DT_WORDBREAK) != 0 && to > from)
            WrapParagraph(text, underlines, from, to, width, measure, lines);
        else
            lines.push_back(Slice(text, underlines, from, to));
        if (to >= text.size()) break;
        // CR LF counts as one break, a lone CR or LF as one too. "a\r\n\r\nb" gives three lines
        // with an empty one in the middle, and a break at the end of the text adds a last empty
        // line.
        from = to + (text[to] == u'\r' && to + 1 < text.size() && text[to + 1] == u'\n' ? 2 : 1);
    }
    return lines;
}

QString ElideWords(const QString& text, int width, const QFontMetrics& fm) {
    if (fm.horizontalAdvance(text) <= width) return text;
    // The dots are measured together with the text. At 10 pixels a character, "one two three" in
    // 100 pixels becomes "one two...", and in 50 pixels "on...".
    auto fits = [&](qsizetype length) { return fm.horizontalAdvance(text.left(length) + kDots) <= width; };
    // After the last whole word that fits with the dots behind it.
    qsizetype best = -1;
    qsizetype firstWordEnd = -1;
    for (qsizetype k = 1; k <= text.size(); ++k) {
        const bool wordEnd = text[k - 1] != u' ' && (k == text.size() || text[k] == u' ');
        if (!wordEnd) continue;
        if (firstWordEnd < 0) firstWordEnd = k;
        if (!fits(k)) break;
        best = k;
    }
    if (best > 0) return text.left(best) + kDots;
    // Not even the first word fits: cut it at a character.
    for (qsizetype k = firstWordEnd - 1; k > 0; --k) {
        // Cutting before a low surrogate would split a character in two.
        if (text[k].isLowSurrogate()) continue;
        if (fits(k)) return text.left(k) + kDots;
    }
    // Returned even when the dots alone are wider than the space.
    return kDots;
}

// Shortens a line that is wider than the rectangle, as the flags say;
// underlines stay only on the characters that are kept.
void Elide(TextLine& line, unsigned flags, int width, const QFontMetrics& fm, const LineMeasure& measure) {
    // DT_WORD_ELLIPSIS wins when both ellipsis flags are set.
    if ((flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) == 0 || measure.Advance(line.text) <= width) return;
    const QString cut = (flags & DT_WORD_ELLIPSIS) != 0 ? ElideWords(line.text, width, fm)
                                                        : fm.elidedText(line.text, Qt::ElideRight, width);
    // The common prefix of the old and new text tells how many characters survived the cut.
    qsizetype kept = 0;
    while (kept < cut.size() && kept < line.text.size() && cut[kept] == line.text[kept]) ++kept;
    std::erase_if(line.underlines, [kept](int u) { return u >= kept; });
    line.text = cut;
}

}  // namespace

int DrawTextOnCanvas(TCanvas& canvas, const std::string& text, TRect& rect, unsigned flags) {
    const QFontMetrics fm = canvas.Metrics();
    const LineMeasure measure(fm, (flags & DT_EXPANDTABS) != 0);
    std::vector<int> underlines;
    const QString shown = StripPrefixes(QString::fromUtf8(text), flags, underlines);
    std::vector<TextLine> lines = LayOut(shown, underlines, flags, rect.Width(), measure);
    const int lineHeight = fm.height();
    const int height = lineHeight * static_cast<int>(lines.size());

    // Left and Top stay fixed, and the incoming width still decides where DT_WORDBREAK wraps.
    if ((flags & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, measure.Advance(line.text));
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + height;
        return height;
    }
    QPainter* painter = canvas.Painter();
    // Without a painter nothing is drawn, but the caller still gets the height.
    if (painter == nullptr) return height;

    int y = rect.Top;
    // Vertical placement applies to single-line text only, and DT_VCENTER wins over DT_BOTTOM. A
    // 14-pixel line in a rectangle from 20 to 40 starts at 23.
    if ((flags & DT_SINGLELINE) != 0) {
        if ((flags & DT_VCENTER) != 0)
            y = rect.Top + (rect.Height() - lineHeight) / 2;
        else if ((flags & DT_BOTTOM) != 0)
            y = rect.Bottom - lineHeight;
    }
    const QColor textColor = ColorToQColor(canvas.Font.Color);
    const bool opaque = canvas.Brush.Style == TBrushStyle::bsSolid;
    painter->save();
    // Intersecting keeps a clip the caller has already set; the restore at the end brings it back
    // unchanged.
    if ((flags & DT_NOCLIP) == 0) painter->setClipRect(ToQRect(rect), Qt::IntersectClip);
    for (TextLine& line : lines) {
        // Shortening comes before measuring, because alignment and background must use the width
        // of the text as drawn.
        Elide(line, flags, rect.Width(), fm, measure);
        const int width = measure.Advance(line.text);
        int x = rect.Left;
        if ((flags & DT_CENTER) != 0)
            x = rect.Left + (rect.Width() - width) / 2;
        else if ((flags & DT_RIGHT) != 0)
            x = rect.Right - width;
        if (opaque) painter->fillRect(QRect(x, y, width, lineHeight), ColorToQColor(canvas.Brush.Color));
        painter->setPen(textColor);
        measure.Draw(*painter, x, y + fm.ascent(), line.text);
        // The difference of two prefix widths gives the character's place and extent, with tabs
        // before it counted.
        for (int u : line.underlines) {
            const int left = measure.Advance(line.text.left(u));
            const int right = measure.Advance(line.text.left(u + 1));
            painter->fillRect(
                QRect(x + left, y + fm.ascent() + fm.underlinePos(), right - left, std::max(1, fm.lineWidth())),
                textColor);
        }
        y += lineHeight;
    }
    painter->restore();
    return height;
}

int DrawTextSingleLine(TCanvas& canvas, const std::string& text, TRect& rect) {
    // DT_NOPREFIX is not passed, so "&" marks are still interpreted here.
    return DrawTextOnCanvas(canvas, text, rect, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
}

void DrawRectOutline(TCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Pen.Color = color;
    canvas.Pen.Width = 1;
    canvas.MoveTo(rect.Left, rect.Top);
    canvas.LineTo(rect.Right, rect.Top);
    canvas.LineTo(rect.Right, rect.Bottom);
    canvas.LineTo(rect.Left, rect.Bottom);
    canvas.LineTo(rect.Left, rect.Top);
}

int GetCaptionTextWidth(const TCanvas& canvas, const std::string& caption) {
    // Pairs are parked as two backspaces while the single marks go.
    std::string s;
    s.reserve(caption.size());
    // Working on bytes is sound for UTF-8, since neither "&" nor a backspace occurs inside a
    // multibyte character.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
            s += "\b\b";
            ++i;
        } else {
            s += caption[i];
        }
    }
    // This removes every "&" left, which is why the pairs had to be hidden first: "A&&B &C" is
    // measured as "A&&B C".
    std::erase(s, '&');
    std::string measured;
    measured.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\b' && i + 1 < s.size() && s[i + 1] == '\b') {
            measured += "&&";
            ++i;
        } else {
            measured += s[i];
        }
    }
    return canvas.TextWidth(measured);
}

std::string ElideAtWord(const TCanvas& canvas, const std::string& text, int width) {
    // Goes straight to the word cutter, so "&" marks count as ordinary characters and tabs are not
    // expanded.
    return ElideWords(QString::fromUtf8(text), width, canvas.Metrics()).toStdString();
}
