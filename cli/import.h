// pursely-cli import: bank statements into a budget file.
#pragma once

// argv[0] is "import"; returns the exit code (0 all taken, 1 lines refused, 2 nothing read).
int runImport(int argc, char** argv);
