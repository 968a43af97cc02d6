#pragma once

// pursely-cli check --strict FILE: the repairs, then what reads as it stands but looks wrong, each with
// its line. Returns the exit status.
int checkStrictCommand(const char* file);
