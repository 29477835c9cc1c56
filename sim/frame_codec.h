#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The simulator's own frame codec: SOF 0xFE, LEN, CMD0, CMD1, DATA, FCS
// (XOR of LEN, CMD0, CMD1 and DATA).
namespace sim {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kSof = 0xFE;

struct Frame {
    std::uint8_t cmd0 = 0;
    std::uint8_t cmd1 = 0;
    Bytes data;
    Bytes raw;  // the whole frame as received, SOF to FCS
};

// A whole frame with SOF, LEN and FCS around CMD0, CMD1 and DATA.
// DATA longer than 255 bytes is cut to 255.
Bytes make_frame(std::uint8_t cmd0, std::uint8_t cmd1, const Bytes& data);

std::string to_hex(const Bytes& bytes);
// Hex digits in pairs, either case; false on anything else.
bool from_hex(const std::string& text, Bytes& out);

// Splits the input stream into frames. Bytes before a SOF are skipped; a
// frame with a wrong FCS is dropped and the search goes on from the byte after
// its SOF, so a good frame hidden behind a broken one is still found. A frame
// that stays incomplete for longer than the stale time is given up the same
// way, so a truncated request never swallows the next one.
class FrameReader {
public:
    explicit FrameReader(std::chrono::milliseconds stale = std::chrono::milliseconds(100))
        : stale_(stale) {}

    void feed(const std::uint8_t* bytes, std::size_t count, Clock::time_point now);

    // Every frame with a good FCS found so far, in order.
    std::vector<Frame> take(Clock::time_point now);

    // When an incomplete frame will be given up, if one is waiting.
    bool stale_deadline(Clock::time_point& when) const;

    // Forgets every byte fed so far.
    void clear() { buf_.clear(); }

private:
    Bytes buf_;
    Clock::time_point last_input_{};
    std::chrono::milliseconds stale_;
};

}  // namespace sim
