#include "views/filters.h"

#include <algorithm>
#include <array>
#include <memory>

#include "base/pieces.h"
#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"
#include "ledger/conversions.h"

// ---- Dates and flags -----------------------------------------------------------------------------------

std::int32_t filterStartDate(int option, std::int32_t today) {
    const int month = today / 100 % 100, year = today / 10000;
    int m = month, y = year;
    switch (option) {
    case kLastMonthOption:
        m = month == 1 ? 12 : month - 1;
        y = month == 1 ? year - 1 : year;
        break;
    case kThreeMonthsOption:
    case kSixMonthsOption:
        m = month - (option == kThreeMonthsOption ? 3 : 6);
        if (m <= 0) {
            m += 12;
            y = year - 1;
        }
        break;
    case kOneYearOption:  // the month before this one, a year earlier: thirteen months back
        m = month == 1 ? 12 : month - 1;
        y = month == 1 ? year - 2 : year - 1;
        break;
    case kAllTimeOption: m = y = 0; break;
    default: break;  // this month
    }
    return y * 10000 + m * 100 + 1;
}

namespace {

// What split category id gives: Essential, Fixed and Automatic bits, and the category's own bit (-1: none).
struct CategoryBits {
    std::uint64_t low = 0;
    int bit = -1;
};

// By id (0..255), through the same lookup every other view uses. Box k stands for the category with id
// boxIds[k], wherever the catalog holds it now.
std::array<CategoryBits, 256> categoryBits(const LedgerState& state, bool income, const std::vector<int>& boxIds,
                                           int firstBit) {
    std::array<int, 256> boxOfId;
    boxOfId.fill(-1);
    for (std::size_t k = 0; k < boxIds.size(); ++k)
        if (const int id = boxIds[k]; id > 0 && id < 256 && boxOfId[static_cast<std::size_t>(id)] < 0)
            boxOfId[static_cast<std::size_t>(id)] = static_cast<int>(k);
    std::array<CategoryBits, 256> table{};
    for (int id = 1; id < 256; ++id) {
        const CategoryRecord* c = categoryById(state, income, id);
        if (!c) continue;
        CategoryBits& bits = table[static_cast<std::size_t>(id)];
        bits.low = (c->essential ? 1u : 0u) | (c->fixed ? 2u : 0u) | (c->automatic ? 4u : 0u);
        if (const int box = boxOfId[static_cast<std::size_t>(id)]; box >= 0) bits.bit = firstBit + box;
    }
    return table;
}

std::vector<int> idsOfFirst(const Array1<CategoryRecord>& catalog, int count) {
    std::vector<int> ids;
    for (int k = 1; k <= count && k <= catalog.size(); ++k) ids.push_back(catalog(k).id);
    return ids;
}

}  // namespace

// Transactions a thread takes at the least: below that a thread costs more than it saves.
constexpr std::size_t kFlagsPiece = 32768;

void TransactionFlags::build(const LedgerState& state, int expenseBoxes, int incomeBoxes) {
    build(state, idsOfFirst(state.expenseCategories, expenseBoxes), idsOfFirst(state.incomeCategories, incomeBoxes));
}

void TransactionFlags::build(const LedgerState& state, const std::vector<int>& expenseIds,
                             const std::vector<int>& incomeIds) {
    const int expenseBoxes = static_cast<int>(expenseIds.size());
    const int incomeBoxes = static_cast<int>(incomeIds.size());
    bits_ = kFirstCategoryBit + expenseBoxes + incomeBoxes;
    words_ = (bits_ + 63) / 64;
    count_ = std::max(std::min(state.transactionCount, state.transactions.size()), 0);
    // Every word is written below, so the room is only made, not cleared first.
    sets_.resize(static_cast<std::size_t>(count_) * static_cast<std::size_t>(words_));
    const auto expense = categoryBits(state, false, expenseIds, kFirstCategoryBit);
    const auto income = categoryBits(state, true, incomeIds, kFirstCategoryBit + expenseBoxes);
    const std::size_t words = static_cast<std::size_t>(words_);
    // In pieces on the cores: Show reads every transaction, on a million the larger part of its time.
    forEachPiece(static_cast<std::size_t>(count_), kFlagsPiece, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const TransactionRecord& t = state.transactions(static_cast<int>(i) + 1);
            std::uint64_t* set = &sets_[i * words];
            std::fill(set, set + words, std::uint64_t{0});
            const auto& table = t.kind == Income ? income : expense;
            const int splits = std::min<int>(t.splitCount, 4);
            for (int j = 1; j <= splits; ++j) {
                const CategoryBits& c = table[t.splitCat(j)];
                set[0] |= c.low;
                if (c.bit >= 0) set[c.bit >> 6] |= std::uint64_t{1} << (c.bit & 63);
            }
            // Only the four kinds have a box; another value must not pass for a flag.
            if (t.kind >= Expense && t.kind <= FromFund) set[0] |= std::uint64_t{1} << (t.kind + 2);
        }
    });
}

bool TransactionFlags::has(int record, int bit) const {
    if (record < 1 || record > count_ || bit < 0 || bit >= bits_) return false;
    const std::uint64_t word =
        sets_[static_cast<std::size_t>(record - 1) * words_ + static_cast<std::size_t>(bit >> 6)];
    return (word >> (bit & 63)) & 1u;
}

std::vector<std::int32_t> TransactionFlags::select(const LedgerState& state, std::int32_t startDate,
                                                   const std::vector<std::uint64_t>& mask) const {
    const int count = std::max(std::min({count_, state.transactionCount, state.transactions.size()}), 0);
    const int words = std::min(words_, static_cast<int>(mask.size()));
    // Each piece finds its own, in array order; the pieces are then joined in order.
    std::vector<std::vector<std::int32_t>> parts(static_cast<std::size_t>(usableCores()));
    const int used =
        forEachPiece(static_cast<std::size_t>(count), kFlagsPiece, [&](int piece, std::size_t begin, std::size_t end) {
            std::vector<std::int32_t>& found = parts[static_cast<std::size_t>(piece)];
            const std::uint64_t* set = sets_.data() + begin * static_cast<std::size_t>(words_);
            for (std::size_t i = begin; i < end; ++i, set += words_) {
                if (state.transactions(static_cast<int>(i) + 1).date < startDate) continue;
                for (int w = 0; w < words; ++w) {
                    if (set[w] & mask[static_cast<std::size_t>(w)]) {
                        found.push_back(static_cast<std::int32_t>(i) + 1);
                        break;
                    }
                }
            }
        });
    if (used == 1) return std::move(parts[0]);
    std::size_t total = 0;
    for (int p = 0; p < used; ++p) total += parts[static_cast<std::size_t>(p)].size();
    std::vector<std::int32_t> found;
    found.reserve(total);
    for (int p = 0; p < used; ++p)
        found.insert(found.end(), parts[static_cast<std::size_t>(p)].begin(), parts[static_cast<std::size_t>(p)].end());
    return found;
}

// ---- The window ----------------------------------------------------------------------------------------

namespace {

constexpr int kWidth = 620;
constexpr int kCreatedHeight = 550;
// Left of the "Expenses/Incomes" frame, which scrolls when the screen is too short for it.
constexpr int kCategoryPaneX = 225;
// The frames have no id of their own; these keep them apart in the window.
constexpr int kDatesFrame = -1, kFlagsFrame = -2, kCategoryFrame = -3;

struct FiltersState {
    int expenseBoxes = 0;
    int incomeBoxes = 0;
    // The category each box names, by id: the catalogs may change while the window is open.
    std::vector<int> expenseIds, incomeIds;
    TransactionFlags flags;
    int bits() const { return kFirstCategoryBit + expenseBoxes + incomeBoxes; }
};

int chosenOption(tk::Window w) {
    for (int id = kThisMonthOption; id <= kAllTimeOption; ++id)
        if (tk::isChecked(w, id)) return id;
    return kThisMonthOption;
}

void runShow(tk::Window w, FiltersState& state) {
    const std::int32_t start = filterStartDate(chosenOption(w), todayDate());
    // The ledger as it is now: the window may have stayed open across adds, edits, deletes and catalog edits.
    state.flags.build(ledger, state.expenseIds, state.incomeIds);
    std::vector<std::uint64_t> mask(static_cast<std::size_t>(state.flags.words()), 0);
    for (int bit = 0; bit < state.bits(); ++bit)
        if (tk::isChecked(w, filterBoxId(bit)))
            mask[static_cast<std::size_t>(bit >> 6)] |= std::uint64_t{1} << (bit & 63);
    mainList.showResults(kFilteredTitle, state.flags.select(ledger, start, mask), true);
    // A fresh button: Back shows the window with the keyboard on the first date option, as it opened.
    tk::destroyControl(w, kShowButton);
    tk::addControl(w, tk::Control::PushButton, kShowButton, "Show", 20, 370, 90, 30);
    tk::showWindow(w, false);
}

void clearBoxes(tk::Window w, const FiltersState& state) {
    for (int bit = 0; bit < state.bits(); ++bit) tk::setChecked(w, filterBoxId(bit), false);
}

void closeFilters(tk::Window w) {
    tk::endDialog(w);
    if (!tk::isWindow(mainWindow)) return;
    // A result still on screen (a search made while the window was open) keeps its way back.
    if (mainList.showingResultTitle()) return;
    mainList.setExitCaption(kFiltersClosedCaption);
}

int filtersCallback(tk::Window w, const tk::Message& m, FiltersState& state) {
    switch (m.message) {
    case tk::WM_INITDIALOG: mainList.setExitCaption(kBackCaption); return 0;
    case tk::WM_COMMAND:
        switch (m.id) {
        case kShowButton: runShow(w, state); break;
        case kClearButton: clearBoxes(w, state); break;
        case tk::IDCANCEL: tk::requestClose(w); break;
        default: break;
        }
        return 0;
    case tk::WM_SYSCOMMAND:
        if (m.code != tk::SC_CLOSE) return 0;
        closeFilters(w);
        return 1;  // closed here already
    default: return 0;
    }
}

// Tall enough for every category box and the buttons, never past the work area: the category boxes scroll
// when the screen is too short for them.
void fitToScreen(tk::Window w, const FiltersState& state, int categoryRows) {
    int sx, sy, sw, sh, bx, by, bw, statusH, fw, fh;
    tk::workArea(sx, sy, sw, sh);
    tk::frameExtents(w, fw, fh);
    tk::controlRect(w, kFiltersStatusBar, bx, by, bw, statusH);
    const int frameBottom = 5 + 20 * (1 + categoryRows) + 10;
    const int needed = std::max(370 + 30 + 10, frameBottom + 5) + statusH;
    const int room = sh - fh;
    int width = kWidth, height = needed;
    if (needed > room) {
        height = std::max(room, 370 + 30 + 10 + statusH);
        width = kWidth + tk::scrollBarWidth();
        std::vector<int> scrolled;
        for (int bit = kFirstCategoryBit; bit < state.bits(); ++bit) scrolled.push_back(filterBoxId(bit));
        scrolled.push_back(kCategoryFrame);
        tk::addScrollPane(w, kCategoryPaneX, 0, width - kCategoryPaneX, height - statusH, scrolled);
    }
    tk::setClientSize(w, width, height);
    // Where centring put the created window; moved up only as far as the bottom edge needs.
    const int left = std::max(sx, sx + (sw - kWidth) / 2);
    const int top = std::max(sy, sy + (sh - kCreatedHeight) / 2);
    const int x = std::max(sx, std::min(left, sx + sw - (width + fw)));
    const int y = std::max(sy, std::min(top, sy + sh - (height + fh)));
    if (x != left || y != top) tk::moveWindow(w, x, y);
}

tk::Window buildFiltersWindow(const FiltersState& state) {
    using namespace tk;
    const Window w = createDialog(mainWindow, kFiltersTitle, kDefaultPosition, kDefaultPosition, kWidth, kCreatedHeight,
                                  WS_SYSMENU | DS_MODALFRAME);
    addControl(w, Control::GroupFrame, kDatesFrame, "Dates", 10, 5, 120, 150);
    static const char* const options[] = {"This month", "Last month", "Three months",
                                          "Six months", "One year",   "All time"};
    for (int k = 0; k < 6; ++k)
        addControl(w, Control::OptionButton, kThisMonthOption + k, options[k], 20, 30 + 20 * k, 100, 16);
    addControl(w, Control::GroupFrame, kFlagsFrame, "Flags/Types", 10, 165, 200, 110);
    static const char* const flags[] = {"Essential", "Fixed",   "Automatic", "Expenses",
                                        "Incomes",   "To fund", "From fund"};
    for (int b = 0; b < 7; ++b)
        addControl(w, Control::CheckBox, kFirstFlagBox + b, flags[b], b < 3 ? 20 : 120, 190 + 20 * (b < 3 ? b : b - 3),
                   80, 15);
    for (int k = 1; k <= state.expenseBoxes; ++k)
        addControl(w, Control::CheckBox, filterBoxId(6 + k), ledger.expenseCategories(k).name.raw(), 240, 10 + 20 * k,
                   180, 15);
    for (int k = 1; k <= state.incomeBoxes; ++k)
        addControl(w, Control::CheckBox, filterBoxId(6 + state.expenseBoxes + k), ledger.incomeCategories(k).name.raw(),
                   430, 10 + 20 * k, 180, 15);
    const int rows = std::max(state.expenseBoxes, state.incomeBoxes);
    addControl(w, Control::GroupFrame, kCategoryFrame, "Expenses/Incomes", 230, 5, 380, 20 * (1 + rows) + 10);
    addControl(w, Control::PushButton, kClearButton, "Clear", 20, 300, 90, 30);
    addControl(w, Control::PushButton, IDCANCEL, "Cancel", 20, 335, 90, 30);
    addControl(w, Control::PushButton, kShowButton, "Show", 20, 370, 90, 30);
    addControl(w, Control::StatusBar, kFiltersStatusBar, "", 0, 0, 0, 0);
    statusSetParts(w, kFiltersStatusBar, {-1});
    statusSetText(w, kFiltersStatusBar, 1, kFiltersHint);
    setChecked(w, kAllTimeOption, true);
    fitToScreen(w, state, rows);
    return w;
}

}  // namespace

void openFiltersWindow() {
    auto state = std::make_shared<FiltersState>();
    state->expenseBoxes = std::clamp(ledger.expenseCount, 0, ledger.expenseCategories.size());
    state->incomeBoxes = std::clamp(ledger.incomeCount, 0, ledger.incomeCategories.size());
    state->expenseIds = idsOfFirst(ledger.expenseCategories, state->expenseBoxes);
    state->incomeIds = idsOfFirst(ledger.incomeCategories, state->incomeBoxes);
    const tk::Window w = buildFiltersWindow(*state);
    filtersWindow = w;
    tk::showModeless(w,
                     [state](tk::Window window, const tk::Message& m) { return filtersCallback(window, m, *state); });
    tk::waitUntilDestroyed(w);
}
