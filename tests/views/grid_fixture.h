#pragma once
// A result grid on a window of its own for the view tests: columns given by
// their widths, an image list of five plain-coloured 12 x 12 images, shown
// at a fixed size on the offscreen platform.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTreeView>

#include "foundation/image_list.h"
#include "views/next_grid.h"

namespace bvtest {

// The colours of the five images, index 0 to 4.
inline const TColor kImageColors[] = {0x00A000, 0xA00000, 0x0000A0, 0xA0A000, 0x00A0A0};

class GridWindow {
public:
    explicit GridWindow(std::vector<int> widths, bool allowSort = true, bool multiSelect = true,
                        QSize size = QSize(600, 300))
        : images(12, 12) {
        for (TColor color : kImageColors) {
            QImage image(12, 12, QImage::Format_ARGB32);
            image.fill(ColorToQColor(color));
            images.Add(image);
        }
        window.resize(size);
        grid = new TNextGrid(&window);
        grid->resize(size);
        grid->SetAllowSort(allowSort);
        grid->SetMultiSelect(multiSelect);
        grid->SetImages(&images);
        grid->aaa_OnCreateColumns = [this, widths](TNextGrid* g) {
            for (std::size_t i = 0; i < widths.size(); ++i) {
                int index = -1;
                g->NewColumn(index, "Column " + std::to_string(i), widths[i], true);
                columns.push_back(index);
            }
        };
        grid->Loaded();
    }

    void Show() {
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowExposed(&window);
        QApplication::processEvents();
    }
    QTreeView* Tree() const { return grid->Tree(); }
    // Rows with the texts in the column, in this order.
    std::vector<TNextGridItem*> AddRows(int column, const std::vector<std::string>& texts) {
        std::vector<TNextGridItem*> rows;
        for (const std::string& text : texts) {
            TNextGridItem* row = grid->AddItem();
            row->SetCellText(column, text);
            rows.push_back(row);
        }
        return rows;
    }
    // The column's texts in display order.
    std::vector<std::string> Shown(int column) const {
        std::vector<std::string> texts;
        for (TNextGridItem* row = grid->GetFirst(); row != nullptr; row = grid->GetNext(row))
            texts.push_back(row->GetCellText(column));
        return texts;
    }
    // The column's texts in creation order.
    std::vector<std::string> Created(int column) const {
        std::vector<std::string> texts;
        for (int i = 0; i < grid->GetCount(); ++i) texts.push_back(grid->GetItem(i)->GetCellText(column));
        return texts;
    }
    // The centre of a header section, in header coordinates.
    QPoint HeaderPoint(int column) const {
        QHeaderView* header = Tree()->header();
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    }
    void ClickHeader(int column) {
        QTest::mouseClick(Tree()->header()->viewport(), Qt::LeftButton, {}, HeaderPoint(column));
    }
    // The centre of a row's cell in viewport coordinates.
    QPoint CellPoint(const TNextGridItem* row, int column) const {
        int shown = 0;
        for (TNextGridItem* r = grid->GetFirst(); r != row; r = grid->GetNext(r)) ++shown;
        return Tree()->visualRect(Tree()->model()->index(shown, column)).center();
    }

    TImageList images;
    QWidget window;
    TNextGrid* grid = nullptr;
    std::vector<int> columns;
};

}  // namespace bvtest
