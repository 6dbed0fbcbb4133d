#pragma once
// A light viewer in a window of its own for the viewer's GUI tests, with the
// fixed test font: the application font is DejaVu Sans at 9 points, which
// the viewer takes where "Verdana" is missing. Positions of words come from
// the viewer's own layouts, never from fixed pixel counts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "controls/align.h"
#include "views/web_view_lite.h"

namespace bvtest {

// Before any widget exists.
inline void UseViewerTestFont() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9)); }

// "line 0" .. "line n-1", one a line.
inline std::string NumberedLines(int n) {
    std::string html = "<html><body>";
    for (int i = 0; i < n; ++i) html += "line " + std::to_string(i) + "<br>";
    return html + "</body></html>";
}

// The viewer's laid-out page as text: each line's runs joined, trailing
// blanks dropped, empty lines left out.
inline std::vector<std::string> PageTextLines(TWebViewLite* viewer) {
    std::vector<std::string> lines;
    const TWVPars& layout = viewer->InnerPanel()->PageLayout();
    for (int i = 0; i < layout.LineCount(); ++i) {
        std::string text;
        for (const TWVBlock& b : layout.GetLine(i)->Blocks) text += b.Text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty()) lines.push_back(text);
    }
    return lines;
}

struct ViewerWindow {
    explicit ViewerWindow(int w = 400, int h = 300) {
        window.resize(w, h);
        viewer = new TWebViewLite(&window);
        SetAlign(viewer, TAlign::alClient);
        viewer->Loaded();
        inner = viewer->InnerPanel();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(QFontInfo(QFont(QString::fromStdString(WVFontName(false)))).family(), "DejaVu Sans")
            << "the tests need fonts-dejavu-core";
    }

    void Load(const std::string& html) {
        viewer->LoadHtml(html, "", "");
        Paint();
    }
    // Paints now, as the event loop would after a change.
    void Paint() {
        QApplication::processEvents();
        inner->repaint();
    }

    // The point in the panel at `part` (0..1) across the first piece whose
    // text is `word`, on the visible line where it occurs; (-1, -1) if none.
    QPoint At(const std::string& word, double part = 0.5, int occurrence = 0) {
        Paint();
        const TWVPars& visible = inner->VisibleLayout();
        for (int i = 0; i < visible.LineCount(); ++i)
            for (const TWVBlock& b : visible.GetLine(i)->Blocks)
                if (b.Text == word && occurrence-- == 0)
                    return {b.X - inner->ScrollX() + static_cast<int>(b.Width * part),
                            i * inner->LineHeight() + inner->TopMargin() + inner->LineHeight() / 2};
        ADD_FAILURE() << "no piece \"" << word << "\" in view";
        return {-1, -1};
    }

    void Drag(QPoint from, QPoint to) {
        QTest::mouseMove(inner, from);
        QTest::mousePress(inner, Qt::LeftButton, {}, from);
        QTest::mouseMove(inner, to);
        QTest::mouseRelease(inner, Qt::LeftButton, {}, to);
        Paint();
    }

    std::string Copied() {
        std::string text;
        inner->CopySelection(text);
        return text;
    }

    QWidget window;
    TWebViewLite* viewer = nullptr;
    TInnerPanel* inner = nullptr;
};

}  // namespace bvtest
