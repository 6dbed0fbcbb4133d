/*
 * A text memo around a plain-text editor, with coloured log lines, marked words and breaking of
 * long lines. The editor exists only after Loaded; colour, read-only state and word marks set
 * earlier are kept and applied then, while a text set earlier is dropped. Colouring runs on two
 * paths that ask the same rule table: the highlighter sets text colours and word marks, the
 * editor's paint fills the line backgrounds. SetTextWrapped shortens and breaks a text before it
 * reaches SetText, and the lines object edits the same document line by line.
 */
#include "views/plus_memo.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

#include "controls/align.h"
#include "controls/form_placement.h"
#include "controls/qv_panel.h"
#include "controls/qv_plain_controls.h"
#include "foundation/content_sniffing.h"
#include "foundation/dpi_scaling.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"
#include "views/alternative_editor.h"
#include "views/shown_beginning.h"

// ---- Line colours, colour words and line breaking ----

namespace {

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// test gets the trimmed line twice, as it is and in lower case, so the word rules find "ERROR>"
// too. Colours are BBGGRR, as red at 0x0000FF in kColorWords shows: 0x800000 is a dark blue. Order
// matters: "* error> disk" is decided by the '*' rule and so gets no background.
struct TLogRule {
    bool (*test)(std::string_view s, std::string_view lower);
    TColor foreground;
    TColor background;  // clNone: the line keeps its background
};

// In table order: the first rule that matches decides.
const std::array<TLogRule, 15> kLogRules = {{
    {[](auto s, auto) { return s.starts_with('>') || Contains(s, " - >"); }, 0x800000, clNone},
    {[](auto s, auto) { return s.starts_with('<') || Contains(s, " - <"); }, 0x808000, clNone},
    {[](auto s, auto) { return s.starts_with('*'); }, 0x0000FF, clNone},
    {[](auto s, auto) { return s.starts_with('!'); }, 0x0000FF, clNone},
    {[](auto s, auto) { return s.starts_with('-'); }, 0xFF0000, clNone},
    {[](auto s, auto) { return s.starts_with('+'); }, 0x008000, clNone},
    {[](auto s, auto) { return s.starts_with('#'); }, 0x008000, clNone},
    {[](auto s, auto) { return s.starts_with(';'); }, 0x808080, clNone},
    {[](auto, auto l) { return Contains(l, "hdr>"); }, 0x808000, clNone},
    {[](auto, auto l) { return Contains(l, "cmd>"); }, 0x000080, clNone},
    {[](auto, auto l) { return Contains(l, "cookie>"); }, 0x0000FF, clNone},
    {[](auto, auto l) { return Contains(l, "zov>"); }, 0x8000FF, clNone},
    {[](auto, auto l) { return Contains(l, "error>"); }, 0x0000FF, 0xCCCCFF},
    {[](auto, auto l) { return Contains(l, "debug>"); }, 0x0000FF, 0xD2FFD2},
    {[](auto, auto l) { return Contains(l, "zovcrm>") || Contains(l, "zovie>"); }, 0x800000, clNone},
}};

struct TColorWord {
    std::string_view word;
    TColor color;
};

const std::array<TColorWord, 9> kColorWords = {{{"red", 0x0000FF},
                                                {"green", 0x008000},
                                                {"blue", 0xFF0000},
                                                {"yellow", 0x00FFFF},
                                                {"lime", 0x00FF00},
                                                {"aqua", 0xFFFF00},
                                                {"magenta", 0xFF00FF},
                                                {"white", 0xFFFFFF},
                                                {"black", 0x000000}}};

// Counts the bytes that begin a UTF-8 character; continuation bytes have the form 10xxxxxx. A
// letter of two bytes counts 1.
std::size_t CodePoints(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The colour of a table word or of six characters read as RRGGBB; `other`
// for anything else.
TColor ColorWordToColor(std::string_view word, TColor other) {
    // The table must come first: "yellow" has six letters too and would otherwise be read as
    // RRGGBB.
    for (const TColorWord& entry : kColorWords)
        if (AsciiSameText(word, entry.word)) return entry.color;
    if (CodePoints(word) == 6) return HexRgbToColor(word);
    return other;
}

// What a byte is to the line breaking: part of a piece, a separator that
// ends one, or a line break (which ends a piece and the output line; CR LF
// counts as one).
enum class TBreakByte : unsigned char { Plain, Separator, HtmlSeparator, LineBreak };

// Bytes not named here stay Plain, the enumerator with value 0. That includes every byte from 0x80
// up, so a piece never ends inside a longer UTF-8 character. Index with an unsigned char, as a
// signed one would make those bytes negative.
constexpr std::array<TBreakByte, 256> MakeBreakBytes() {
    std::array<TBreakByte, 256> kinds{};
    for (unsigned char c : {'\x08', '\t', ' ', '-'}) kinds[c] = TBreakByte::Separator;
    for (unsigned char c : {')', ',', ';', '>', '}'}) kinds[c] = TBreakByte::HtmlSeparator;
    for (unsigned char c : {'\x01', '\r', '\n'}) kinds[c] = TBreakByte::LineBreak;
    return kinds;
}
constexpr std::array<TBreakByte, 256> kBreakBytes = MakeBreakBytes();

}  // namespace

// color is the line's ordinary background and comes back unchanged unless a rule brings its own;
// Special tells whether a rule matched. Trimming first lets "   * note" still match '*'.
TLineColors SpecialLineColors(std::string_view line, bool highlightLog, TColor color) {
    TLineColors colors{clWindowText, color, false};
    if (!highlightLog) return colors;
    const std::string_view s = TrimView(line);
    const std::string lower = AsciiLowerCase(s);
    for (const TLogRule& rule : kLogRules) {
        if (!rule.test(s, lower)) continue;
        colors.Foreground = rule.foreground;
        if (rule.background != clNone) colors.Background = rule.background;
        colors.Special = true;
        break;
    }
    return colors;
}

TColor KeyColorToColor(std::string_view word) { return ColorWordToColor(word, clRed); }

TColor KeyBackColorToColor(std::string_view word) { return ColorWordToColor(word, clWindow); }

// Breaks lines between pieces and never inside one: a piece longer than the limit stands uncut on
// its own line. With maxLen 16 the limit is 8, and "one two three four" has the pieces "one " (4),
// "two " (4), "three " (6) and "four" (5 with the end). 4 + 4 is not below 8, so here each piece
// gets its own line.
std::string BreakLongLines(std::string_view text, int maxLen, bool isHtml) {
    // Shorter texts come back as they are, line breaks and all.
    std::size_t counted = 0;
    // Counting stops at maxLen, so a large text is not walked through for this test. At maxLen 80
    // a text of 79 characters returns unchanged, one of 80 goes on.
    for (std::size_t i = 0; i < text.size() && counted < static_cast<std::size_t>(std::max(maxLen, 0)); ++i)
        counted += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (counted < static_cast<std::size_t>(std::max(maxLen, 0))) return std::string(text);

    // One walk over the text: pieces end after a separator or at a line
    // break (CR LF, LF, CR, and the end of the text, each one character);
    // a piece joins the output line while the line stays below the limit.
    const std::size_t limit = static_cast<std::size_t>(std::max(maxLen - 8, 0));
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    std::size_t running = 0;
    std::size_t start = 0;   // first byte of the piece
    std::size_t points = 0;  // code points of the piece so far
    // The walk begins at the second character: the first never ends a piece.
    std::size_t i = 0;
    if (!text.empty()) {
        points = 1;
        i = (text.size() > 1 && text[0] == '\r' && text[1] == '\n') ? 2 : 1;
    }
    // Puts the piece on the running line if both together stay below the limit, else on a new one.
    // running 60 and points 15 with a limit of 72 make 75: a CR LF goes out and running becomes
    // 15. With running at 0 no break is written, or a piece that is too long would get a blank
    // line before it.
    const auto takePiece = [&](std::size_t end, bool lineBreak) {
        if (running + points < limit) {
            running += points;
        } else {
            if (running != 0) out.append(CRLF);
            running = points;
        }
        out.append(text.substr(start, end - start));
        if (lineBreak) {
            out.append(CRLF);
            running = 0;
        }
        points = 0;
    };
    if (i > 0 && kBreakBytes[static_cast<unsigned char>(text[0])] == TBreakByte::LineBreak) {
        // A first character that breaks the line ends no piece: it stays at
        // the head of the first one, which starts no new line.
        out.append(CRLF);
        start = i;
    }
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        points += (c & 0xC0) != 0x80;
        const TBreakByte kind = kBreakBytes[c];
        if (kind == TBreakByte::Plain || (kind == TBreakByte::HtmlSeparator && !isHtml)) continue;
        if (kind == TBreakByte::LineBreak) {
            // The break is left out of the piece, as takePiece writes CR LF for it whatever its
            // form; a separator stays at the end of its piece.
            takePiece(i, true);
            // Steps over the LF of a CR LF, which would otherwise end a second, empty piece and
            // give a blank line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            takePiece(i + 1, false);
        }
        start = i + 1;
    }
    // The end of the text ends the last piece like a line break.
    ++points;
    takePiece(text.size(), true);
    return std::string(TrimView(out));
}

// ---- The lines ----

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A cursor over the whole line (without its break).
QTextCursor SelectBlock(QTextDocument* document, int index) {
    // The line's break stays out of the selection, so replacing the selected text does not join
    // two lines.
    QTextCursor cursor(document->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    return cursor;
}

}  // namespace

// A document holds at least one block even when empty, so blockCount alone would give 1 for no
// text.
int TMemoLines::Count() const { return document_->isEmpty() ? 0 : document_->blockCount(); }

std::string TMemoLines::Get(int index) const {
    if (index < 0 || index >= Count()) return {};
    return document_->findBlockByNumber(index).text().toStdString();
}

void TMemoLines::Set(int index, std::string_view text) {
    if (index < 0 || index >= Count()) return;
    SelectBlock(document_, index).insertText(FromUtf8(text));
}

void TMemoLines::Add(std::string_view text) { Insert(Count(), text); }

// index runs from 0 to Count(), the last meaning append; others are ignored. An empty document
// already has its one block, which takes the text directly, or a blank line would remain beside
// it.
void TMemoLines::Insert(int index, std::string_view text) {
    const int count = Count();
    if (index < 0 || index > count) return;
    if (count == 0) {
        QTextCursor(document_).insertText(FromUtf8(text));
    } else if (index == count) {
        QTextCursor cursor(document_->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertBlock();
        cursor.insertText(FromUtf8(text));
    } else {
        // The text goes in front of the old line, then a break between the two pushes the old line
        // down.
        QTextCursor cursor(document_->findBlockByNumber(index));
        cursor.insertText(FromUtf8(text));
        cursor.insertBlock();
    }
}

void TMemoLines::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    // The line goes with one of its breaks: the one after it, or for the
    // last line the one before it.
    const QTextBlock block = document_->findBlockByNumber(index);
    // length() counts the block's break, so end lies just behind the line's text. With the lines
    // "ab" and "cd" the second block starts at 3 with length 3, and end is 5: deleting it takes 2
    // to 5, the break before it included. Deleting the first takes 0 to 3.
    const int end = block.position() + block.length() - 1;
    QTextCursor cursor(document_);
    if (block.next().isValid()) {
        cursor.setPosition(block.position());
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(index > 0 ? block.position() - 1 : block.position());
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void TMemoLines::Clear() {
    // Removed through a cursor, so undo can bring the text back; QTextDocument::clear would drop
    // the undo history.
    QTextCursor cursor(document_);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

// ---- The editor and its colours ----

class TMemoHighlighter : public QSyntaxHighlighter {
public:
    TMemoHighlighter(TPlusMemo* memo, QTextDocument* document) : QSyntaxHighlighter(document), memo_(memo) {}

    // Takes the memo's word marks in the form the painting needs.
    void Compile(const std::vector<TWordMarkup>& markups) {
        marks_.clear();
        for (const TWordMarkup& markup : markups) {
            TMark mark{markup.Foreground, markup.Background, {}};
            // An empty word would be found at every position, and the search in highlightBlock
            // would never move on from it.
            for (const std::string& word : markup.Words)
                if (!word.empty()) mark.words.push_back(QString::fromStdString(word));
            marks_.push_back(std::move(mark));
        }
    }

protected:
    // The rule's colour covers the whole line first, then the marks go over it group by group, so
    // a later group wins where two overlap. The rule's background is not set here: a format
    // reaches only as far as the characters, so the editor's paint fills it across the view.
    void highlightBlock(const QString& text) override {
        if (memo_->aaa_HighlightLog()) {
            const TLineColors colors = memo_->SpecialLineColors(text.toStdString());
            if (colors.Special) {
                QTextCharFormat format;
                format.setForeground(ColorToQColor(colors.Foreground));
                setFormat(0, static_cast<int>(text.size()), format);
            }
        }
        // Matches ignore case and word boundaries: "err" is also marked in "Terror". The search
        // goes on behind each hit, so hits of one word do not overlap: "aa" in "aaaa" is found at
        // 0 and 2.
        for (const TMark& mark : marks_)
            for (const QString& word : mark.words)
                for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
                     at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
                    Paint(mark, static_cast<int>(at), static_cast<int>(word.size()));
    }

private:
    struct TMark {
        TColor foreground;
        TColor background;
        std::vector<QString> words;
    };

    // Character by character, so a colour the mark leaves alone stays as
    // the line or an earlier mark set it.
    void Paint(const TMark& mark, int start, int length) {
        for (int i = start; i < start + length; ++i) {
            QTextCharFormat f = format(i);
            if (mark.foreground != clNone) f.setForeground(ColorToQColor(mark.foreground));
            if (mark.background != clNone) f.setBackground(ColorToQColor(mark.background));
            setFormat(i, 1, f);
        }
    }

    TPlusMemo* memo_;
    std::vector<TMark> marks_;
};

class TPlusMemoEditor : public QPlainTextEdit {
public:
    TPlusMemoEditor(TPlusMemo* memo, QWidget* parent) : QPlainTextEdit(parent), memo_(memo) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        // Backgrounds first: the base class then draws the text over them.
        if (memo_->aaa_HighlightLog()) PaintLineBackgrounds(event->rect());
        QPlainTextEdit::paintEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            DeleteToEndOfWord();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override { memo_->PopupMenu()->exec(event->globalPos()); }

private:
    // The lines whose rule gives a background, across the whole width of
    // the view, under the text.
    void PaintLineBackgrounds(const QRect& area) {
        QPainter painter(viewport());
        const QPointF offset = contentOffset();
        const int width = viewport()->width();
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            if (!block.isVisible()) continue;
            const QRectF r = blockBoundingGeometry(block).translated(offset);
            // Lines run from top to bottom, so the first one below the area ends the loop.
            if (r.top() > area.bottom()) break;
            if (r.bottom() < area.top()) continue;
            const TLineColors colors = memo_->SpecialLineColors(block.text().toStdString());
            if (colors.Special && colors.Background != memo_->Color())
                painter.fillRect(QRectF(0, r.top(), width, r.height()), ColorToQColor(colors.Background));
        }
    }

    void DeleteToEndOfWord() {
        if (isReadOnly()) return;
        QTextCursor cursor = textCursor();
        // An existing selection is deleted as it is. Otherwise, with the caret after "he" in
        // "hello", "llo" goes. Right after "foo" in "foo bar" the caret already stands at the
        // word's end, so the step to the next word takes the blank and leaves "foobar".
        if (!cursor.hasSelection()) {
            cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
            // Between words: up to the next one.
            if (!cursor.hasSelection()) cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }

    TPlusMemo* memo_;
};

// ---- The memo ----

TPlusMemo::TPlusMemo(QWidget* parent) : QWidget(parent), color_(clWindow), popupMenu_(new QMenu(this)) {
    resize(300, 150);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
    // The menu exists before the editor does, so what an entry calls has to test editor_ first.
    const auto item = [this](const char* caption, auto handler) {
        connect(popupMenu_->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, handler);
    };
    item("Undo", [this] {
        if (editor_ != nullptr) editor_->undo();
    });
    popupMenu_->addSeparator();
    item("Cut", [this] {
        if (editor_ != nullptr) editor_->cut();
    });
    item("Copy", [this] {
        if (editor_ != nullptr) editor_->copy();
    });
    item("Paste", [this] {
        if (editor_ != nullptr) editor_->paste();
    });
    popupMenu_->addSeparator();
    item("Select all", [this] {
        if (editor_ != nullptr) editor_->selectAll();
    });
    popupMenu_->addSeparator();
    item("Alternative Editor...", [this] { ShowAlternativeEditor(false); });
    item("Alternative Editor (selected line)...", [this] { ShowAlternativeEditor(true); });
}

TPlusMemo::~TPlusMemo() {
    // The highlighter reads the memo while the editor's document goes.
    delete highlighter_;
}

void TPlusMemo::SetColor(TColor color) {
    color_ = color;
    if (editor_ != nullptr) ApplyColors();
}

void TPlusMemo::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (editor_ == nullptr) return;
    // Must come before the flags: setReadOnly puts its own set of flags in place, and for false
    // that set is the one for editing.
    editor_->setReadOnly(readOnly);
    // Read-only text can still be walked and selected with the keys.
    if (readOnly) editor_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TPlusMemo::Setaaa_HighlightLog(bool on) {
    if (highlightLog_ == on) return;
    highlightLog_ = on;
    UpdateHighlighter();
}

// Builds the editor once; a second call does nothing. CreateEditor must come first, since
// ApplyFont, HookEditorEvents and ApplyColors use editor_ without a test. UpdateHighlighter closes
// the sequence, so it sees both the log switch and the word marks gathered so far.
void TPlusMemo::Loaded() {
    if (editor_ != nullptr) return;
    CreateEditor();
    ApplyFont();
    HookEditorEvents();
    ApplyColors();
    SetReadOnly(readOnly_);
    std::string joined;
    for (const std::string& keyword : keywords_) joined += keyword + "\n";
    if (!TrimView(joined).empty()) ApplyKeywords();
    UpdateHighlighter();
}

void TPlusMemo::CreateEditor() {
    host_ = new TQVPanel(this);
    host_->setObjectName(QStringLiteral("Host"));
    host_->SetBorderWidth(2);
    host_->SetMyTheme(TQVPanelTheme::ptWhite);
    host_->SetMyThemeLineUpper(true);
    host_->SetMyThemeLineLeft(true);
    host_->SetMyThemeLineRight(true);
    host_->SetMyThemeLineBottom(true);
    SetAlign(host_, TAlign::alClient);

    editor_ = new TPlusMemoEditor(this, host_);
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setFocusPolicy(Qt::StrongFocus);
    SetAlign(editor_, TAlign::alClient);
    // Made after the form's other controls, the editor still takes the
    // memo's place in the tab order.
    // (The order can only be set between widgets that take the focus.)
    setFocusPolicy(Qt::StrongFocus);
    setTabOrder(this, editor_);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(editor_);
    // The lines object works on this very document; giving the editor another one would leave it
    // on the old.
    lines_ = std::make_unique<TMemoLines>(editor_->document());
}

void TPlusMemo::ApplyFont() {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Consolas"))
                     ? QFont(QStringLiteral("Consolas"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    editor_->setFont(font);
    // The Tab key moves on to the next control; a tab already in the text is shown one blank wide.
    editor_->setTabChangesFocus(true);
    editor_->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor_->setCenterOnScroll(false);
}

void TPlusMemo::HookEditorEvents() {
    // The line colours are asked for by the editor's paint and by the
    // highlighter (UpdateHighlighter); the editor's own menu is the memo's.
    editor_->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TPlusMemo::ApplyColors() {
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, ColorToQColor(color_));
    palette.setColor(QPalette::Text, ColorToQColor(clWindowText));
    editor_->setPalette(palette);
    editor_->viewport()->update();
}

void TPlusMemo::SetText(std::string_view text) {
    if (editor_ != nullptr) editor_->setPlainText(FromUtf8(text));
}

std::string TPlusMemo::GetText() const { return editor_ != nullptr ? editor_->toPlainText().toStdString() : ""; }

void TPlusMemo::SetTextWrapped(std::string_view text) {
    const TShownBeginning beginning = ShownBeginning(text);
    // The order counts: uniform breaks, then wrapping, then cutting, because wrapping leaves a
    // long piece without separators whole. The loop below drops trailing blanks and control
    // characters; its cast to unsigned keeps the bytes of non-ASCII characters, negative in a
    // signed char, from being dropped as well.
    std::string wrapped = CutOverlongLines(BreakLines(LineBreaksToCrLf(beginning.Text), 80));
    while (!wrapped.empty() && static_cast<unsigned char>(wrapped.back()) < 33) wrapped.pop_back();
    if (beginning.LeftOutBytes > 0) {
        wrapped.append(CRLF);
        wrapped.append(LeftOutLine(beginning.LeftOutBytes));
    }
    SetText(wrapped);
}

std::string TPlusMemo::BreakLines(std::string_view text, int maxLen) {
    return BreakLongLines(text, maxLen, LooksLikeHtml(text));
}

void TPlusMemo::BeginUpdate() {
    if (editor_ == nullptr) return;
    // Calls nest, and only the outermost opens an edit block. The block belongs to the document,
    // so EndUpdate can close it through another copy of the cursor. The changes in between make
    // one undo step.
    if (updateCount_++ == 0) editor_->textCursor().beginEditBlock();
}

void TPlusMemo::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored, so the count never falls below 0.
    if (editor_ == nullptr || updateCount_ == 0) return;
    if (--updateCount_ == 0) editor_->textCursor().endEditBlock();
}

QPlainTextEdit* TPlusMemo::GetEditor() const { return editor_; }

bool TPlusMemo::Focused() const { return editor_ != nullptr && editor_->hasFocus(); }

bool TPlusMemo::CanFocus() const {
    return editor_ != nullptr && editor_->isVisible() && editor_->isEnabled() && editor_->focusPolicy() != Qt::NoFocus;
}

void TPlusMemo::SetFocus() {
    if (CanFocus()) editor_->setFocus(Qt::OtherFocusReason);
}

// Words are grouped by their pair of colours, and the highlighter paints the groups in the order
// they were first added. A word already in its group is not added again; that comparison heeds
// case. Nothing is repainted here, so callers can add many words and then call UpdateHighlighter
// once.
void TPlusMemo::AddWordMark(const std::string& word, TColor fg, TColor bg) {
    auto markup = std::find_if(wordMarkups_.begin(), wordMarkups_.end(),
                               [&](const TWordMarkup& m) { return m.Foreground == fg && m.Background == bg; });
    if (markup == wordMarkups_.end()) markup = wordMarkups_.insert(wordMarkups_.end(), TWordMarkup{fg, bg, {}});
    if (std::find(markup->Words.begin(), markup->Words.end(), word) == markup->Words.end())
        markup->Words.push_back(word);
}

void TPlusMemo::AddWordHighlight(const std::string& word, TColor fg, TColor bg) {
    AddWordMark(word, fg, bg);
    UpdateHighlighter();
}

// "error #red#FFFF00" splits at 5 into "error" and "red#FFFF00", and the latter at 3 into "red"
// and "FFFF00". The first " #" decides, so a word may hold a '#' with no blank before it: "C#
// #blue" marks "C#". Entries without " #" or without a word are passed over. A missing foreground
// comes out as clRed, a missing background as clWindow.
void TPlusMemo::ApplyKeywords() {
    for (const std::string& entry : keywords_) {
        const std::size_t hash = entry.find(" #");
        if (hash == std::string::npos) continue;
        // Cut from a view on purpose of lifetime: substr on the string itself would give a
        // temporary, and keyword would point into it after it is gone.
        const std::string_view keyword = TrimView(std::string_view(entry).substr(0, hash));
        if (keyword.empty()) continue;
        const std::string_view rest = TrimView(std::string_view(entry).substr(hash + 2));
        std::string_view foreground = rest;
        std::string_view background;
        if (const std::size_t split = rest.find('#'); split != std::string_view::npos) {
            foreground = TrimView(rest.substr(0, split));
            background = TrimView(rest.substr(split + 1));
        }
        AddWordMark(std::string(keyword), KeyColorToColor(foreground), KeyBackColorToColor(background));
    }
    UpdateHighlighter();
}

void TPlusMemo::UpdateHighlighter() {
    if (editor_ == nullptr) return;
    if (!highlightLog_ && wordMarkups_.empty()) {
        // Large page sources then carry no colouring work at all.
        delete highlighter_;
        editor_->viewport()->update();
        return;
    }
    if (highlighter_ == nullptr) highlighter_ = new TMemoHighlighter(this, editor_->document());
    // Compile must precede rehighlight, which runs highlightBlock over the whole document with the
    // marks as they are then.
    highlighter_->Compile(wordMarkups_);
    highlighter_->rehighlight();
    editor_->viewport()->update();
}

void TPlusMemo::ShowAlternativeEditor(bool SelectedLine) {
    if (editor_ == nullptr) return;
    Tdlg_AlternativePM dialog(this);
    // A cursor moves along with changes of the document, so it still marks the line after the
    // dialog closes.
    QTextCursor caret = editor_->textCursor();
    if (SelectedLine) {
        dialog.Memo1->setPlainText(caret.block().text());
        dialog.SingleLine = true;
    } else {
        dialog.Memo1->setPlainText(editor_->toPlainText());
    }
    dialog.Memo1->setReadOnly(editor_->isReadOnly());
    QFont font = dialog.Memo1->font();
    font.setFamily(editor_->font().family());
    font.setPointSize(editor_->font().pointSize());
    dialog.Memo1->setFont(font);
    dialog.resize(std::max(editor_->width(), ScaleForDpi(800)), std::max(editor_->height(), ScaleForDpi(600)));
    CenterFormOnScreen(&dialog);
    dialog.Memo1->setFocus();
    if (dialog.exec() != QDialog::Accepted) return;

    QString text = dialog.Memo1->toPlainText();
    if (SelectedLine) {
        // The line has to stay one line: breaks entered in the dialog are removed, so "ab" and
        // "cd" on two lines become "abcd", and blanks at both ends go.
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        const std::string line(TrimView(text.toStdString()));
        caret.movePosition(QTextCursor::StartOfBlock);
        caret.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        if (caret.selectedText() != FromUtf8(line)) caret.insertText(FromUtf8(line));
    } else if (text != editor_->toPlainText()) {
        // Written through a cursor, so undo can take it back; setPlainText would drop the history.
        QTextCursor all(editor_->document());
        all.select(QTextCursor::Document);
        all.insertText(text);
    }
}
