// 1-based arrays: positions that cross an interface are 1-based, and this is the one place that maps
// them.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

// 1-based array with an explicit physical size. The ledger keeps its own counts beside each array
// (an array may be physically larger than its count).
template <class T>
class Array1 {
  public:
    T& operator()(int i) {
        assert(i >= 1 && i <= size());
        return items_[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i) const {
        assert(i >= 1 && i <= size());
        return items_[static_cast<std::size_t>(i - 1)];
    }
    int size() const { return static_cast<int>(items_.size()); }
    // Drops everything and makes exactly n default elements.
    void recreate(int n) {
        items_.clear();
        items_.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
    }
    // Grows or shrinks to n elements, keeping the first ones.
    void resize(int n) { items_.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    void reserve(int n) { items_.reserve(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    // Inserts at position pos (1..size()+1); later elements move up by one.
    void insertAt(int pos, T value) {
        assert(pos >= 1 && pos <= size() + 1);
        items_.insert(items_.begin() + (pos - 1), std::move(value));
    }
    // Removes position pos; later elements move down by one.
    void removeAt(int pos) {
        assert(pos >= 1 && pos <= size());
        items_.erase(items_.begin() + (pos - 1));
    }
    void pushBack(T value) { items_.push_back(std::move(value)); }
    std::vector<T>& raw() { return items_; }
    const std::vector<T>& raw() const { return items_; }

  private:
    std::vector<T> items_;
};
