// The whole run of vrk, behind each system's program entry.
#pragma once

namespace vrk {

// argv holds UTF-8 text; gives the exit status.
int runProgram(int argc, char** argv);

}  // namespace vrk
