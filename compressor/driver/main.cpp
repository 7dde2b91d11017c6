// vrk: compresses or decompresses one input into one output.
#include "compressor/driver/program.h"

int main(int argc, char** argv) { return vrk::runProgram(argc, argv, VRK_VERSION_STRING); }
