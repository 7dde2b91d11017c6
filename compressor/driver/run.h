// The compress and decompress run sequences.
#pragma once
#include <cstdint>

namespace vrk {

void runCompress(const char* inputPath, const char* outputPath, uint8_t modelLevel);
void runDecompress(const char* inputPath, const char* outputPath);

}  // namespace vrk
