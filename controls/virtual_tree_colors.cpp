/*
 * Fills the light colour record and then carries part of it into the palettes of the tree and its
 * header, so that what Qt paints itself matches what is painted from the record.
 */
#include "controls/virtual_tree_colors.h"

#include <QHeaderView>
#include <QPalette>
#include <QTreeView>

void ApplyVirtualTreeColors(TVirtualTreeColors& colors, QTreeView* tree, bool dark) {
    if (dark) return;
    colors.Color = clWindow;
    colors.BorderColor = clBtnFace;
    colors.DisabledColor = clBtnShadow;
    colors.DropMarkColor = clHighlight;
    colors.DropTargetBorderColor = 0x000080;
    colors.DropTargetColor = 0x000080;
    colors.FocusedSelectionBorderColor = clHighlight;
    colors.FocusedSelectionColor = clHighlight;
    colors.GridLineColor = clBtnFace;
    colors.HeaderHotColor = clBtnShadow;
    colors.HotColor = clWindowText;
    colors.SelectionRectangleBlendColor = clHighlight;
    colors.SelectionRectangleBorderColor = clHighlight;
    colors.SelectionTextColor = clHighlightText;
    colors.TreeLineColor = clBtnShadow;
    colors.UnfocusedColor = clBtnFace;
    colors.UnfocusedSelectionBorderColor = clBtnFace;
    colors.UnfocusedSelectionColor = clBtnFace;
    colors.FontColor = clWindowText;
    colors.HeaderBackground = clBtnFace;
    colors.HeaderFontColor = clWindowText;
    // The record is complete by now, so a caller without a tree still gets the colours.
    if (tree == nullptr) return;

    // Starting from the current palette keeps the roles not set here. Without a group, setColor
    // covers all groups, the disabled one included.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, ColorToQColor(colors.Color));
    palette.setColor(QPalette::Text, ColorToQColor(colors.FontColor));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Qt uses the Active group for the window with keyboard focus. Outside it the selection is
        // filled with the button face, so its text takes the normal font colour instead of the
        // highlight text.
        const bool focused = group == QPalette::Active;
        palette.setColor(group, QPalette::Highlight,
                         ColorToQColor(focused ? colors.FocusedSelectionColor : colors.UnfocusedSelectionColor));
        palette.setColor(group, QPalette::HighlightedText,
                         ColorToQColor(focused ? colors.SelectionTextColor : colors.FontColor));
    }
    tree->setPalette(palette);
    // The header is a widget with its own palette, read only after the tree's is set so that
    // inherited colours are kept.
    QHeaderView* header = tree->header();
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Button, ColorToQColor(colors.HeaderBackground));
    headerPalette.setColor(QPalette::ButtonText, ColorToQColor(colors.HeaderFontColor));
    header->setPalette(headerPalette);
}
