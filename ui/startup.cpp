#include "ui/startup.h"

#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <future>
#include <system_error>

#include "base/paths.h"
#include "base/ansi.h"
#include "ledger/budget_file.h"
#include "ledger/names.h"
#include "ui/main_window.h"
#include "ui/toolkit/toolkit.h"

namespace {

std::string g_commandLineTail;
std::string g_programPath;
std::string g_systemFolderRoot;
// Repairs of the file read during initialisation, told once the window shows.
std::vector<std::string> g_pendingRepairs;
std::string g_pendingRepairPath;
std::future<DerivedNames> g_names;  // the names and the fund of the file read at start, being derived
// Why the file named on the command line could not be read, told once the window shows.
std::string g_pendingOpenError;

constexpr std::size_t kMaxRepairLines = 12;

}  // namespace

std::string specialFolderPath(int folderId) {
    switch (folderId) {
    case CSIDL_PROGRAM_FILES: return g_systemFolderRoot + "/opt";
    case CSIDL_COMMON_APPDATA: return g_systemFolderRoot + "/var/opt";
    default: return std::string();
    }
}

void setSystemFolderRoot(std::string root) {
    while (!root.empty() && root.back() == '/') root.pop_back();
    g_systemFolderRoot = std::move(root);
}

void setStartupInputs(std::string commandLineTail, std::string programPath) {
    g_commandLineTail = std::move(commandLineTail);
    g_programPath = std::move(programPath);
}

const std::string& startupProgramPath() {
    return g_programPath;
}

std::string commandLineArgument(int n) {
    return commandLineArgument(g_commandLineTail, n);
}

bool isExistingFile(std::string_view path) {
    if (path.empty() || path.find_first_of("?*") != std::string_view::npos || path.back() == ':') return false;
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

bool isExistingFolder(std::string_view path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode);
}

std::string folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    return std::string(path.substr(0, slash + 1));
}

std::string chooseDataFolder(std::string_view exeFolder, std::string_view programFilesFolder,
                             std::string_view commonAppDataFolder) {
    const std::string programFolder = std::string(programFilesFolder) + kDataSuffix;
    if (lowerAnsi(exeFolder) != lowerAnsi(programFolder)) return std::string(exeFolder);
    return std::string(commonAppDataFolder) + kDataSuffix;
}

std::string dataFolderOfProgram(std::string_view programPath) {
    return chooseDataFolder(folderOf(programPath), specialFolderPath(CSIDL_PROGRAM_FILES),
                            specialFolderPath(CSIDL_COMMON_APPDATA));
}

std::string repairMessageText(const std::string& path, const std::vector<std::string>& repairs) {
    if (repairs.empty()) return std::string();
    std::string text = "The file " + tk::pathText(path) + " was damaged and has been repaired while it was read:\r\n";
    const std::size_t shown = repairs.size() < kMaxRepairLines ? repairs.size() : kMaxRepairLines;
    for (std::size_t i = 0; i < shown; ++i) text += "- " + repairs[i] + "\r\n";
    if (repairs.size() > shown) text += "... and " + std::to_string(repairs.size() - shown) + " more.\r\n";
    text += "Saving will write the repaired ledger to the file.";
    return text;
}

std::string openErrorText(const std::string& path, const std::string& reason) {
    return "Could not open " + tk::pathText(path) + ":\r\n" + reason +
           "\r\nNothing was read, and the file is left as it is.";
}

void tellOpenError(const std::string& path, const std::string& reason) {
    tk::messageBox(mainWindow, openErrorText(path, reason), kOpenCaption, tk::MB_OK | tk::MB_ICONERROR);
}

void tellRepairs(const std::string& path, const std::vector<std::string>& repairs) {
    if (repairs.empty()) return;
    tk::messageBox(mainWindow, repairMessageText(path, repairs), kRepairCaption, tk::MB_OK | tk::MB_ICONEXCLAMATION);
}

void initializeMainWindow() {
    ledger.dataFolder = dataFolderOfProgram(g_programPath);
    if (!ledger.dataFolder.empty() && !isExistingFolder(ledger.dataFolder)) {
        // Parents too: on a fresh install the folder above the data folder is usually missing as well.
        std::error_code ec;
        std::filesystem::create_directories(ledger.dataFolder, ec);
    }
    ledger.helpPath = ledger.dataFolder + "Pursely.ahp";
    ledger.templatePath = ledger.dataFolder + "Pursely.ini";

    ledger.budgetPath = commandLineArgument(1);
    // A relative argument means the shell's current folder; keep it as a full path so a later save
    // writes the very file that was read.
    ledger.budgetPath = absolutePath(ledger.budgetPath);

    tk::listClear(mainWindow, kMainList);
    g_pendingRepairs.clear();
    g_pendingRepairPath.clear();
    g_pendingOpenError.clear();
    // A name that is not there yet is a new file; anything else there is read, or told why not.
    struct stat st {};
    const bool present = !ledger.budgetPath.empty() && (::stat(ledger.budgetPath.c_str(), &st) == 0 || errno != ENOENT);
    if (present) {
        ReadReport report = readBudgetFile(ledger, ledger.budgetPath);
        g_pendingRepairPath = ledger.budgetPath;
        if (report.opened) {
            g_pendingRepairs = std::move(report.repairs);
        } else {
            // No Save may put an empty ledger over the file: the name is dropped, Save asks for one.
            g_pendingOpenError = report.error;
            ledger.budgetPath.clear();
        }
    }
    showBudgetPath();
    fillPaymentNames(ledger);
    // The name list and the fund are derived beside the window's start (they only read the
    // transactions, which nothing changes until the start-up message has taken them).
    try {
        g_names = std::async(std::launch::async, [] { return deriveNamesAndFundOf(ledger); });
    } catch (const std::system_error&) {
        // No thread to be had (a process limit, low memory): the start-up message derives them itself.
    }
    tk::postMessage(mainWindow, tk::kAfterInitMessage);
}

void handleStartupMessage() {
    if (ledger.transactionCount != 0) fillMainList();
    // The window shows the filled list while the names are still being made; they are taken before the
    // window, or any other, handles anything else.
    if (g_names.valid())
        tk::finishBeforeNextMessage([] { applyNamesAndFund(ledger, g_names.get()); });
    else
        deriveNamesAndFund(ledger);
    if (!g_pendingOpenError.empty()) {
        const std::string reason = std::move(g_pendingOpenError);
        g_pendingOpenError.clear();
        tellOpenError(g_pendingRepairPath, reason);
    }
    if (!g_pendingRepairs.empty()) {
        const std::vector<std::string> repairs = std::move(g_pendingRepairs);
        g_pendingRepairs.clear();
        tellRepairs(g_pendingRepairPath, repairs);
    }
}
