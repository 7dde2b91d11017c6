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
        linuxhost::removeFolder, linuxhost::replaceFile,       linuxhost::unreadableWithin,
    };
    return platform;
}

}  // namespace tarvrk
