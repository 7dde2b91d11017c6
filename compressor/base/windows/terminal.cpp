#include <io.h>
#include <windows.h>

#include "compressor/base/file_system.h"

namespace vrk {

// _isatty also says yes for NUL and other character devices; only a
// console has a console mode.
bool isTerminal(FILE* stream) {
    HANDLE handle = HANDLE(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace vrk
