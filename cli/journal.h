#pragma once

// pursely-cli export --format journal FILE: the ledger as a plain-text accounting journal on standard
// output. Returns the exit status.
int exportJournalCommand(const char* file);
