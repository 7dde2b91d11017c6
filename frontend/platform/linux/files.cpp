#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "frontend/platform/linux/linux_host.h"

namespace tarvrk {
namespace linuxhost {

std::string readEnvironment(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

void writeEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

bool entryExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace linuxhost
}  // namespace tarvrk
