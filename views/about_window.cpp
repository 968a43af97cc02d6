/*
 * Builds a modal dialog of labels and one picture, and passes a clicked address to the desktop.
 * openAboutWindow creates the controls before it calls showModal, because applyLooks styles them
 * by id when aboutCallback receives WM_INITDIALOG. The two addresses come from build settings, and
 * the same arrays feed the labels, the links and the accessor functions.
 */
#include "views/about_window.h"

#include <cstdint>
#include <string>

#include "ledger/state.h"
#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"

#ifndef PURSELY_CONTACT_EMAIL
#error "PURSELY_CONTACT_EMAIL is set by the build"
#endif
#ifndef PURSELY_WEB_ADDRESS
#error "PURSELY_WEB_ADDRESS is set by the build"
#endif

namespace {

using namespace tk;

// Arrays rather than pointers, so that sizeof counts the characters plus the closing zero: 63
// characters give 64 and still pass the check below.
constexpr const char kContact[] = PURSELY_CONTACT_EMAIL;
constexpr const char kWeb[] = PURSELY_WEB_ADDRESS;
// Each is handed over through a 64-byte buffer.
static_assert(sizeof(kContact) <= 64 && sizeof(kWeb) <= 64, "an About address is longer than 63 characters");

constexpr const char* kFace = "MS Sans Serif";
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

constexpr const char* platformText() {
#if defined(__linux__)
    return " for Linux";
#elif defined(__FreeBSD__)
    return " for FreeBSD";
#elif defined(__APPLE__)
    return " for macOS";
#elif defined(_WIN32)
    return " for Windows";
#else
    return " for Unix";
#endif
}

std::string versionText() {
    return std::string("Version ") + kVersion + "\r\nFree to use, to copy and to give away.\r\nWritten by Tamsoria.";
}

FontSpec font(int points, bool italic = false, bool underline = false) {
    FontSpec f;
    f.face = kFace;
    f.points = points;
    f.italic = italic;
    f.underline = underline;
    return f;
}

// Made once when the window opens; the same look as applying them at every paint.
void applyLooks(Window w) {
    // Each call finds its control by id, so this must run after the controls were added.
    setControlFont(w, kAboutName, font(14));
    setColors(w, kAboutName, kRed);
    setControlFont(w, kAboutPlatform, font(10, true));
    setControlFont(w, kAboutVersion, font(10));
    for (int id : {kAboutMailLink, kAboutWebLink}) {
        setControlFont(w, id, font(10, false, true));
        setColors(w, id, kBlue);
        // Only the links show the hand.
        setControlPointer(w, id, "HAND");
    }
    setControlImage(w, kAboutPicture, "pursely");
}

void openLink(const std::string& target, ShowMode mode) {
    showBusyCursor();
    // Nothing is said when the desktop has no mail program or browser for it.
    openWithDesktop(target, mode);
}

int aboutCallback(Window w, const Message& m) {
    switch (m.message) {
    case WM_INITDIALOG: applyLooks(w); return 1;
    case WM_COMMAND:
        switch (m.id) {
        case IDOK:
        case IDCANCEL: endDialog(w); break;
        // The address becomes a mailto: target with an empty query after the question mark; the
        // web address goes out exactly as built.
        case kAboutMailLink: openLink(std::string("mailto:") + kContact + "?", ShowMode::Normal); break;
        case kAboutWebLink: openLink(kWeb, ShowMode::Maximized); break;
        default: break;
        }
        // Ids without a case of their own also count as handled; messages other than these two
        // return 0.
        return 1;
    default: return 0;
    }
}

}  // namespace

// Points at a static array, so it stays valid for the whole run and the caller must not free it.
const char* aboutContactAddress() {
    return kContact;
}

const char* aboutWebAddress() {
    return kWeb;
}

void openAboutWindow() {
    Window w = createDialog(mainWindow, kAboutTitle, kDefaultPosition, kDefaultPosition, 220, 160, WS_SYSMENU, 0,
                            Units::DialogUnits);
    addControl(w, Control::Label, kAboutName, "Pursely", 50, 10, 80, 20);
    addControl(w, Control::Label, kAboutPlatform, platformText(), 120, 13, 70, 10);
    addControl(w, Control::Label, kAboutVersion, versionText(), 50, 36, 160, 36);
    // SS_NOTIFY makes a label report clicks as WM_COMMAND, which the link cases in aboutCallback
    // depend on. SS_NOPREFIX keeps an ampersand in an address visible instead of turning it into
    // an underline.
    addControl(w, Control::Label, kAboutMailLink, kContact, 60, 80, 140, 12, SS_NOTIFY | SS_NOPREFIX);
    addControl(w, Control::Label, kAboutWebLink, kWeb, 60, 95, 140, 12, SS_NOTIFY | SS_NOPREFIX);
    addControl(w, Control::StaticImage, kAboutPicture, "", 10, 10, 30, 30);
    showModal(w, aboutCallback);
}
