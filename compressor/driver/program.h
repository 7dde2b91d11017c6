// The whole run of vrk, behind each system's program entry.
#pragma once

namespace vrk {

// argv holds UTF-8 text; version is what --version prints. Gives the exit
// status.
int runProgram(int argc, char** argv, const char* version);

}  // namespace vrk
