/*
 * Builds and parses the simulator's serial frames. make_frame wraps a command and its data with
 * SOF, LEN and an XOR check byte. FrameReader collects raw input through feed and hands complete,
 * checked frames out of take; stale_deadline tells the caller when to call take again so that an
 * unfinished frame can be given up. to_hex and from_hex turn byte strings into text and back.
 */
#include "frame_codec.h"

#include <algorithm>

namespace sim {

Bytes make_frame(std::uint8_t cmd0, std::uint8_t cmd1, const Bytes& data) {
    // LEN is one byte, so the data is cut to 255 bytes rather than letting the length wrap.
    const std::size_t len = std::min<std::size_t>(data.size(), 255);
    Bytes f;
    f.reserve(len + 5);
    f.push_back(kSof);
    f.push_back(static_cast<std::uint8_t>(len));
    f.push_back(cmd0);
    f.push_back(cmd1);
    f.insert(f.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
    std::uint8_t fcs = 0;
    // The XOR runs from LEN onward and leaves out SOF: CMD0 0x21, CMD1 0x01 and no data give the
    // frame FE 00 21 01 20.
    for (std::size_t i = 1; i < f.size(); ++i) {
        fcs ^= f[i];
    }
    f.push_back(fcs);
    return f;
}

std::string to_hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // Lowercase, high nibble first.
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 0x0F]);
    }
    return s;
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool from_hex(const std::string& text, Bytes& out) {
    // Cleared first; after a bad pair, out keeps the bytes decoded before it.
    out.clear();
    if (text.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hex_value(text[i]);
        const int lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return true;
}

void FrameReader::feed(const std::uint8_t* bytes, std::size_t count, Clock::time_point now) {
    // An empty read does not count as input, so it does not push back the stale time.
    if (count == 0) {
        return;
    }
    buf_.insert(buf_.end(), bytes, bytes + count);
    last_input_ = now;
}

std::vector<Frame> FrameReader::take(Clock::time_point now) {
    std::vector<Frame> frames;
    for (;;) {
        const auto sof = std::find(buf_.begin(), buf_.end(), kSof);
        buf_.erase(buf_.begin(), sof);
        // With fewer than two bytes, LEN is not known yet.
        if (buf_.size() < 2) {
            break;
        }
        // LEN counts only DATA. SOF, LEN, CMD0, CMD1 and FCS add 5, so LEN 3 means 8 bytes in all.
        const std::size_t whole = std::size_t{buf_[1]} + 5;
        if (buf_.size() < whole) {
            // Only the time since the last input counts, not the frame's age.
            if (now - last_input_ >= stale_) {
                buf_.erase(buf_.begin());  // give up this start of frame
                continue;
            }
            break;
        }
        std::uint8_t fcs = 0;
        for (std::size_t i = 1; i + 1 < whole; ++i) {
            fcs ^= buf_[i];
        }
        if (fcs != buf_[whole - 1]) {
            // Dropping only the SOF lets the next search start one byte later, inside the rejected
            // frame.
            buf_.erase(buf_.begin());
            continue;
        }
        Frame f;
        f.cmd0 = buf_[2];
        f.cmd1 = buf_[3];
        f.data.assign(buf_.begin() + 4, buf_.begin() + static_cast<std::ptrdiff_t>(whole - 1));
        f.raw.assign(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(whole));
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(whole));
        frames.push_back(std::move(f));
    }
    return frames;
}

bool FrameReader::stale_deadline(Clock::time_point& when) const {
    // A deadline is reported whenever bytes are held; after take, these are the start of an
    // unfinished frame.
    if (buf_.empty()) {
        return false;
    }
    when = last_input_ + stale_;
    return true;
}

}  // namespace sim
