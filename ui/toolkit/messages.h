// The messages the toolkit sends its windows, built by what they carry rather than field by field.
#pragma once

#include "ui/toolkit/toolkit.h"

namespace tk::detail {

inline Message plainMessage(unsigned kind) {
    Message m;
    m.message = kind;
    return m;
}

inline Message command(int id, int code) {
    Message m = plainMessage(WM_COMMAND);
    m.id = id;
    m.code = code;
    return m;
}

inline Message notify(int id, int code, long long param = 0) {
    Message m = plainMessage(WM_NOTIFY);
    m.id = id;
    m.code = code;
    m.param = param;
    return m;
}

inline Message notifyAt(int id, int code, int x, int y) {
    Message m = notify(id, code);
    m.x = x;
    m.y = y;
    return m;
}

// Mouse messages of the window's background (id 0) or of a taken-over control.
inline Message mouseMessage(unsigned kind, int id, int x, int y) {
    Message m = plainMessage(kind);
    m.id = id;
    m.x = x;
    m.y = y;
    return m;
}

// WM_KEYDOWN with a virtual key, WM_CHAR with a character.
inline Message keyMessage(unsigned kind, int id, int virtualKeyOrChar) {
    Message m = plainMessage(kind);
    m.id = id;
    m.key = virtualKeyOrChar;
    return m;
}

inline Message sized(int width, int height) {
    Message m = plainMessage(WM_SIZE);
    m.x = width;
    m.y = height;
    return m;
}

inline Message posted(unsigned kind, long long param) {
    Message m = plainMessage(kind);
    m.param = param;
    return m;
}

inline Message sysCommand(int code) {
    Message m = plainMessage(WM_SYSCOMMAND);
    m.code = code;
    return m;
}

}  // namespace tk::detail
