#pragma once
// The text control of the log window and of the list editors: a plain-text
// editor without line wrap in a themed white panel, with log lines coloured
// by their prefixes, chosen words marked wherever they occur, very long
// lines broken for reading, and a plain alternative editor for text that a
// programmer's font shows badly. Texts are UTF-8. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "foundation/colors.h"

class QMenu;
class QPlainTextEdit;
class QTextDocument;
class TQVPanel;
class TPlusMemoEditor;
class TMemoHighlighter;

// The colours of one log line; Special: the line gets them (a rule matched).
struct TLineColors {
    TColor Foreground;
    TColor Background;
    bool Special;
};

// The colours of a line as the log shows it: window text on `color`, or,
// with highlightLog, those of the first log rule the line matches (the line
// without bytes below 33 at both ends, ASCII case ignored where it looks for
// a marker inside the line).
TLineColors SpecialLineColors(std::string_view line, bool highlightLog, TColor color);

// A colour word of a keyword rule (ASCII case ignored); another word of six
// characters is RRGGBB (black when not hexadecimal); anything else red.
TColor KeyColorToColor(std::string_view word);
// The same for a background; anything else (no word too) is clWindow.
TColor KeyBackColorToColor(std::string_view word);

// The text with its lines broken for reading: unchanged when it has fewer
// than maxLen code points; otherwise cut after separators (blanks, tabs,
// '-', and in HTML also ')', ',', ';', '>', '}') so that a line stays below
// maxLen - 8 code points where the pieces allow; a piece is never split. The
// result has CR LF line breaks and no bytes below 33 at its ends.
std::string BreakLongLines(std::string_view text, int maxLen, bool isHtml);

// The editor's lines as a list that callers read and change one by one. An
// editor without text has no lines; the list lives as long as the memo.
class TMemoLines {
public:
    explicit TMemoLines(QTextDocument* document) : document_(document) {}

    int Count() const;
    // "" for an index out of range.
    std::string Get(int index) const;
    // Out-of-range indexes are ignored.
    void Set(int index, std::string_view text);
    void Add(std::string_view text);
    // Before the line at index; at Count() the same as Add.
    void Insert(int index, std::string_view text);
    void Delete(int index);
    void Clear();

private:
    QTextDocument* document_;
};

// One set of marked words sharing their colours; clNone leaves that colour
// as the line has it.
struct TWordMarkup {
    TColor Foreground;
    TColor Background;
    std::vector<std::string> Words;
};

class TPlusMemo : public QWidget {
    Q_OBJECT
    // The menu skin and the pointer walk find the memo's menu by this name.
    Q_PROPERTY(QMenu* PopupMenu READ PopupMenu)

public:
    // 300 x 150 with its popup menu; the editor is made by Loaded.
    explicit TPlusMemo(QWidget* parent = nullptr);
    ~TPlusMemo() override;

    // clWindow by default.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The log-line colours; off by default.
    bool aaa_HighlightLog() const { return highlightLog_; }
    void Setaaa_HighlightLog(bool on);
    // Rules "KEYWORD #Foreground #Background", applied once by Loaded; the
    // setter only stores them.
    const std::vector<std::string>& aaa_Keywords() const { return keywords_; }
    void Setaaa_Keywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }

    // Called once by the building form after the properties: makes the
    // panel and the editor, sets font, colours and read-only, and applies
    // the keywords when there are any.
    void Loaded();

    // The editor's whole text; "" and nothing done before Loaded.
    void SetText(std::string_view text);
    std::string GetText() const;
    // The text with CR LF line breaks and its long lines broken at 80, for
    // page sources. Of a text larger than kShownTextLimit only the beginning
    // is shown, closed by a line that says how many bytes were left out; a
    // line that has no place to break longer than kLongestShownLine code
    // points is cut, so that no line costs the editor seconds to lay out.
    void SetTextWrapped(std::string_view text);
    // nullptr before Loaded.
    TMemoLines* GetLines() { return lines_.get(); }
    // Many line changes as one undo step; the brackets nest.
    void BeginUpdate();
    void EndUpdate();
    QPlainTextEdit* GetEditor() const;
    // Opens the plain editor on the caret line (SelectedLine) or on the
    // whole text, and writes its text back on OK.
    void ShowAlternativeEditor(bool SelectedLine);

    bool Focused() const;
    bool CanFocus() const;
    // Focuses the editor when it can take the focus.
    void SetFocus();

    TLineColors SpecialLineColors(std::string_view line) const {
        return ::SpecialLineColors(line, highlightLog_, color_);
    }
    // Marks every occurrence of word, in any letter case and also inside
    // longer words, in these colours (clNone: that colour is left alone).
    void AddWordHighlight(const std::string& word, TColor fg, TColor bg);
    // The word rules of aaa_Keywords as marks.
    void ApplyKeywords();
    const std::vector<TWordMarkup>& WordMarkups() const { return wordMarkups_; }
    // BreakLongLines of the text, as HTML when it looks like HTML.
    static std::string BreakLines(std::string_view text, int maxLen);

    QMenu* PopupMenu() const { return popupMenu_; }

    // The size it is made with, for layouts.
    QSize sizeHint() const override { return {300, 150}; }

private:
    friend class TMemoHighlighter;
    friend class TPlusMemoEditor;

    void CreateEditor();
    void ApplyFont();
    void HookEditorEvents();
    void ApplyColors();
    void AddWordMark(const std::string& word, TColor fg, TColor bg);
    // Attaches the highlighter when lines or words get colours, detaches it
    // when none do, and colours again.
    void UpdateHighlighter();

    TColor color_;
    bool readOnly_ = false;
    bool highlightLog_ = false;
    std::vector<std::string> keywords_;
    std::vector<TWordMarkup> wordMarkups_;
    QMenu* popupMenu_;
    TQVPanel* host_ = nullptr;
    TPlusMemoEditor* editor_ = nullptr;
    QPointer<TMemoHighlighter> highlighter_;
    std::unique_ptr<TMemoLines> lines_;
    int updateCount_ = 0;
};
