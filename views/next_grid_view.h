#pragma once
// The parts of the result grid's view: the flat model over the grid's rows
// (an index's pointer is its row), the tree view, the cell delegate and the
// header. Only the grid makes them.

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>

class TNextGrid;
class TNextGridItem;

class TNextGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TNextGridModel(TNextGrid* grid);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex IndexOf(const TNextGridItem* row, int column) const;

    // The grid tells the view what changed through these.
    void BeginInsertRows(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void EndInsertRows() { endInsertRows(); }
    void BeginInsertColumn(int column) { beginInsertColumns(QModelIndex(), column, column); }
    void EndInsertColumn() { endInsertColumns(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginSort() { emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint); }
    // Moves the persistent indexes to their rows' new places.
    void EndSort();
    void CaptionChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

private:
    TNextGrid* grid_;
};

class TNextGridTree : public QTreeView {
    Q_OBJECT
public:
    explicit TNextGridTree(TNextGrid* grid, QWidget* parent);

    // Typed letters do not move the selection.
    void keyboardSearch(const QString& search) override;

protected:
    // Input may read or change the selection: the grid's selection model
    // catches up first.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TNextGrid* grid_;
};

class TNextGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TNextGridDelegate(TNextGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TNextGrid* grid_;
};

class TNextGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TNextGridHeader(TNextGrid* grid);

    // The section under the pressed mouse button, -1 when none.
    int PressedSection() const { return pressed_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TNextGrid* grid_;
    int pressed_ = -1;
};
