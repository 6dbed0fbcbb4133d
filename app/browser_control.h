#pragma once
// Opening URLs in the browser the bookmarks came from, and finding a
// bookmark in that browser's bookmark manager by typing into its window.

#include <string>
#include <vector>

struct TEngineValues;

// A browser the bookmarks can come from: its source name, the word that
// names it in messages, its usual program file name, the words its window
// titles hold and the names its windows give in WM_CLASS (also those of a
// browser that stands in for it), where its program setting lives and how
// its program is searched for.
struct TBrowserProgram {
    const char* sourceName;
    const char* titleWord;
    const char* programFile;
    std::vector<std::string> windowTitleWords;
    std::vector<std::string> windowClasses;
    std::string TEngineValues::*setting;
    std::string (*locate)();
};

// The browser of the source name; nullptr for other sources.
const TBrowserProgram* FindBrowserProgram(const std::string& sourceName);

// A browser source opens the URL in its own browser, started with the URL as
// its one argument; any other source in the system's default handler. A URL
// that starts with "-" would be taken for an option: nothing is started and
// "Error in URL" shows.
void OpenUrlWithBrowser(const std::string& url);

// Brings the current source's running browser to the front and lets its
// bookmark manager search for the URL, typing into the browser's window and
// pasting through the clipboard. The clipboard's text is the user's again
// afterwards, on every way out.
void OpenBookmarkManagerSearch(const std::string& url);

// The title word and the program file name of the current source's browser
// ("Chrome", "google-chrome"); False and two empty texts for other sources.
bool GetCurrentBrowserExe(std::string& titleWord, std::string& programFile);

// What the Firefox bookmark search gets for a URL: words of letters, digits,
// ".", "/" and ":" separated by single blanks, percent escapes dropped, at
// most 200 characters ending at a word.
std::string FirefoxSearchText(const std::string& url);

// One keyboard event: a virtual-key code pressed (down) or released.
struct TKeyEvent {
    int virtualKey = 0;
    bool down = false;
    bool operator==(const TKeyEvent&) const = default;
};

// The events of a key string: "%" Alt, "+" Shift, "^" Ctrl are pressed and
// held; "(" ... ")" keeps them held over a group of keys; "~" is Enter;
// every other character below 128 is the key of that code after
// upper-casing; others and "{" are skipped. Held keys are released after
// each key outside a group, Shift before Ctrl before Alt.
std::vector<TKeyEvent> KeyStringEvents(const std::string& keys);

// Types the key string into the window that has the keyboard. With wait the
// program's pending events are processed after every event. False for an
// empty string, which sends nothing.
bool SendKeys(const std::string& keys, bool wait);
