#include "frontend/platform/conventions.h"

namespace tarvrk {

// The console needs CR before CR LF to show an empty line on every host.
const PathConventions windowsConventions = {
    '\\', ';', ".exe", "C:\\Program Files\\7-Zip\\7z.exe", "C:\\Program Files\\7-Zip", "\r\n", "\r", true};

// Debian's p7zip-full keeps its programs in /usr/lib/p7zip.
const PathConventions linuxConventions = {'/', ':', "", "/usr/lib/p7zip/7z", "/usr/lib/p7zip", "\n", "", false};

}  // namespace tarvrk
