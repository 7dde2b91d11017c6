#include <windows.h>

#include "frontend/platform/windows/windows_host.h"

namespace tarvrk {
namespace windowshost {

namespace {

bool isConsole(HANDLE handle) {
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

HANDLE outputHandle(ConsoleStream stream) {
    return GetStdHandle(stream == ConsoleErr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

void writeBytes(HANDLE handle, const char* text, DWORD length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, text, length, &written, nullptr) || written == 0) return;  // nowhere to report it
        text += written;
        length -= written;
    }
}

// Shift, Ctrl, Alt and the lock keys alone do not answer the prompt.
bool isModifierOnly(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The window is TarVRK's own when it was made for it (a double-click, a drop
// on its icon): no other program is attached to it, and no stream is sent
// elsewhere. Started from cmd or a script, the window and the key belong to
// somebody else.
bool ownsConsole() {
    if (!isConsole(GetStdHandle(STD_INPUT_HANDLE)) || !isConsole(outputHandle(ConsoleOut)) ||
        !isConsole(outputHandle(ConsoleErr))) {
        return false;
    }
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void clearConsole() {
    if (!ownsConsole()) return;
    HANDLE console = outputHandle(ConsoleOut);
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Only a console has a window to clear; a file or pipe gets nothing.
    if (!GetConsoleScreenBufferInfo(console, &info)) return;
    const SHORT width = info.dwSize.X;
    for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
        const COORD start = {0, row};
        DWORD done;
        FillConsoleOutputCharacterW(console, L' ', DWORD(width), start, &done);
        FillConsoleOutputAttribute(console, info.wAttributes, DWORD(width), start, &done);
    }
    const COORD topLeft = {info.srWindow.Left, info.srWindow.Top};
    SetConsoleCursorPosition(console, topLeft);
}

void writeConsole(ConsoleStream stream, const std::string& text) {
    HANDLE handle = outputHandle(stream);
    if (isConsole(handle)) {
        // The window shows any name this way, whatever its code page.
        const std::wstring wide = wideText(text);
        DWORD written;
        WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr);
    } else {
        writeBytes(handle, text.data(), DWORD(text.size()));
    }
}

bool hasKeyboard() { return ownsConsole(); }

void waitForKey() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!isConsole(input)) return;
    // Blocks until the console has input events, then takes them; only a key
    // going down counts (not its release, the mouse or a resize). Keys typed
    // before the wait began are still queued and count.
    for (;;) {
        if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) return;
        INPUT_RECORD records[16];
        DWORD got = 0;
        if (!ReadConsoleInputW(input, records, 16, &got)) return;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
                !isModifierOnly(record.Event.KeyEvent.wVirtualKeyCode)) {
                return;
            }
        }
    }
}

}  // namespace windowshost
}  // namespace tarvrk
