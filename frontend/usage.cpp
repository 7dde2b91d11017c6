/*
 * Prints the command-line help and the version line, each line through printLine. The help is the
 * same fixed text on every platform except its last line. When platform.packTar is set, that line
 * names only vrk; otherwise it also asks for 7-Zip and names the install folder from the
 * platform's path conventions. The version and stream format come from build-time macros, and the
 * build stops with an error when either is missing.
 */
#include "frontend/usage.h"

#include <string>

#include "frontend/console_lines.h"

#if !defined(VRK_VERSION_STRING) || !defined(VRK_STREAM_FORMAT)
#error "VRK_VERSION_STRING and VRK_STREAM_FORMAT must come from the build"
#endif

namespace tarvrk {

void printUsage(const Platform& platform, ConsoleStream stream) {
    const std::string folder = platform.paths.defaultArchiverFolder;
    // Printed as it is: no window to clear, no key to wait for.
    const char* const lines[] = {
        "Usage: TarVRK [-0..-7] ITEM...      archive files and folders into one .tvrk",
        "       TarVRK ARCHIVE.tvrk...       extract each archive where it lies",
        "       TarVRK --list ARCHIVE.tvrk...  list each archive's members",
        "       TarVRK --help | --version",
        "",
        "  -0 ... -7   vrk's level (memory and strength); 3 by default",
        "  -l, --list  print each member's size, time and name; unpack nothing",
        "",
        "The first name decides the direction; names of the other kind are passed",
        "over. One item gives ITEM.tvrk beside it, several give Archive.tvrk beside",
        "the first; each is stored under its last path part, so two alike are",
        "refused. Each archive is unpacked into the folder that holds it, and only",
        "when none of its top-level entries is there already. A file named like an",
        "option is given as ./--help.",
        "",
    };
    // The empty entries go out as blank lines, since each array element is printed as one line.
    for (const char* line : lines) printLine(platform, stream, line);
    if (platform.packTar) {
        printLine(platform, stream, "Needs vrk on the PATH.");
    } else {
        // The folder shown is the platform's default archiver folder, the same one the archiver
        // lookup tries before PATH.
        printLine(platform, stream, "Needs vrk on the PATH, and 7-Zip (7z or 7za) on the PATH or in " + folder + ".");
    }
}

void printVersion(const Platform& platform) {
    // Adjacent string literals join at compile time, so both macros must expand to string
    // literals.
    printLine(platform, ConsoleOut, "TarVRK " VRK_VERSION_STRING ", stream format " VRK_STREAM_FORMAT);
}

}  // namespace tarvrk
