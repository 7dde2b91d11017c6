#include "frontend/platform/conventions.h"
#include "frontend/platform/linux/linux_host.h"

namespace tarvrk {

const Platform& hostPlatform() {
    static const Platform platform = {
        linuxConventions,        linuxhost::clearConsole,      linuxhost::writeConsole,
        linuxhost::hasKeyboard,  linuxhost::waitForKey,        linuxhost::startAndWait,
        linuxhost::stopStatus,   linuxhost::readEnvironment,   linuxhost::writeEnvironment,
        linuxhost::entryExists,  linuxhost::itemKind,          linuxhost::otherEntryWithin,
        linuxhost::fullPath,     linuxhost::makePrivateFolder, linuxhost::removeFile,
        linuxhost::removeFolder, linuxhost::replaceFile,       linuxhost::removeTree,
        linuxhost::moveNew,      linuxhost::folderEntries,     linuxhost::linkTarget,
        linuxhost::askYesNo,     linuxhost::packTar,           linuxhost::unpackTar,
        linuxhost::listTar,
    };
    // Every ending, a stop request included, goes through the run's own
    // error ending, which removes what the run made.
    static const bool catching = (linuxhost::catchStopSignals(), true);
    (void)catching;
    return platform;
}

}  // namespace tarvrk
