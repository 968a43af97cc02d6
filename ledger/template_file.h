// The category template: both catalogs from a small text file.
#pragma once

#include <string_view>

#include "ledger/read_report.h"
#include "ledger/state.h"

inline constexpr long long kMaxTemplateFileBytes = 1ll << 20;
// Replaces both catalogs from state.templatePath; ids are positions, other fields 0; dirty becomes 0.
ReadReport readCategoryTemplate(LedgerState& state);
ReadReport readCategoryTemplateBuffer(LedgerState& state, std::string_view bytes);
