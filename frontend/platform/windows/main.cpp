// TarVRK.exe: the arguments arrive as UTF-16 (built with -municode), split and
// wildcard-expanded by the C runtime's start-up code; the flow sees UTF-8.
#include "frontend/flow.h"
#include "frontend/platform/windows/windows_host.h"

int wmain(int argc, wchar_t** argv) {
    tarvrk::ArgumentList arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(tarvrk::windowshost::utf8Text(argv[i]));
    return tarvrk::runTarVrk(tarvrk::hostPlatform(), arguments);
}
