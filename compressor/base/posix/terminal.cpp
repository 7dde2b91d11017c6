/*
 * A stream counts as a terminal when isatty says yes for its descriptor.
 */
#include <unistd.h>

#include "compressor/base/file_system.h"

namespace vrk {

bool isTerminal(FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace vrk
