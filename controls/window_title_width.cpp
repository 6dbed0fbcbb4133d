#include "controls/window_title_width.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "foundation/dpi_scaling.h"

namespace {

// The frame's icon, its three buttons and its borders, in 96-dpi units.
constexpr int kFrameMargin = 170;

}  // namespace

int WindowTitleWidth(const QWidget* window) {
    QFont font = window->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + ScaleForDpi(kFrameMargin);
}

void WidenForTitle(QWidget* window) {
    const int width = WindowTitleWidth(window);
    if (window->width() < width) window->resize(width, window->height());
}

void WidenMessageBoxForTitle(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (grid == nullptr) return;
    const QMargins margins = grid->contentsMargins();
    const int width = WindowTitleWidth(box) - margins.left() - margins.right();
    // A row of its own under everything, as wide as the title needs.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
