// What TarVRK says when asked what it is: the usage text and the version.
#pragma once
#include "frontend/platform.h"

namespace tarvrk {

void printUsage(const Platform& platform, ConsoleStream stream);

// "TarVRK <version>, stream format <format>": the archives hold vrk streams.
void printVersion(const Platform& platform);

}  // namespace tarvrk
