/*
 * Supplies the current time and local date, either of which can be fixed; zero means not fixed.
 */
#include <ctime>

#include "ledger/ledger.h"

namespace {
std::int32_t g_fixedToday = 0;
std::time_t g_fixedNow = 0;
}  // namespace

std::time_t nowTime() {
    return g_fixedNow != 0 ? g_fixedNow : std::time(nullptr);
}

void setNowForTesting(std::time_t when) {
    g_fixedNow = when;
}

std::int32_t todayDate() {
    if (g_fixedToday != 0) return g_fixedToday;
    const std::time_t now = nowTime();
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0, so March 15, 2024 gives 20240315.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void setTodayForTesting(std::int32_t yyyymmdd) {
    g_fixedToday = yyyymmdd;
}
