#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "frame_codec.h"
#include "nv_memory.h"

namespace sim {

namespace status {
constexpr std::uint8_t kSuccess = 0x00;
constexpr std::uint8_t kNotRead = 0x02;     // a read of an OSAL item that does not exist
constexpr std::uint8_t kCreated = 0x09;     // item initialisation created the item
constexpr std::uint8_t kNoSuchItem = 0x0A;  // item or entry does not exist (other commands)
constexpr std::uint8_t kDoesNotFit = 0x0C;  // offset and length beyond the item's end
}  // namespace status

// A frame the device sends on its own some time after its answer.
struct LaterFrame {
    std::chrono::milliseconds after{0};
    Bytes frame;
};

struct Answer {
    // The frame that answers the request (for the reset request: the reset
    // indication); none for requests the device does not understand.
    std::optional<Bytes> reply;
    // The request resets the device: it boots before it sends the answer.
    bool reboots = false;
    std::vector<LaterFrame> later;
};

// The device's command set over its NV memory.
class Coordinator {
public:
    explicit Coordinator(NvMemory memory) : memory_(std::move(memory)) {}

    // Answers one request. With `carry_out` false, requests that would change
    // the memory are answered as usual but change nothing.
    Answer handle(const Frame& request, bool carry_out = true);

    const NvMemory& memory() const { return memory_; }

    static bool is_read(const Frame& request) {
        return request.cmd0 == 0x21 && (request.cmd1 == 0x08 || request.cmd1 == 0x33);
    }

    // An OSAL write or a multi-page update.
    static bool is_write(const Frame& request) {
        return request.cmd0 == 0x21 && (request.cmd1 == 0x09 || request.cmd1 == 0x35);
    }

private:
    NvMemory memory_;
};

}  // namespace sim
