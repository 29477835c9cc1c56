// The simulator's frame decoder and its command handling on any byte stream.
// The input arrives in pieces, some after a pause long enough to give up an
// incomplete frame. Every frame found must be one the codec would build, and
// every answer the coordinator gives must decode as exactly that frame. The
// memory the requests leave must save as an image that loads back the same.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "coordinator.h"
#include "frame_codec.h"
#include "nv_memory.h"

namespace {

const char kImage[] =
    "nib   : 0x0021 : 0x04 : 0a0b0c0d\n"
    "empty : 0x0030 : 0x00 :\n"
    "table : 0x0004 : 0x01 : 0x0000 : 0x02 : beef\n"
    "table : 0x0004 : 0x01 : 0x0001 : 0x00 :\n";

void expect_one_frame(const sim::Bytes& frame) {
    sim::FrameReader reader;
    reader.feed(frame.data(), frame.size(), sim::Clock::time_point{});
    const std::vector<sim::Frame> got = reader.take(sim::Clock::time_point{});
    if (got.size() != 1 || got[0].raw != frame) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sim::NvMemory base = [] {
        sim::NvMemory m;
        std::string error;
        if (!sim::parse_image(kImage, m, error)) {
            std::abort();
        }
        return m;
    }();
    if (size == 0) {
        return 0;
    }
    sim::Coordinator coordinator(base);
    sim::FrameReader reader;
    sim::Clock::time_point now{};
    // The first byte steers the pieces: its low bits their size, its high
    // bits which pauses are long.
    const unsigned steer = data[0];
    std::size_t at = 1;
    for (unsigned piece = 0; at < size; ++piece) {
        const std::size_t count =
            std::min<std::size_t>(size - at, 1 + (steer & 0x0F) * (piece + 1));
        reader.feed(data + at, count, now);
        at += count;
        now += std::chrono::milliseconds((steer >> (4 + piece % 4)) & 1 ? 150 : 1);
        for (const sim::Frame& f : reader.take(now)) {
            if (f.data.size() > 255 || sim::make_frame(f.cmd0, f.cmd1, f.data) != f.raw) {
                std::abort();
            }
            const sim::Answer answer = coordinator.handle(f);
            if (answer.reply) {
                expect_one_frame(*answer.reply);
            }
            for (const sim::LaterFrame& later : answer.later) {
                expect_one_frame(later.frame);
            }
        }
    }
    sim::NvMemory saved;
    std::string error;
    if (!sim::parse_image(sim::image_text(coordinator.memory()), saved, error) ||
        !(saved == coordinator.memory())) {
        std::abort();
    }
    return 0;
}
