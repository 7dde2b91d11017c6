// Decodes arbitrary bytes as a compressed stream: whatever the input, the
// decoder must end cleanly (a result or a fatal error), never crash or touch
// memory outside its buffers.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "compressor/coding/range_coder.h"
#include "compressor/coding/stream_layout.h"
#include "compressor/base/fatal.h"
#include "compressor/io/block_stream.h"

namespace {

// Decoded bytes go nowhere; no file or device is involved.
ssize_t discardBytes(void*, const char*, size_t size) { return ssize_t(size); }
const cookie_io_functions_t discardingSink = {nullptr, discardBytes, nullptr, nullptr};

jmp_buf fatalJump;
[[noreturn]] void returnToFuzzer(const char*) { longjmp(fatalJump, 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small inputs keep each decode short (a damaged stream can expand a lot).
    if (size < 2 || size > 600) return 0;
    static std::vector<uint8_t> input;
    input.assign(data, data + size);
    // The top three bits of the second byte select the level; level 0 keeps
    // the per-run memory reset small.
    input[1] |= 0xE0;
    FILE* in = fmemopen(input.data(), input.size(), "rb");
    FILE* out = fopencookie(nullptr, "wb", discardingSink);
    if (!in || !out) return 0;
    vrk::setFatalHook(returnToFuzzer);
    if (setjmp(fatalJump) == 0) {
        vrk::openHandle(vrk::packedStream, vrk::StreamRead, in);
        vrk::startDecoder(vrk::packedStream);
        vrk::openHandle(vrk::plainStream, vrk::StreamWrite | vrk::StreamFilter, out);
        vrk::decodeStream();
        vrk::flush(vrk::plainStream);
    }
    fclose(in);
    fclose(out);
    vrk::packedStream.handle = nullptr;
    vrk::plainStream.handle = nullptr;
    return 0;
}
