// The whole run of TarVRK: title, argument check, tool search, then either
// archiving the items into one ".tvrk" or extracting each ".tvrk" given.
#pragma once
#include "frontend/platform.h"

namespace tarvrk {

// The arguments are those after the program name; gives the exit status.
int runTarVrk(const Platform& platform, const ArgumentList& arguments);

}  // namespace tarvrk
