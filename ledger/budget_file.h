// The budget file: read, formatted and saved safely.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ledger/read_report.h"
#include "ledger/state.h"

// The reader never stops on bad input: it repairs and says so. A count above what the rest of the file
// could hold reads only the records present; a negative count reads as 0; more than 4 splits are read and
// the extra ones dropped; a lone LF ends a field as CR LF does.
// Readers take regular files only, never more than this (a million transactions are about 50 MB).
inline constexpr long long kMaxBudgetFileBytes = 128ll << 20;
ReadReport readBudgetFile(LedgerState& state, const std::string& path);
// The same from bytes already in memory (tests, fuzzing).
ReadReport readBudgetBuffer(LedgerState& state, std::string_view bytes);
// Exactly the bytes writeBudgetFile writes. A double quote in a name is written as ' (it would end the
// quoted field) and a Ctrl-Z byte as a blank (it would end the file).
std::string budgetFileBytes(const LedgerState& state);

struct WriteResult {
    bool ok = false;
    std::string reason;                // why it failed, for a message box; empty on success
    bool changedOnDisk = false;        // not saved: someone else changed the file since the stamp
    std::vector<std::string> notices;  // saved, but worth a line in the window: no backup made, another's file
    std::string backup;                // the backup of the replaced file, when one was made
};
// The stamp of the file at path now (known false when there is none).
FileStamp fileStampOf(const std::string& path);
// Whether the file at path is there and no longer the one the stamp describes.
bool changedOnDisk(const std::string& path, const FileStamp& stamp);
// Safe save: an unnamed temporary file in the target's folder (a random-named one where the file system
// or a missing /proc cannot do that), private from its first byte, flushed, fsynced, then under an
// advisory lock on the file it replaces the old file kept as a backup (a hard link
// ".NAME.YYYYMMDD-HHMMSS.bak" beside it) and the new one renamed over it, the folder fsynced. The user's
// own file keeps its mode, group, access list and extended attributes; another user's gives no more than
// it gave; a new file is its owner's alone (0600). A symbolic link is saved through to the file it names,
// but in a folder that is sticky and writable by others only a link of the saver or of the folder's owner
// is followed. A file with other hard links, a read-only file, another user's file in a sticky folder and
// a ledger whose file would pass kMaxBudgetFileBytes are refused, as is an empty or relative path. On
// success dirty becomes 0 and budgetStamp describes the new file; on failure the old file is untouched,
// dirty is left as it was and reason says why in a user's words.
WriteResult writeBudgetFile(LedgerState& state, const std::string& path);
// The same, but only while the file is the one `expected` describes (a stamp that is not known: while
// there is no file); otherwise nothing is written and changedOnDisk is set. The check and the rename
// happen under the lock, so of two programs saving the same file the second is always told.
WriteResult writeBudgetFileIfUnchanged(LedgerState& state, const std::string& path, const FileStamp& expected);
