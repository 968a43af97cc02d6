// pursely-cli backups FILE and restore FILE BACKUP.
#pragma once

// argv[1] is the command; the exit code.
int runBackupsCommand(int argc, char** argv);
int runRestoreCommand(int argc, char** argv);
