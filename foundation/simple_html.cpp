#include "foundation/simple_html.h"

void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& /*canvas*/, const TRect& rect, const std::string& /*text*/,
                    bool /*wordWrap*/, QPoint /*mousePos*/, std::int32_t margin, bool /*draw*/) {
    info = TMyDrawHtmlInfo{};
    info.Width = rect.Left + margin;
}

void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& html,
                    bool measureOnly, QPoint mousePos, std::int32_t offset, bool /*dark*/, bool /*noLinkTest*/) {
    DrawSimpleHtml(info, canvas, rect, html, true, mousePos, offset, !measureOnly);
}
