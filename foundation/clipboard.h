#pragma once
// The clipboard's text, with the retries that a clipboard busy in another
// program needs. GUI thread only: elsewhere both answer failure at once and
// leave the clipboard alone.

#include <functional>
#include <string>

// Puts the text on the clipboard in up to three attempts, each read back and
// compared. Before the second and the third attempt the user is told and the
// thread waits 100 ms. True when the clipboard holds exactly the text.
bool MyClipboard_SetText(const std::string& text);

// The clipboard's text; "" when it has none or reading fails.
std::string MyClipboard_GetText();

// The wait before a repeated attempt. Tests replace it to record or skip the
// waits; an empty function restores the real sleep. Returns the previous.
using TClipboardRetrySleep = std::function<void(int milliseconds)>;
TClipboardRetrySleep SetClipboardRetrySleep(TClipboardRetrySleep sleep);

// What reading the clipboard's text answers, for tests that need a clipboard
// that does not keep what it was given. An empty function restores the real
// read. Returns the previous.
using TClipboardReader = std::function<std::string()>;
TClipboardReader SetClipboardReader(TClipboardReader reader);
