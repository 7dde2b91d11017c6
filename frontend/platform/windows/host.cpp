/*
 * Builds the Windows Platform that the front end runs on. hostConventions finds the default 7-Zip
 * folder and program once, and hostPlatform puts them into one static table together with the
 * windowshost functions.
 */
#include "frontend/platform/conventions.h"
#include "frontend/platform/windows/windows_host.h"

namespace tarvrk {

namespace windowshost {

const PathConventions& hostConventions() {
    // ProgramW6432 is tried first, then ProgramFiles, then a fixed folder; ProgramW6432=D:\Apps
    // gives D:\Apps\7-Zip and D:\Apps\7-Zip\7z.exe.
    static const std::string folder = [] {
        std::string programs = readEnvironment("ProgramW6432");
        if (programs.empty()) programs = readEnvironment("ProgramFiles");
        if (programs.empty()) programs = "C:\\Program Files";
        return programs + "\\7-Zip";
    }();
    static const std::string program = folder + "\\7z.exe";
    // The conventions keep c_str() pointers into folder and program, which are function-local
    // statics and so live for the whole run.
    static PathConventions conventions = [] {
        PathConventions made = windowsConventions;
        made.defaultArchiverFolder = folder.c_str();
        made.defaultArchiverProgram = program.c_str();
        return made;
    }();
    return conventions;
}

}  // namespace windowshost

const Platform& hostPlatform() {
    using namespace windowshost;
    // The entries are positional and must follow the member order of Platform.
    static const Platform platform = {
        hostConventions(),
        clearConsole,
        writeConsole,
        hasKeyboard,
        waitForKey,
        startAndWait,
        stopStatus,
        readEnvironment,
        writeEnvironment,
        entryExists,
        itemKind,
        otherEntryWithin,
        fullPath,
        makePrivateFolder,
        removeFile,
        removeFolder,
        replaceFile,
        removeTree,
        moveNew,
        folderEntries,
        linkTarget,
        askYesNo,
        // 7-Zip makes and reads the tar.
        nullptr,
        nullptr,
        nullptr,
    };
    return platform;
}

}  // namespace tarvrk
