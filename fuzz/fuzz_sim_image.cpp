// The simulator's image loader on any text. An image that loads must save to
// text that loads back as the same memory and saves to the same text again;
// anything else aborts, so libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nv_memory.h"

namespace {

[[noreturn]] void mismatch(const char* what, const std::string& text) {
    std::fprintf(stderr, "image round trip: %s\n--- saved text ---\n%s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::NvMemory loaded;
    std::string error;
    if (!sim::parse_image(text, loaded, error)) {
        return 0;
    }
    const std::string saved = sim::image_text(loaded);
    sim::NvMemory reloaded;
    if (!sim::parse_image(saved, reloaded, error)) {
        mismatch(("the saved image is refused: " + error).c_str(), saved);
    }
    if (!(reloaded == loaded)) {
        mismatch("the saved image loads as another memory", saved);
    }
    if (sim::image_text(reloaded) != saved) {
        mismatch("saving the reloaded memory gives other text", saved);
    }
    return 0;
}
