// Path conventions of the systems the front end is built for. Plain data, so
// that tests can run the flow under any of them on any host.
#pragma once
#include "frontend/platform.h"

namespace tarvrk {

extern const PathConventions windowsConventions;
extern const PathConventions linuxConventions;

}  // namespace tarvrk
