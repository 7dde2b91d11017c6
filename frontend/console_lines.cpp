/*
 * Writes whole lines to the platform's console streams, each ended by the platform's newline;
 * showTitle clears the window before writing its lines.
 */
#include "frontend/console_lines.h"

namespace tarvrk {

void printLine(const Platform& platform, ConsoleStream stream, const std::string& text) {
    platform.writeConsole(stream, text + platform.paths.newline);
}

void printEmptyLine(const Platform& platform, ConsoleStream stream) {
    // An empty line is the platform's emptyLineText plus the newline, not a bare newline.
    printLine(platform, stream, platform.paths.emptyLineText);
}

void showTitle(const Platform& platform) {
    platform.clearConsole();
    printLine(platform, ConsoleOut, "TarVRK Archiver v1.1");
    printLine(platform, ConsoleOut, "Tar archives compressed by vrk. By the vrk authors.");
    printEmptyLine(platform, ConsoleOut);
}

}  // namespace tarvrk
