// Private: the list view's model. Cells are kept column by column in byte arenas, rows in insertion
// order, and the view order as a vector of row indices, so a million short rows cost little more than
// their texts and a sort moves only integers.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/toolkit/toolkit.h"

class QTableView;

namespace tk::detail {

class ListModel : public QAbstractTableModel {
  public:
    ListModel(QObject* parent, QTableView* view);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void addColumn(std::string_view caption, int width, Align align);
    // A column's header caption after it was added (list_columns.cpp).
    void setColumnCaption(int column, std::string_view caption);
    std::string columnCaption(int column) const;
    int columns() const { return static_cast<int>(columns_.size()); }
    int rows() const { return source_ ? onDemandRows_ : static_cast<int>(order_.size()); }

    void clear();
    void insertRow(int row, const std::vector<Cell>& cells, long long data);  // row 0-based
    void deleteRow(int row);
    void setRows(int count, const std::function<void(int, std::vector<Cell>&, long long&)>& fill);
    void setCell(int row, int column, std::string_view text, int pad);
    std::string_view cellRaw(int row, int column) const;
    int cellPad(int row, int column) const;
    std::string cellShown(int row, int column) const;
    // A cell whose characters Windows-1252 cannot all hold (wide_cells.cpp): kept as UTF-16 beside the
    // bytes, which hold its Windows-1252 rendition for byte reads and sorts; shown unpadded.
    void setCellWide(int row, int column, const QString& text);
    QString cellWide(int row, int column) const;
    void setRowData(int row, long long data);
    long long rowData(int row) const;
    // Stable sorts; they return where the row at view row `track` went (-1 for none).
    int sortByDate(int column, bool descending, int track);
    int sortByText(int column, bool descending, int track);

    // Storage row of a view row and back (the selection follows a row through sorts).
    int storageRow(int row) const { return order_[row]; }
    int viewRowOf(int storage) const;

    // Forget padded texts, for instance when the list's font changes.
    void fontChanged();

    // Date order (list_date_order.cpp).
    static int dateKey(std::string_view text);
    bool isSortedByDate(int column, bool descending) const {
        return sortedColumn_ == column && sortedDescending_ == descending;
    }
    int insertRowByDate(int column, bool descending, const std::vector<Cell>& cells, long long data);

    // On-demand rows (on_demand_rows.cpp).
    void setOnDemand(int count, CellSource source, RowNumbers numbers, int sortedColumn);
    bool onDemand() const { return static_cast<bool>(source_); }
    void insertOnDemandRow(int row, long long data, double number);
    double rowNumber(int row) const;
    void setRowNumbers(int first, const RowNumbers& numbers);
    RowNumbers takeRowNumbers();
    std::vector<int> rowsWithOwnCells() const;
    // Counts every change of the rows or cells, so an owner can tell whether others changed the list.
    long long changes() const { return changes_; }

  private:
    struct CellRef {
        std::uint32_t offset = 0;
        std::uint16_t length = 0;
        std::int16_t pad = 0;
    };
    struct Column {
        std::string caption;
        int width = 0;
        Align align = Align::Left;
        std::vector<char> arena;
        std::vector<CellRef> cells;  // by storage row
        std::size_t garbage = 0;
        std::vector<QString> wide;  // by storage row; empty until a wide cell is set, null for none
    };
    CellRef store(Column& column, std::string_view text, int pad);
    void compact(Column& column);
    const QString& padded(std::string_view text, int pad) const;
    void scheduleRepaint();
    void storeRow(const std::vector<Cell>& cells, long long data);
    int applyOrder(const std::vector<std::int32_t>& storageInViewOrder, int track);
    void forgetOrder() { sortedColumn_ = -1; }
    // A stable order of the view rows by keys (the view rows' own, in view order); keys are taken over.
    static std::vector<std::int32_t> stableOrder(std::vector<std::uint32_t> keys);

    // On-demand rows: a row's own cell, or the source's.
    struct OwnCell {
        int row = 0;  // 0-based view row
        int column = 0;
        std::string text;
        int pad = 0;
    };
    std::vector<OwnCell>::iterator ownCellAt(int row, int column);
    std::vector<OwnCell>::const_iterator ownCellAt(int row, int column) const;
    // The text and pad a cell shows; the view lasts a few calls.
    std::string_view onDemandCell(int row, int column, int* pad) const;
    void leaveOnDemand();
    void dropStoredRows();
    void onDemandInsert(int row, const std::vector<Cell>* cells, long long data, double number);
    void onDemandDelete(int row);
    void onDemandSetCell(int row, int column, std::string_view text, int pad);
    int onDemandApplyOrder(const std::vector<std::int32_t>& viewInNewOrder, int track);

    QTableView* view_;
    std::vector<Column> columns_;
    std::vector<long long> data_;      // by storage row
    std::vector<std::int32_t> order_;  // view row -> storage row
    CellSource source_;
    int onDemandRows_ = 0;
    std::vector<long long> onDemandData_;  // by view row; empty while every row's data is 0
    RowNumbers numbers_;                   // by view row; empty while every row's number is NaN
    std::vector<OwnCell> ownCells_;        // ordered by row, then column
    mutable std::array<std::string, 8> scratch_;
    mutable std::size_t nextScratch_ = 0;
    mutable Cell sourceCell_;
    long long changes_ = 0;
    int sortedColumn_ = -1;  // the rows are in this column's date order (-1: not known)
    bool sortedDescending_ = false;
    mutable std::unordered_map<std::string, QString> paddedCache_;
    mutable std::string keyBuffer_;
    bool repaintPending_ = false;
};

}  // namespace tk::detail
