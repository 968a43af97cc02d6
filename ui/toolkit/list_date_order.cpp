// Lists in date order: the date key, the stable linear sort, and inserting one row where the sort
// would put it, so that keeping a long list in order costs a search instead of a sort.
#include <QTableView>

#include <algorithm>
#include <cstring>

#include "base/stable_order.h"
#include "ui/toolkit/list_model.h"
#include "ui/toolkit/registry.h"

namespace tk {

namespace detail {

int ListModel::dateKey(std::string_view t) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
    // MM-DD-YYYY compared as YYYYMMDD; a short text counts as if padded with zeros.
    char b[10] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
    std::memcpy(b, t.data(), std::min<std::size_t>(t.size(), 10));
    return ((((((digit(b[6]) * 10 + digit(b[7])) * 10 + digit(b[8])) * 10 + digit(b[9])) * 10 + digit(b[0])) * 10 +
             digit(b[1])) *
                10 +
            digit(b[3])) *
               10 +
           digit(b[4]);
}

std::vector<std::int32_t> ListModel::stableOrder(std::vector<std::uint32_t> keys) {
    return stableOrderByKey(std::move(keys));
}

int ListModel::sortByDate(int column, bool descending, int track) {
    if (column < 0 || column >= columns()) return -1;
    // Descending sorts the complement, which keeps equal dates in their order too.
    const std::uint32_t maxKey = 99'999'999;
    const std::size_t n = static_cast<std::size_t>(rows());
    std::vector<std::uint32_t> keys(n);
    if (source_) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto k = static_cast<std::uint32_t>(dateKey(onDemandCell(static_cast<int>(i), column, nullptr)));
            keys[i] = descending ? maxKey - k : k;
        }
    } else {
        const Column& col = columns_[column];
        for (std::size_t i = 0; i < n; ++i) {
            const CellRef& ref = col.cells[order_[i]];
            const auto k =
                static_cast<std::uint32_t>(dateKey(std::string_view(col.arena.data() + ref.offset, ref.length)));
            keys[i] = descending ? maxKey - k : k;
        }
    }
    std::vector<std::int32_t> order = stableOrder(std::move(keys));
    int now;
    if (source_) {
        now = onDemandApplyOrder(order, track);
    } else {
        for (std::int32_t& r : order) r = order_[static_cast<std::size_t>(r)];
        now = applyOrder(order, track);
    }
    sortedColumn_ = column;
    sortedDescending_ = descending;
    return now;
}

int ListModel::insertRowByDate(int column, bool descending, const std::vector<Cell>& cells, long long data) {
    if (column < 0 || column >= columns()) return -1;
    const int key = dateKey(column < static_cast<int>(cells.size()) ? std::string_view(cells[column].text) : "");
    // The first row the new one goes before: the first older (descending) or newer (ascending) one.
    int lo = 0, hi = rows();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int k = dateKey(cellRaw(mid, column));
        if (descending ? k >= key : k <= key)
            lo = mid + 1;
        else
            hi = mid;
    }
    insertRow(lo, cells, data);
    sortedColumn_ = column;
    sortedDescending_ = descending;
    return lo;
}

}  // namespace detail

using namespace detail;

int listDateKey(std::string_view text) {
    return ListModel::dateKey(text);
}

bool listIsSortedByDate(Window window, int id, int column, bool descending) {
    ControlData* c = findControl(window, id);
    return c && c->model && c->model->isSortedByDate(column - 1, descending);
}

int listInsertRowByDate(Window window, int id, int column, bool descending, const std::vector<Cell>& cells,
                        long long data) {
    ControlData* c = findControl(window, id);
    if (!c || !c->model || !c->table || column < 1 || column > c->model->columns()) return 0;
    if (!c->model->isSortedByDate(column - 1, descending)) listSortByDate(window, id, column, descending);
    QuietChange quiet(c);
    return c->model->insertRowByDate(column - 1, descending, cells, data) + 1;
}

}  // namespace tk
