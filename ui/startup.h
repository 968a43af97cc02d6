// Start-up of the program: the command line, the data folder, the paths, the first load of a budget
// file and the start-up message of the main window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/command_line.h"

inline constexpr int CSIDL_COMMON_APPDATA = 35;
inline constexpr int CSIDL_PROGRAM_FILES = 38;
inline constexpr const char* kDataSuffix = "/Tamsoria/Pursely/";

// The path of a system folder (program files, common application data), no trailing "/";
// the empty text for any other folder id.
std::string specialFolderPath(int folderId);
// Puts both system folders below root, for a program staged into a folder instead of installed ("" is
// the system itself). The install-folder rule stays the same.
void setSystemFolderRoot(std::string root);

// The environment variable that stages the program: the system folders are looked up below it.
inline constexpr const char* kSystemRootVariable = "PURSELY_SYSTEM_ROOT";

// The command line and program path start-up works on. runProgram sets them from the toolkit;
// tests and benchmarks set their own.
void setStartupInputs(std::string commandLineTail, std::string programPath);
const std::string& startupProgramPath();

// The n-th argument (1-based) of the program's command line (see command_line.h); "" when missing.
std::string commandLineArgument(int n);

// Whatever stat finds at path other than a folder (a path with a wildcard or ending in ':' never is).
bool isExistingFile(std::string_view path);
bool isExistingFolder(std::string_view path);

// The folder of a file path, with a trailing "/" ("" when the path has no "/").
std::string folderOf(std::string_view path);
// The data folder for a program in exeFolder: beside the program, unless it runs from the standard
// install folder (compared without regard to case); then the common application data folder.
std::string chooseDataFolder(std::string_view exeFolder, std::string_view programFilesFolder,
                             std::string_view commonAppDataFolder);
// The data folder of the program file at programPath, by that rule over the system folders.
std::string dataFolderOfProgram(std::string_view programPath);

// The text told once after a file that needed repairs was read (empty when there were none).
std::string repairMessageText(const std::string& path, const std::vector<std::string>& repairs);
inline constexpr const char* kRepairCaption = "File Repaired";
// The text told when an existing file cannot be read, with its path and the reason.
std::string openErrorText(const std::string& path, const std::string& reason);
inline constexpr const char* kOpenCaption = "Open File";
void tellOpenError(const std::string& path, const std::string& reason);
// Tells the user about repairs made while reading path (nothing when there were none).
void tellRepairs(const std::string& path, const std::vector<std::string>& repairs);

// The main window's WM_INITDIALOG steps: data folder, paths, the file named on the command line,
// the status bar, the payment names, and the posted start-up message.
void initializeMainWindow();
// The start-up message: names and fund, the list, and the repairs of the first read if any.
void handleStartupMessage();
