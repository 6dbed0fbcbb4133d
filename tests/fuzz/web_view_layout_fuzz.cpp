// The light web viewer's layout of a hostile page, offscreen: the first byte
// picks the wrap width and whether the page is HTML or plain text, the rest
// is the page. The viewer is made once and shows one page after another, as
// the program's viewer does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QWidget>

#include "controls/align.h"
#include "fuzz_support.h"
#include "views/web_view_lite.h"
#include "views/web_view_lite_pars.h"
#include "views/wv_inner_panel.h"

namespace {

TWebViewLite& Viewer() {
    static TWebViewLite* viewer = [] {
        bvfuzz::PrivateFolder();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "bvfuzz";
        static char* argv[] = {name, nullptr};
        // Never destroyed: the process ends with them.
        new QApplication(argc, argv);
        QWidget* window = new QWidget;
        window->resize(400, 300);
        TWebViewLite* v = new TWebViewLite(window);
        SetAlign(v, TAlign::alClient);
        v->Loaded();
        window->show();
        return v;
    }();
    return *viewer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    TWebViewLite& viewer = Viewer();
    viewer.Setaaa_WrapPos(30 + (data[0] >> 1));
    viewer.Setaaa_WrapAtBorder((data[0] & 2) != 0);
    const std::string page(bvfuzz::AsText(data + 1, size - 1));
    if ((data[0] & 1) != 0) {
        viewer.LoadHtml(page, "https://www.example.test/dir/page.html", bvfuzz::PrivateFolder());
    } else {
        viewer.LoadHtmlText(page, "https://www.example.test/dir/page.txt", bvfuzz::PrivateFolder());
    }
    const TWVPars& layout = viewer.InnerPanel()->PageLayout();
    for (int i = 0; i < layout.LineCount(); ++i) layout.GetLine(i);
    viewer.repaint();
    return 0;
}
