#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "frontend/platform/linux/linux_host.h"

namespace tarvrk {
namespace linuxhost {

namespace {

void writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report it
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// The terminal's settings while a key is awaited, kept where the signal
// handlers can put them back.
struct termios savedSettings;
struct termios keySettings;
volatile sig_atomic_t settingsChanged = 0;

const int endingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction savedEndingActions[4];
struct sigaction savedStopAction;

void restoreSettings() {
    if (settingsChanged) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
        settingsChanged = 0;
    }
}

// An interrupted wait leaves the terminal as it found it, then ends the way
// the signal would have ended it.
void onEndingSignal(int signalNumber) {
    restoreSettings();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Stopped by Ctrl-Z: the shell gets its terminal back; on resuming the wait
// takes its settings again.
void onStop(int) {
    const int savedErrno = errno;
    restoreSettings();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Running again.
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    struct sigaction again = {};
    again.sa_handler = onStop;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keySettings) == 0) settingsChanged = 1;
    errno = savedErrno;
}

void installHandlers() {
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 4; ++i) sigaction(endingSignals[i], &action, &savedEndingActions[i]);
    action.sa_handler = onStop;
    sigaction(SIGTSTP, &action, &savedStopAction);
}

void removeHandlers() {
    for (size_t i = 0; i < 4; ++i) sigaction(endingSignals[i], &savedEndingActions[i], nullptr);
    sigaction(SIGTSTP, &savedStopAction, nullptr);
}

}  // namespace

void clearConsole() {
    // Only a terminal has a window to clear; a file or pipe gets no codes.
    static const char clear[] = "\x1b[H\x1b[2J";
    if (isatty(STDOUT_FILENO)) writeAll(STDOUT_FILENO, clear, sizeof clear - 1);
}

void writeConsole(ConsoleStream stream, const std::string& text) {
    writeAll(stream == ConsoleErr ? STDERR_FILENO : STDOUT_FILENO, text.data(), text.size());
}

bool hasKeyboard() { return isatty(STDIN_FILENO) == 1; }

void waitForKey() {
    if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) return;
    keySettings = savedSettings;
    // One key, unechoed, without waiting for Enter. Keys typed before the wait
    // began stay queued (TCSANOW) and count.
    keySettings.c_lflag &= ~(ICANON | ECHO);
    keySettings.c_cc[VMIN] = 1;
    keySettings.c_cc[VTIME] = 0;
    installHandlers();
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keySettings) == 0) settingsChanged = 1;
    for (;;) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        // A key may send several bytes (arrows, function keys): take them all.
        char keys[64];
        const ssize_t got = read(STDIN_FILENO, keys, sizeof keys);
        if (got >= 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    restoreSettings();
    removeHandlers();
}

}  // namespace linuxhost
}  // namespace tarvrk

namespace tarvrk {
namespace linuxhost {

bool askYesNo(const std::string& question) {
    writeConsole(ConsoleErr, question);
    // One line from the terminal, Enter included.
    std::string answer;
    for (;;) {
        char c;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR && !stopRequested()) continue;
        if (got <= 0 || c == '\n') break;
        answer += c;
    }
    const size_t first = answer.find_first_not_of(" \t");
    return first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
}

}  // namespace linuxhost
}  // namespace tarvrk
