#include "ui/toolkit/list_model.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/ansi.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/text_width.h"

namespace tk::detail {

ListModel::ListModel(QObject* parent, QTableView* view) : QAbstractTableModel(parent), view_(view) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

static Qt::Alignment qtAlign(Align a) {
    switch (a) {
    case Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows() || index.column() >= columns()) return {};
    if (role == Qt::DisplayRole) {
        if (source_) {
            int pad = 0;
            std::string_view text = onDemandCell(index.row(), index.column(), &pad);
            if (pad != 0) return padded(text, pad);
            return toQt(text);
        }
        int storage = order_[index.row()];
        const Column& col = columns_[index.column()];
        if (storage >= static_cast<int>(col.cells.size())) return QString();
        if (!col.wide.empty() && !col.wide[storage].isNull()) return col.wide[storage];
        const CellRef& ref = col.cells[storage];
        std::string_view text(col.arena.data() + ref.offset, ref.length);
        if (ref.pad != 0) return padded(text, ref.pad);
        return toQt(text);
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(qtAlign(columns_[index.column()].align));
    // Heard without the blanks that only place the text inside its column.
    if (role == Qt::AccessibleTextRole) return data(index, Qt::DisplayRole).toString().trimmed();
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns()) return {};
    if (role == Qt::DisplayRole) return toQt(columns_[section].caption);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(qtAlign(columns_[section].align));
    return {};
}

void ListModel::addColumn(std::string_view caption, int width, Align align) {
    beginInsertColumns(QModelIndex(), columns(), columns());
    Column c;
    c.caption = std::string(caption);
    c.width = width;
    c.align = align;
    c.cells.resize(data_.size());
    columns_.push_back(std::move(c));
    endInsertColumns();
}

ListModel::CellRef ListModel::store(Column& column, std::string_view text, int pad) {
    CellRef ref;
    ref.pad = static_cast<std::int16_t>(std::clamp(pad, -32768, 32767));
    if (text.empty()) return ref;
    std::size_t len = std::min<std::size_t>(text.size(), 65535);
    if (column.arena.size() + len > 0xFFFFFFFFull) compact(column);
    if (column.arena.size() + len > 0xFFFFFFFFull) return ref;  // 4 GB of one column's text: keep it empty
    ref.offset = static_cast<std::uint32_t>(column.arena.size());
    ref.length = static_cast<std::uint16_t>(len);
    column.arena.insert(column.arena.end(), text.data(), text.data() + len);
    return ref;
}

void ListModel::compact(Column& column) {
    std::vector<char> fresh;
    fresh.reserve(column.arena.size() - column.garbage);
    for (CellRef& ref : column.cells) {
        if (ref.length == 0) continue;
        std::uint32_t offset = static_cast<std::uint32_t>(fresh.size());
        fresh.insert(fresh.end(), column.arena.begin() + ref.offset, column.arena.begin() + ref.offset + ref.length);
        ref.offset = offset;
    }
    column.arena.swap(fresh);
    column.garbage = 0;
}

void ListModel::storeRow(const std::vector<Cell>& cells, long long data) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        Column& col = columns_[c];
        if (c < cells.size())
            col.cells.push_back(store(col, cells[c].text, cells[c].pad));
        else
            col.cells.push_back(CellRef{});
        if (!col.wide.empty()) col.wide.emplace_back();
    }
    data_.push_back(data);
}

// Gives back the memory of every stored cell and row.
void ListModel::dropStoredRows() {
    for (Column& c : columns_) {
        std::vector<char>().swap(c.arena);
        std::vector<CellRef>().swap(c.cells);
        std::vector<QString>().swap(c.wide);
        c.garbage = 0;
    }
    std::vector<long long>().swap(data_);
    std::vector<std::int32_t>().swap(order_);
}

void ListModel::clear() {
    ++changes_;
    beginResetModel();
    leaveOnDemand();
    forgetOrder();
    dropStoredRows();
    paddedCache_.clear();
    endResetModel();
}

void ListModel::insertRow(int row, const std::vector<Cell>& cells, long long data) {
    row = std::clamp(row, 0, rows());
    forgetOrder();
    if (source_) {
        onDemandInsert(row, &cells, data, std::nan(""));
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    int storage = static_cast<int>(data_.size());
    storeRow(cells, data);
    order_.insert(order_.begin() + row, storage);
    ++changes_;
    endInsertRows();
}

void ListModel::deleteRow(int row) {
    if (row < 0 || row >= rows()) return;
    if (source_) {
        onDemandDelete(row);
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    int storage = order_[row];
    for (Column& c : columns_) {
        c.garbage += c.cells[storage].length;
        c.cells[storage] = CellRef{};
        if (!c.wide.empty()) c.wide[storage] = QString();
    }
    order_.erase(order_.begin() + row);
    ++changes_;
    endRemoveRows();
    // Rows deleted one by one leave holes; squeeze them out once they outnumber the rows.
    if (data_.size() > 1024 && data_.size() > 2 * order_.size()) {
        std::vector<std::int32_t> newIndex(data_.size(), -1);
        std::vector<long long> data;
        data.reserve(order_.size());
        for (std::size_t r = 0; r < order_.size(); ++r) {
            newIndex[order_[r]] = static_cast<std::int32_t>(r);
            data.push_back(data_[order_[r]]);
        }
        for (Column& c : columns_) {
            std::vector<CellRef> cells(order_.size());
            for (std::size_t r = 0; r < order_.size(); ++r) cells[r] = c.cells[order_[r]];
            c.cells.swap(cells);
            if (!c.wide.empty()) {
                std::vector<QString> wide(order_.size());
                for (std::size_t r = 0; r < order_.size(); ++r) wide[r] = c.wide[order_[r]];
                c.wide.swap(wide);
            }
            compact(c);
        }
        data_.swap(data);
        for (std::size_t r = 0; r < order_.size(); ++r) order_[r] = static_cast<std::int32_t>(r);
    }
}

void ListModel::setRows(int count, const std::function<void(int, std::vector<Cell>&, long long&)>& fill) {
    ++changes_;
    beginResetModel();
    leaveOnDemand();
    forgetOrder();
    for (Column& c : columns_) {
        std::vector<char>().swap(c.arena);
        std::vector<CellRef>().swap(c.cells);
        c.cells.reserve(static_cast<std::size_t>(std::max(count, 0)));
        std::vector<QString>().swap(c.wide);
        c.garbage = 0;
    }
    std::vector<long long>().swap(data_);
    data_.reserve(static_cast<std::size_t>(std::max(count, 0)));
    paddedCache_.clear();
    std::vector<Cell> cells(columns_.size());
    for (int r = 1; r <= count; ++r) {
        cells.resize(columns_.size());
        for (Cell& c : cells) {
            c.text.clear();
            c.pad = 0;
        }
        long long data = 0;
        fill(r, cells, data);
        storeRow(cells, data);
        if (r == 256 && count > 4096) {
            // Room for all rows at the size of the first ones, so the arenas are not copied as they grow.
            for (Column& c : columns_)
                c.arena.reserve(static_cast<std::size_t>(static_cast<double>(c.arena.size()) / 256.0 * count * 1.1));
        }
    }
    order_.resize(data_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::int32_t>(i);
    endResetModel();
}

void ListModel::setCell(int row, int column, std::string_view text, int pad) {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return;
    if (column == sortedColumn_) forgetOrder();
    if (source_) {
        onDemandSetCell(row, column, text, pad);
        return;
    }
    Column& col = columns_[column];
    CellRef& ref = col.cells[order_[row]];
    if (!col.wide.empty() && !col.wide[order_[row]].isNull()) {
        col.wide[order_[row]] = QString();
        ++changes_;
        scheduleRepaint();
    }
    if (ref.length == text.size() && ref.pad == pad &&
        (text.empty() || std::memcmp(col.arena.data() + ref.offset, text.data(), text.size()) == 0))
        return;
    if (text.size() <= ref.length && ref.length > 0) {
        // Fits where the old text was: overwrite in place.
        std::memcpy(col.arena.data() + ref.offset, text.data(), text.size());
        col.garbage += ref.length - text.size();
        ref.length = static_cast<std::uint16_t>(text.size());
        ref.pad = static_cast<std::int16_t>(std::clamp(pad, -32768, 32767));
    } else {
        col.garbage += ref.length;
        ref = store(col, text, pad);
    }
    if (col.garbage > (1u << 20) && col.garbage > col.arena.size() / 2) compact(col);
    ++changes_;
    scheduleRepaint();
}

void ListModel::scheduleRepaint() {
    if (repaintPending_ || !view_) return;
    repaintPending_ = true;
    // One repaint for any number of changed cells, once the caller is done.
    QTimer::singleShot(0, this, [this] {
        repaintPending_ = false;
        if (view_) view_->viewport()->update();
    });
}

std::string_view ListModel::cellRaw(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return {};
    if (source_) return onDemandCell(row, column, nullptr);
    const Column& col = columns_[column];
    const CellRef& ref = col.cells[order_[row]];
    return std::string_view(col.arena.data() + ref.offset, ref.length);
}

int ListModel::cellPad(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return 0;
    if (source_) {
        int pad = 0;
        onDemandCell(row, column, &pad);
        return pad;
    }
    return columns_[column].cells[order_[row]].pad;
}

std::string ListModel::cellShown(int row, int column) const {
    int pad = cellPad(row, column);
    std::string_view raw = cellRaw(row, column);
    if (pad == 0) return std::string(raw);
    return padWithFont(pad > 0 ? view_->font() : negativePadFont(), raw, pad);
}

const QString& ListModel::padded(std::string_view text, int pad) const {
    keyBuffer_.assign(text);
    keyBuffer_.push_back('\0');
    keyBuffer_.append(std::to_string(pad));
    auto it = paddedCache_.find(keyBuffer_);
    if (it != paddedCache_.end()) return it->second;
    if (paddedCache_.size() > 200'000) paddedCache_.clear();
    QString shown = toQt(padWithFont(pad > 0 ? view_->font() : negativePadFont(), text, pad));
    return paddedCache_.emplace(keyBuffer_, std::move(shown)).first->second;
}

void ListModel::fontChanged() {
    paddedCache_.clear();
    if (view_) view_->viewport()->update();
}

void ListModel::setRowData(int row, long long data) {
    if (!source_) {
        data_[order_[row]] = data;
        return;
    }
    if (onDemandData_.empty()) {
        if (data == 0) return;
        onDemandData_.assign(static_cast<std::size_t>(onDemandRows_), 0);
    }
    onDemandData_[static_cast<std::size_t>(row)] = data;
}

long long ListModel::rowData(int row) const {
    if (!source_) return data_[order_[row]];
    return onDemandData_.empty() ? 0 : onDemandData_[static_cast<std::size_t>(row)];
}

int ListModel::viewRowOf(int storage) const {
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (order_[i] == storage) return static_cast<int>(i);
    return -1;
}

// Puts the storage itself into the new view order, so that the passes that follow a sort (the balance
// column, reading row data) walk memory in order instead of jumping through an index.
int ListModel::applyOrder(const std::vector<std::int32_t>& sorted, int track) {
    int trackedStorage = track >= 0 && track < rows() ? order_[track] : -1;
    int trackedNow = -1;
    emit layoutAboutToBeChanged();
    std::size_t n = sorted.size();
    for (Column& c : columns_) {
        // Cells and their bytes both in view order, which also drops the garbage.
        std::vector<CellRef> cells(n);
        std::vector<char> arena;
        arena.reserve(c.arena.size() - c.garbage);
        for (std::size_t i = 0; i < n; ++i) {
            // The reads jump through memory: ask for them well ahead so they overlap.
            if (i + 32 < n) __builtin_prefetch(&c.cells[sorted[i + 32]]);
            if (i + 16 < n) __builtin_prefetch(c.arena.data() + c.cells[sorted[i + 16]].offset);
            CellRef ref = c.cells[sorted[i]];
            if (ref.length) {
                std::uint32_t offset = static_cast<std::uint32_t>(arena.size());
                arena.insert(arena.end(), c.arena.data() + ref.offset, c.arena.data() + ref.offset + ref.length);
                ref.offset = offset;
            }
            cells[i] = ref;
        }
        c.cells.swap(cells);
        c.arena.swap(arena);
        c.garbage = 0;
        if (!c.wide.empty()) {
            std::vector<QString> wide(n);
            for (std::size_t i = 0; i < n; ++i) wide[i] = c.wide[sorted[i]];
            c.wide.swap(wide);
        }
    }
    std::vector<long long> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 32 < n) __builtin_prefetch(&data_[sorted[i + 32]]);
        data[i] = data_[sorted[i]];
        if (sorted[i] == trackedStorage) trackedNow = static_cast<int>(i);
    }
    data_.swap(data);
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::int32_t>(i);
    ++changes_;
    emit layoutChanged();
    return trackedNow;
}

int ListModel::sortByText(int column, bool descending, int track) {
    if (column < 0 || column >= columns()) return -1;
    const Column& col = columns_[column];
    auto lower = [](unsigned char c) { return static_cast<unsigned char>(lowerAnsi(static_cast<char>(c))); };
    auto less = [&](std::int32_t a, std::int32_t b) {
        const CellRef& ra = col.cells[a];
        const CellRef& rb = col.cells[b];
        const unsigned char* pa = reinterpret_cast<const unsigned char*>(col.arena.data() + ra.offset);
        const unsigned char* pb = reinterpret_cast<const unsigned char*>(col.arena.data() + rb.offset);
        std::size_t n = std::min(ra.length, rb.length);
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char ca = lower(pa[i]), cb = lower(pb[i]);
            if (ca != cb) return ca < cb;
        }
        return ra.length < rb.length;
    };
    forgetOrder();
    if (source_) {
        // The texts of the column once, then the same comparison over them.
        std::vector<std::string> texts(static_cast<std::size_t>(rows()));
        for (int r = 0; r < rows(); ++r) texts[static_cast<std::size_t>(r)] = std::string(cellRaw(r, column));
        auto textLess = [&](std::int32_t a, std::int32_t b) {
            const std::string& ta = texts[static_cast<std::size_t>(a)];
            const std::string& tb = texts[static_cast<std::size_t>(b)];
            std::size_t n = std::min(ta.size(), tb.size());
            for (std::size_t i = 0; i < n; ++i) {
                unsigned char ca = lower(static_cast<unsigned char>(ta[i])),
                              cb = lower(static_cast<unsigned char>(tb[i]));
                if (ca != cb) return ca < cb;
            }
            return ta.size() < tb.size();
        };
        std::vector<std::int32_t> sorted(static_cast<std::size_t>(rows()));
        for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<std::int32_t>(i);
        if (descending)
            std::stable_sort(sorted.begin(), sorted.end(), [&](auto a, auto b) { return textLess(b, a); });
        else
            std::stable_sort(sorted.begin(), sorted.end(), textLess);
        return onDemandApplyOrder(sorted, track);
    }
    std::vector<std::int32_t> sorted = order_;
    if (descending)
        std::stable_sort(sorted.begin(), sorted.end(), [&](auto a, auto b) { return less(b, a); });
    else
        std::stable_sort(sorted.begin(), sorted.end(), less);
    return applyOrder(sorted, track);
}

}  // namespace tk::detail
