#include "ui/toolkit/row_numbers.h"

#include <cmath>

namespace tk {

RowNumbers::RowNumbers(std::initializer_list<double> numbers) : RowNumbers(std::vector<double>(numbers)) {}

RowNumbers::RowNumbers(const std::vector<double>& numbers) {
    hundredths_.reserve(numbers.size());
    for (double v : numbers) {
        std::int32_t h = 0;
        if (!hundredthsOf(v, h)) {
            hundredths_.clear();
            doubles_ = numbers;
            wide_ = true;
            return;
        }
        hundredths_.push_back(h);
    }
}

RowNumbers RowNumbers::ofHundredths(std::vector<std::int32_t> hundredths) {
    RowNumbers out;
    out.hundredths_ = std::move(hundredths);
    return out;
}

std::vector<std::int32_t> RowNumbers::takeHundredths() {
    std::vector<std::int32_t> out;
    out.swap(hundredths_);
    std::vector<double>().swap(doubles_);
    wide_ = false;
    return out;
}

bool RowNumbers::hundredthsOf(double v, std::int32_t& out) {
    if (std::isnan(v)) {
        out = kNone;
        return true;
    }
    const double r = v * 100.0;
    if (!(std::fabs(r) < 2147483000.0)) return false;
    const auto k = static_cast<std::int32_t>(r < 0 ? r - 0.5 : r + 0.5);
    // Only what reads back bit for bit (a negative zero does not).
    if (fromHundredths(k) != v || (v == 0 && std::signbit(v))) return false;
    out = k;
    return true;
}

void RowNumbers::reserve(std::size_t n) {
    if (wide_)
        doubles_.reserve(n);
    else
        hundredths_.reserve(n);
}

void RowNumbers::assignNone(std::size_t n) {
    if (wide_)
        doubles_.assign(n, std::numeric_limits<double>::quiet_NaN());
    else
        hundredths_.assign(n, kNone);
}

void RowNumbers::widen() {
    if (wide_) return;
    doubles_.reserve(hundredths_.capacity());
    for (std::int32_t h : hundredths_) doubles_.push_back(fromHundredths(h));
    std::vector<std::int32_t>().swap(hundredths_);
    wide_ = true;
}

void RowNumbers::set(std::size_t i, double v) {
    std::int32_t h = 0;
    if (!wide_ && hundredthsOf(v, h)) {
        hundredths_[i] = h;
        return;
    }
    widen();
    doubles_[i] = v;
}

void RowNumbers::setHundredths(std::size_t i, std::int32_t h) {
    if (wide_)
        doubles_[i] = fromHundredths(h);
    else
        hundredths_[i] = h;
}

void RowNumbers::insert(std::size_t i, double v) {
    std::int32_t h = 0;
    if (!wide_ && hundredthsOf(v, h)) {
        hundredths_.insert(hundredths_.begin() + static_cast<std::ptrdiff_t>(i), h);
        return;
    }
    widen();
    doubles_.insert(doubles_.begin() + static_cast<std::ptrdiff_t>(i), v);
}

void RowNumbers::erase(std::size_t i) {
    if (wide_)
        doubles_.erase(doubles_.begin() + static_cast<std::ptrdiff_t>(i));
    else
        hundredths_.erase(hundredths_.begin() + static_cast<std::ptrdiff_t>(i));
}

void RowNumbers::copyFrom(std::size_t first, const RowNumbers& from, std::size_t n) {
    if (from.wide_) widen();
    if (!wide_) {
        for (std::size_t i = 0; i < n; ++i) hundredths_[first + i] = from.hundredths_[i];
        return;
    }
    for (std::size_t i = 0; i < n; ++i) doubles_[first + i] = from[i];
}

void RowNumbers::permute(const std::vector<std::int32_t>& order) {
    const std::size_t n = order.size();
    if (wide_) {
        std::vector<double> out(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = doubles_[static_cast<std::size_t>(order[i])];
        doubles_.swap(out);
    } else {
        std::vector<std::int32_t> out(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = hundredths_[static_cast<std::size_t>(order[i])];
        hundredths_.swap(out);
    }
}

}  // namespace tk
