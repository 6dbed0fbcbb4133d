/*
 * Shows the grid's rows through Qt's tree view without copying them. The model hands out indexes
 * that carry a pointer to the row itself, and the delegate and EndSort get the row back from that
 * pointer, so a row must outlive the indexes on it. Counts, captions, colours and row order are
 * read from the grid as they are needed. Input runs the other way: the tree lets the grid's
 * selection catch up, offers keys to the grid first and reports double clicks, while the header
 * keeps which section is held down and paints it pushed.
 */
#include "views/next_grid_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "views/next_grid.h"
#include "views/next_grid_drawing.h"

namespace {

// The text a cell shows: CR as ';', LF dropped.
QString ShownText(const std::string& text) {
    // CR and LF never occur inside a longer UTF-8 character, so going byte by byte cannot tear one
    // apart. "a\r\nb" shows as "a;b", while a lone LF just goes: "a\nb" shows as "ab".
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            shown += ';';
        else if (c != '\n')
            shown += c;
    }
    return QString::fromStdString(shown);
}

// Null for an invalid index, whose internal pointer is null; callers test for that.
TNextGridItem* RowOf(const QModelIndex& index) { return static_cast<TNextGridItem*>(index.internalPointer()); }

}  // namespace

// --- model --------------------------------------------------------------

TNextGridModel::TNextGridModel(TNextGrid* grid) : QAbstractItemModel(grid), grid_(grid) {}

QModelIndex TNextGridModel::index(int row, int column, const QModelIndex& parent) const {
    // Only the first shownRows_ entries of order_ have a place in the view; anything outside gives
    // an invalid index.
    if (parent.isValid() || row < 0 || row >= grid_->shownRows_ || column < 0 || column >= grid_->ColumnCount())
        return QModelIndex();
    return createIndex(row, column, grid_->order_[static_cast<std::size_t>(row)]);
}

QModelIndex TNextGridModel::parent(const QModelIndex& /*child*/) const { return QModelIndex(); }

int TNextGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->shownRows_; }

int TNextGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->ColumnCount(); }

QVariant TNextGridModel::data(const QModelIndex& index, int role) const {
    const TNextGridItem* row = RowOf(index);
    if (row == nullptr || role != Qt::DisplayRole) return QVariant();
    if (row->GetCellType(index.column()) != TNextGridCellType::ctText) return QString();
    return ShownText(row->GetCellText(index.column()));
}

QVariant TNextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section is checked before it indexes captions_.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !grid_->IsValidColumn(section)) return QVariant();
    return QString::fromStdString(grid_->captions_[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags TNextGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// From a row back to its index without a search: the row knows its place in displayIndex_. A place
// below 0, or at shownRows_ and beyond, means the row is not shown, and the index is invalid.
QModelIndex TNextGridModel::IndexOf(const TNextGridItem* row, int column) const {
    if (row == nullptr || row->displayIndex_ < 0 || row->displayIndex_ >= grid_->shownRows_) return QModelIndex();
    return createIndex(row->displayIndex_, column, const_cast<TNextGridItem*>(row));
}

// Closes what BeginSort opened; the rows' displayIndex_ must hold the new places by now. A
// persistent index still carries its row pointer and so follows its row: one at place 5 whose row
// now has displayIndex_ 2 moves to place 2, same column. Both lists must match entry by entry,
// hence the invalid index for a row without a place.
void TNextGridModel::EndSort() {
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        TNextGridItem* row = RowOf(index);
        to.append(row != nullptr && row->displayIndex_ >= 0 ? createIndex(row->displayIndex_, index.column(), row)
                                                            : QModelIndex());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- tree ---------------------------------------------------------------

TNextGridTree::TNextGridTree(TNextGrid* grid, QWidget* parent) : QTreeView(parent), grid_(grid) {}

void TNextGridTree::keyboardSearch(const QString& /*search*/) {}

namespace {

// Input that may read or change the selection; a mouse move only with a
// button down (a move alone only tracks the hot row).
bool IsInput(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Keys arrive here, mouse and touch input in viewportEvent. The catch-up comes before the base
// class, so the handlers it calls already see the right selection.
bool TNextGridTree::event(QEvent* event) {
    if (IsInput(event)) grid_->CatchUpViewSelection();
    return QTreeView::event(event);
}

bool TNextGridTree::viewportEvent(QEvent* event) {
    if (IsInput(event)) grid_->CatchUpViewSelection();
    return QTreeView::viewportEvent(event);
}

void TNextGridTree::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    grid_->TreeKeyDown(event, handled);
    // The view's own copy would put the current cell on the clipboard.
    if (handled || event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TNextGridTree::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    grid_->TreeDblClick();
}

// --- cells --------------------------------------------------------------

TNextGridDelegate::TNextGridDelegate(TNextGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QSize TNextGridDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const {
    return QSize(grid_->ColumnWidth(index.column()), grid_->rowHeight_);
}

void TNextGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TVirtualTreeColors& colors = grid_->colors_;
    const QRect r = option.rect;
    TNextGridItem* row = RowOf(index);
    // The row's own mark: the same as the view's state, without a search.
    const bool selected = row != nullptr ? row->selected_ : (option.state & QStyle::State_Selected) != 0;
    const bool hot = (option.state & QStyle::State_MouseOver) != 0;
    TColor background = colors.Color;
    // The selection colour depends on the focus, so a focus change needs a repaint of the selected
    // rows.
    if (selected) background = grid_->Focused() ? colors.FocusedSelectionColor : colors.UnfocusedSelectionColor;
    painter->fillRect(r, ColorToQColor(background));
    painter->setPen(ColorToQColor(colors.GridLineColor));
    // The grid lines lie on the cell's own last row and column of pixels, so neighbouring cells do
    // not paint over them.
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom());

    const int column = index.column();
    if (row == nullptr || column < 0) return;
    const TImageList* images = grid_->images_;
    int left = r.left();
    // The row's own image in column 0.
    if (column == 0 && images != nullptr && row->ImageIndex() >= 0 && row->ImageIndex() < images->Count()) {
        const int x = left + ScaleForDpi(2);
        painter->drawImage(QPoint(x, r.top() + (r.height() - images->Height()) / 2),
                           images->GetBitmap(row->ImageIndex(), images->Width(), images->Height()));
        left = x + images->Width();
    }
    if (row->GetCellType(column) == TNextGridCellType::ctImage) {
        const int image = row->GetCellImageIndex(column);
        if (images != nullptr && image >= 0 && image < images->Count())
            painter->drawImage(QPoint(r.left() + ScaleForDpi(3), r.top() + ScaleForDpi(2)),
                               images->GetBitmap(image, images->Width(), images->Height()));
        return;
    }
    const QString text = ShownText(row->GetCellText(column));
    if (text.isEmpty()) return;
    // Asked only for cells that have text; the grid's answer sets weight, underline and colour.
    const TNextGridTextStyle style = grid_->TreePaintText(row, column, selected, hot);
    QFont font = option.font;
    font.setBold(style.Bold);
    font.setUnderline(style.Underline);
    painter->setFont(font);
    painter->setPen(ColorToQColor(style.Color));
    const int margin = ScaleForDpi(4);
    // right() is the last pixel inside, the one the grid line takes. In a cell from 0 to 99 with a
    // margin of 4 and no image, the text is 99 - 0 - 8 = 91 wide, from 4 to 94, and 95 to 98 stay
    // free before the line. One pixel less in height spares the bottom line.
    const QRect textRect(left + margin, r.top(), r.right() - left - 2 * margin, r.height() - 1);
    if (textRect.width() <= 0) return;
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// --- header -------------------------------------------------------------

TNextGridHeader::TNextGridHeader(TNextGrid* grid) : QHeaderView(Qt::Horizontal), grid_(grid) {}

void TNextGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    {
        // The inner block ends the canvas before the code below draws with the painter itself.
        TCanvas canvas(painter, rect);
        DrawGridHeaderCell(canvas, FromQRect(rect), pressed_ == logicalIndex);
    }
    const TVirtualTreeColors& colors = grid_->colors_;
    // A caption wider than its cell ends in dots, as the cells' texts do.
    QStyleOptionHeaderV2 option;
    option.initFrom(this);
    option.textElideMode = Qt::ElideRight;
    option.section = logicalIndex;
    option.orientation = Qt::Horizontal;
    option.text = model() != nullptr ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (colors.HeaderFontColor != clNone)
        option.palette.setColor(QPalette::ButtonText, ColorToQColor(colors.HeaderFontColor));
    const int margin = ScaleForDpi(4);
    const bool sorted = logicalIndex == grid_->SortColumn();
    // The sorted section gives up room for the arrow, so its caption is shortened sooner.
    const int arrowWidth = sorted ? ScaleForDpi(10) : 0;
    option.rect = rect.adjusted(margin, 0, -margin - arrowWidth, 0);
    painter->save();
    painter->setFont(font());
    style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
    if (sorted) {
        QStyleOptionHeader arrow = option;
        // Qt's own header draws an ascending sort with the down indicator.
        arrow.sortIndicator = grid_->SortAscending() ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
        // With the right edge at 99, a margin of 4 and a width of 10, the arrow takes 85 to 94.
        arrow.rect = QRect(rect.right() - margin - arrowWidth, rect.top(), arrowWidth, rect.height());
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
    painter->restore();
}

void TNextGridHeader::mousePressEvent(QMouseEvent* event) {
    QHeaderView::mousePressEvent(event);
    // A press on a section edge resizes; only a press inside one pushes it.
    const bool onEdge = viewport()->cursor().shape() == Qt::SplitHCursor;
    pressed_ = sectionsClickable() && event->button() == Qt::LeftButton && !onEdge
                   ? logicalIndexAt(event->position().toPoint())
                   : -1;
    if (pressed_ >= 0) viewport()->update();
}

void TNextGridHeader::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_ >= 0;
    // Cleared before the base class runs, since that emits sectionClicked: whatever the click sets
    // off already finds PressedSection() at -1.
    pressed_ = -1;
    if (wasPressed) viewport()->update();
    QHeaderView::mouseReleaseEvent(event);
}
