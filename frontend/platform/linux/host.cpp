#include "frontend/platform/conventions.h"
#include "frontend/platform/linux/linux_host.h"

namespace tarvrk {

const Platform& hostPlatform() {
    static const Platform platform = {
        linuxConventions,       linuxhost::clearConsole, linuxhost::writeConsole,    linuxhost::hasKeyboard,
        linuxhost::waitForKey,  linuxhost::startAndWait, linuxhost::readEnvironment, linuxhost::writeEnvironment,
        linuxhost::entryExists, linuxhost::removeFile,
    };
    return platform;
}

}  // namespace tarvrk
