// Keys: virtual keys and Qt keys both ways, and the routing of a key press before the widget sees it.
#include "ui/toolkit/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ui/toolkit/dialog_navigation.h"
#include "ui/toolkit/input_blocking.h"
#include "ui/toolkit/messages.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/scripting.h"
#include "ui/toolkit/widgets.h"

namespace tk::detail {

int virtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    bool keypad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : 0xBC;
    case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
    case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    default: return 0;
    }
}

int qtKeyOf(int vk) {
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_DECIMAL:
    case VK_OEM_PERIOD: return Qt::Key_Period;
    case 0xBC: return Qt::Key_Comma;
    case 0xBD:
    case 0x6D: return Qt::Key_Minus;
    case 0xBB:
    case 0x6B: return Qt::Key_Plus;
    case 0x6A: return Qt::Key_Asterisk;
    case 0xBF:
    case 0x6F: return Qt::Key_Slash;
    case 0xBA: return Qt::Key_Semicolon;
    default: return 0;
    }
}

static bool modifiersMatch(int wanted, Qt::KeyboardModifiers m) {
    bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
    return shift == bool(wanted & FSHIFT) && ctrl == bool(wanted & FCONTROL) && alt == bool(wanted & FALT);
}

// The window where Alt went down with no other key after it yet: letting go of it opens the menu bar.
static Window altAlone = 0;

void cancelAltAlone() {
    altAlone = 0;
}

bool routeKeyRelease(QWidget* receiver, QKeyEvent* ke) {
    if (ke->key() != Qt::Key_Alt || ke->isAutoRepeat()) return false;
    auto wd = dataOfWidget(receiver);
    const Window pending = altAlone;
    altAlone = 0;
    return wd && !wd->ended && pending == wd->handle && openMenuBar(wd->handle);
}

bool routeKey(QWidget* receiver, QKeyEvent* ke) {
    auto wd = dataOfWidget(receiver);
    if (!wd || wd->ended) {
        altAlone = 0;
        return false;
    }
    int vk = virtualKeyOf(ke->key(), ke->modifiers());
    Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (ke->key() == Qt::Key_Alt) {
        if (!ke->isAutoRepeat()) altAlone = (mods & ~Qt::AltModifier) ? 0 : wd->handle;
        return false;
    }
    altAlone = 0;

    if (vk == VK_F1 + 3 && (mods & Qt::AltModifier)) {  // Alt+F4
        requestClose(wd->handle);
        return true;
    }
    // The accelerators of the window whose loop runs come first, whichever window of its family has the key.
    const Window running = innermostModalFor(wd->handle);
    std::shared_ptr<WindowData> holder = running == 0 ? wd : findData(running);
    if (running == 0) {
        // No loop of ours runs (a test pumping by hand): the window's own table, else its owner's, as the
        // owner's loop would apply it.
        for (int depth = 0; holder && holder->accelerators.empty() && holder->owner && depth < 32; ++depth)
            holder = findData(holder->owner);
    }
    if (holder && vk != 0) {
        for (const Accelerator& a : holder->accelerators) {
            if (a.key == vk && modifiersMatch(a.modifiers, mods)) {
                dispatch(holder, command(a.command, BN_CLICKED));
                return true;
            }
        }
    }
    if (vk == VK_F10 && mods == Qt::NoModifier && openMenuBar(wd->handle)) return true;
    if (navigateDialog(wd, receiver, vk, mods)) return true;
    if (vk == VK_RETURN) {
        // Enter confirms the item a closed drop-down list was moved to, then acts as in the dialog.
        if (auto* cb = dynamic_cast<ComboBox*>(QApplication::focusWidget()); cb && !cb->isEditable()) {
            WindowData* owner = nullptr;
            ControlData* c = controlOfWidget(cb, &owner);
            if (c && owner == wd.get() && cb->currentIndex() >= 0) dispatch(wd, command(c->id, CBN_SELENDOK));
            if (wd->ended) return true;
        }
        int id = wd->defaultCommand;
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            WindowData* owner = nullptr;
            ControlData* c = controlOfWidget(button, &owner);
            if (c && owner == wd.get() && c->kind == Control::PushButton) id = c->id;
        }
        dispatch(wd, command(id, BN_CLICKED));
        return true;
    }
    if (vk == VK_ESCAPE) {
        dispatch(wd, command(IDCANCEL, BN_CLICKED));
        return true;
    }
    // A taken-over control sees its keys before it handles them.
    WindowData* owner = nullptr;
    ControlData* c = controlOfWidget(receiver, &owner);
    if (c && c->takenOver) {
        int id = c->id;
        Window h = wd->handle;
        int r1 = dispatch(wd, keyMessage(WM_KEYDOWN, id, vk));
        int r2 = 0;
        QString text = ke->text();
        bool hasChar = text.size() == 1 && isAnsiRepresentable(text[0].unicode()) && vk != VK_DELETE;
        if (hasChar) {
            r2 = dispatch(h, keyMessage(WM_CHAR, id, static_cast<unsigned char>(fromQt(text)[0])));
        }
        if (r1 && hasChar && !r2) {
            // The key was taken but its character was not: the character still reaches the box.
            if (ControlData* again = findControl(h, id))
                if (auto* edit = qobject_cast<QLineEdit*>(again->widget.data())) edit->insert(text);
        }
        return r1 || r2;
    }
    return false;
}

}  // namespace tk::detail
