#pragma once
// Whether the result grid's rows hold their text, read from a picture of
// the grid's view: each row's text whole inside its row, the rows one after
// the other without overlapping.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QTreeView>

#include "foundation/canvas.h"
#include "foundation/default_font.h"
#include "support/text_ink.h"

namespace bvtest {

// The font the grid draws its rows in.
inline TFont GridRowFont() {
    TFont font;
    font.Name = GetDefaultFontName();
    font.Size = GetDefaultFontSize();
    return font;
}

// Expects the first texts.size() rows of the view, in `picture` (of the
// view's viewport), `rowHeight` high each, directly below each other; and in
// `column` each row's text (texts[i] in row i, dark on white) clear of the
// row's top, where the row above would reach in, and of its bottom line, and
// as tall as the text drawn whole: a row too low cuts descenders and
// underscores away, or its text reaches into its neighbours.
inline void ExpectRowsHoldTheirText(const QImage& picture, const QTreeView* tree, int column,
                                    const std::vector<std::string>& texts, int rowHeight) {
    const TFont font = GridRowFont();
    QRect previous;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        const std::string& text = texts[static_cast<std::size_t>(i)];
        SCOPED_TRACE("row " + std::to_string(i) + " \"" + text + "\"");
        const QRect cell = tree->visualRect(tree->model()->index(i, column));
        EXPECT_EQ(cell.height(), rowHeight);
        if (!previous.isNull()) {
            EXPECT_EQ(cell.top(), previous.bottom() + 1);
        }
        previous = cell;
        const QRect ink = TextInkBounds(picture, cell);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.top(), cell.top());
        EXPECT_LT(ink.bottom(), cell.bottom());
        EXPECT_GE(ink.height(), WholeTextInk(tree->viewport(), font, text, clWindow).height() - 1);
    }
}

}  // namespace bvtest
