// Where the toolkit asks the test seam, when one is linked and installed itself.
#include "ui/toolkit/scripting.h"

namespace tk::detail {

SeamHooks& seamHooks() {
    static SeamHooks hooks;
    return hooks;
}

bool scripting() {
    return seamHooks().scripting;
}

bool scriptedMessageBox(std::string_view text, std::string_view caption, unsigned style, int& answer) {
    const SeamHooks& h = seamHooks();
    return h.messageBox && h.messageBox(text, caption, style, answer);
}

bool scriptedFileDialog(bool save, std::string_view title, std::string_view initialFolder,
                        const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags,
                        std::string& answer) {
    const SeamHooks& h = seamHooks();
    return h.fileDialog && h.fileDialog(save, title, initialFolder, filters, defaultExtension, flags, answer);
}

bool scriptedPopupMenu(const std::vector<MenuEntry>& entries, int x, int y, int& answer) {
    const SeamHooks& h = seamHooks();
    return h.popupMenu && h.popupMenu(entries, x, y, answer);
}

void windowShown(Window window) {
    if (const SeamHooks& h = seamHooks(); h.windowShown) h.windowShown(window);
}

PaintRecord* paintRecord(Window window, bool fresh) {
    const SeamHooks& h = seamHooks();
    return h.paintRecord ? h.paintRecord(window, fresh) : nullptr;
}

}  // namespace tk::detail
