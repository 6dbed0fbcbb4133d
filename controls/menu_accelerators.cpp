/*
 * Walks a menu tree level by level and puts "&" before a character not yet taken on that level. A
 * caption is cut at its TAB, stripped of old marks, marked anew and joined again; the set passed
 * along carries the taken characters from item to item.
 */
#include "controls/menu_accelerators.h"

#include <string>

#include <QAction>
#include <QMenu>

#include "foundation/string_routines.h"

namespace {

// Bytes of multi-byte UTF-8 characters fail both ranges, so "&" is never put inside one.
bool IsAcceleratorChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string CaptionWithAccelerator(const std::string& caption, TAcceleratorSet& used) {
    std::string text = caption;
    std::string shortcut;
    const auto tab = text.find('\t');
    const bool hasShortcut = tab != std::string::npos;
    if (hasShortcut) {
        shortcut = text.substr(tab + 1);
        text.resize(tab);
    }
    // Accelerators already in the caption are discarded; a doubled "&" is a
    // literal one and stays.
    text = StrReplaceAll(text, "&&", "{amp}", false);
    // Without the placeholder this would remove literal ampersands too.
    text = RemoveChar(text, '&');
    text = StrReplaceAll(text, "{amp}", "&&", false);

    bool inBrackets = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = AsciiLower(text[i]);
        if (c == '[') {
            inBrackets = true;
        } else if (c == ']') {
            inBrackets = false;
        } else if (!inBrackets && IsAcceleratorChar(c) && used.count(c) == 0) {
            // With f already taken, "&File" becomes "F&ile" and i is taken as well.
            text.insert(i, 1, '&');
            used.insert(c);
            break;
        }
    }
    if (hasShortcut) text += "\t" + shortcut;
    return text;
}

}  // namespace

void AssignItemAccelerator(QAction* item, TAcceleratorSet& used) {
    if (item == nullptr || item->isSeparator()) return;
    const std::string caption = item->text().toStdString();
    const std::string rewritten = CaptionWithAccelerator(caption, used);
    // An unchanged caption is not set again, which spares the action a needless change signal.
    if (rewritten != caption) item->setText(QString::fromStdString(rewritten));
}

void AssignAccelerators(const QList<QAction*>& items) {
    TAcceleratorSet used;
    for (QAction* item : items) {
        AssignItemAccelerator(item, used);
        if (QMenu* subMenu = item->menu()) AssignAccelerators(subMenu->actions());
    }
}
