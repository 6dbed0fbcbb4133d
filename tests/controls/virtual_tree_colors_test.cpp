/*
 * Checks how ApplyVirtualTreeColors fills a colour record and, when a tree is given, the palettes
 * of that tree and its header. The first test applies the light set to a real QTreeView and
 * compares the record field by field, then the palette roles derived from the same colours. The
 * second passes a null tree and calls with the dark flag first, so that an untouched record can be
 * told from a filled one. The program has its own main because widgets need a QApplication before
 * they are built.
 */
#include "controls/virtual_tree_colors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

namespace {

TEST(VirtualTreeColors, TheLightSetFillsTheRecordAndTheTreePalette) {
    TVirtualTreeColors colors;
    QTreeView tree;
    ApplyVirtualTreeColors(colors, &tree, false);

    // The two arrays are paired by position only, so a new or moved field has to change in both at
    // the same index. For example, index 4 pairs 0x000080 with DropTargetBorderColor.
    const TColor expected[] = {clWindow,     clBtnFace,       clBtnShadow, clHighlight, 0x000080,     0x000080,
                               clHighlight,  clHighlight,     clBtnFace,   clBtnShadow, clWindowText, clHighlight,
                               clHighlight,  clHighlightText, clBtnShadow, clBtnFace,   clBtnFace,    clBtnFace,
                               clWindowText, clBtnFace,       clWindowText};
    const TColor actual[] = {colors.Color,
                             colors.BorderColor,
                             colors.DisabledColor,
                             colors.DropMarkColor,
                             colors.DropTargetBorderColor,
                             colors.DropTargetColor,
                             colors.FocusedSelectionBorderColor,
                             colors.FocusedSelectionColor,
                             colors.GridLineColor,
                             colors.HeaderHotColor,
                             colors.HotColor,
                             colors.SelectionRectangleBlendColor,
                             colors.SelectionRectangleBorderColor,
                             colors.SelectionTextColor,
                             colors.TreeLineColor,
                             colors.UnfocusedColor,
                             colors.UnfocusedSelectionBorderColor,
                             colors.UnfocusedSelectionColor,
                             colors.FontColor,
                             colors.HeaderBackground,
                             colors.HeaderFontColor};
    // Equal lengths must be certain before the loop, which indexes both arrays with the size of
    // the first.
    ASSERT_EQ(std::size(expected), std::size(actual));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(actual[i], expected[i]) << i;

    const QPalette& p = tree.palette();
    EXPECT_EQ(p.color(QPalette::Base), ColorToQColor(clWindow));
    EXPECT_EQ(p.color(QPalette::Text), ColorToQColor(clWindowText));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight), ColorToQColor(clHighlight));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::HighlightedText), ColorToQColor(clHighlightText));
    // Without focus the selection takes the button face with normal window text, matching
    // UnfocusedSelectionColor in the record. The Active and Inactive groups therefore have to be
    // checked separately.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), ColorToQColor(clBtnFace));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::HighlightedText), ColorToQColor(clWindowText));
    EXPECT_EQ(tree.header()->palette().color(QPalette::Button), ColorToQColor(clBtnFace));
    EXPECT_EQ(tree.header()->palette().color(QPalette::ButtonText), ColorToQColor(clWindowText));
}

TEST(VirtualTreeColors, WithoutATreeOnlyTheRecordAndDarkChangesNothing) {
    TVirtualTreeColors colors;
    ApplyVirtualTreeColors(colors, nullptr, true);
    // The dark call leaves the field at clNone, the value it had before. The light call below on
    // the same record then shows that the null tree was not what kept it unchanged.
    EXPECT_EQ(colors.DropTargetColor, clNone);
    ApplyVirtualTreeColors(colors, nullptr, false);
    EXPECT_EQ(colors.DropTargetColor, 0x000080u);
    EXPECT_EQ(colors.SelectionTextColor, clHighlightText);
}

}  // namespace

int main(int argc, char** argv) {
    // Constructed before any test runs, since creating a QTreeView without a QApplication aborts
    // the program.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
