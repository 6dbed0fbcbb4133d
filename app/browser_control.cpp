#include "app/browser_control.h"

#include "foundation/shell_open.h"

// Until the browsers are driven, every URL goes to the default handler and
// no browser is searched.
void OpenUrlWithBrowser(const std::string& url) { OpenDocument(url); }

void OpenBookmarkManagerSearch(const std::string&) {}
