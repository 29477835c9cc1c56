/*
 * Answers the simulated device's requests. Coordinator::handle picks a command by CMD0 and CMD1,
 * reads or changes the OSAL items and multi-page entries held in memory_, and builds reply frames
 * with make_frame. The helpers below shape those replies: status replies set 0x40 in CMD0, and
 * read replies carry status, length and value. A request with a wrong data length, or a command
 * not listed, leaves the Answer without a reply. Commissioning and start-up also queue frames to
 * be sent later, and a reset marks the Answer as rebooting.
 */
#include "coordinator.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

using std::chrono::milliseconds;

// Longest value slice one read reply carries, whatever the request asks for.
constexpr std::size_t kMaxReadBytes = 0xF7;

// Made-up identity of the simulated firmware.
const Bytes kCapabilities = {0x59, 0x01};
const Bytes kResetInfo = {0x02, 0x02, 0x01, 0x02, 0x07, 0x01};  // reason, rev, product, version
constexpr std::uint8_t kStateCoordinator = 0x09;
// Delays before the state frames that commissioning and start-up send on their own, counted from
// the answer's due time.
const milliseconds kCommissioningTime{200};
const milliseconds kStartupTime{100};

// Little-endian: the byte at `at` is the low half, so bytes 0x34, 0x12 give 0x1234. Callers check
// that at + 1 is in range before calling.
std::uint16_t u16(const Bytes& d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

// Replies that carry only a status byte. CMD0 gains 0x40, so a request with CMD0 0x21 is answered
// with 0x61 and the same CMD1.
Bytes reply_status(const Frame& r, std::uint8_t status) {
    return make_frame(r.cmd0 | 0x40, r.cmd1, Bytes{status});
}

// Returns up to `wanted` bytes of value, starting at offset, further capped by what is left and by
// kMaxReadBytes. An offset exactly at the end is allowed and gives a zero-length success.
Bytes read_reply(const Frame& r, const Bytes& value, std::size_t offset, std::size_t wanted) {
    if (offset > value.size()) {
        return reply_status(r, status::kDoesNotFit);
    }
    // Example: a 10-byte value read at offset 4 with 20 wanted gives n = 6, so the data is status,
    // 6, then the six bytes.
    const std::size_t n = std::min({wanted, value.size() - offset, kMaxReadBytes});
    Bytes data(2 + n);
    data[0] = status::kSuccess;
    data[1] = static_cast<std::uint8_t>(n);
    std::copy_n(value.begin() + static_cast<std::ptrdiff_t>(offset), n, data.begin() + 2);
    return make_frame(r.cmd0 | 0x40, r.cmd1, data);
}

// Name given to items created by initialisation: id 0x0A3 becomes item_00A3.
std::string item_name(std::uint16_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "item_%04X", id);
    return buf;
}

}  // namespace

// `carry_out` gates only the copies into memory. The status replies are the same either way, so a
// caller can answer a request without applying it.
Answer Coordinator::handle(const Frame& r, bool carry_out) {
    Answer a;
    const Bytes& d = r.data;
    const std::size_t n = d.size();
    if (r.cmd0 == 0x21) {
        switch (r.cmd1) {
            case 0x01:  // ping
                if (n == 0) {
                    a.reply = make_frame(0x61, 0x01, kCapabilities);
                }
                break;
            case 0x13: {  // OSAL item length
                // Data whose length does not match the command's layout falls through and gets no
                // reply at all.
                if (n != 2) {
                    break;
                }
                const auto it = memory_.items.find(u16(d, 0));
                // A missing item reports length 0 rather than an error.
                const std::size_t len = it == memory_.items.end() ? 0 : it->second.value.size();
                a.reply = make_frame(0x61, 0x13,
                                     Bytes{static_cast<std::uint8_t>(len & 0xFF),
                                           static_cast<std::uint8_t>(len >> 8)});
                break;
            }
            case 0x08: {  // OSAL read: item id, offset
                if (n != 3) {
                    break;
                }
                const auto it = memory_.items.find(u16(d, 0));
                a.reply = it == memory_.items.end()
                              ? reply_status(r, status::kNotRead)
                              : read_reply(r, it->second.value, d[2], kMaxReadBytes);
                break;
            }
            case 0x09: {  // OSAL write: item id, offset, length, value
                // The declared length d[3] must match the bytes actually sent: a write of 3 bytes
                // has n == 7.
                if (n < 4 || n != 4u + d[3]) {
                    break;
                }
                const auto it = memory_.items.find(u16(d, 0));
                if (it == memory_.items.end()) {
                    a.reply = reply_status(r, status::kNoSuchItem);
                } else if (std::size_t{d[2]} + d[3] > it->second.value.size()) {
                    a.reply = reply_status(r, status::kDoesNotFit);
                } else {
                    if (carry_out) {
                        std::copy(d.begin() + 4, d.end(), it->second.value.begin() + d[2]);
                    }
                    a.reply = reply_status(r, status::kSuccess);
                }
                break;
            }
            case 0x07: {  // item initialisation: item id, item length, init length, init data
                if (n < 5 || n != 5u + d[4]) {
                    break;
                }
                const std::uint16_t id = u16(d, 0);
                const std::size_t len = u16(d, 2);
                // An item that already exists is left as it is and reported as success; the length
                // and data in the request are ignored.
                if (memory_.items.count(id) != 0) {
                    a.reply = reply_status(r, status::kSuccess);
                } else if (d[4] > len) {
                    a.reply = reply_status(r, status::kDoesNotFit);
                } else {
                    if (carry_out) {
                        // The new item is zero-filled to its declared length and the init data
                        // overwrites its start: length 8 with 3 init bytes leaves 5 trailing
                        // zeros.
                        NvValue v{item_name(id), Bytes(len, 0x00)};
                        std::copy(d.begin() + 5, d.end(), v.value.begin());
                        memory_.items[id] = std::move(v);
                    }
                    // Reported as created even with carry_out false, when nothing is added.
                    a.reply = reply_status(r, status::kCreated);
                }
                break;
            }
            case 0x32: {  // multi-page entry length: sys id, item id, sub id
                if (n != 5) {
                    break;
                }
                // Only the system id named counts.
                const auto it = memory_.entries.find(EntryKey{d[0], u16(d, 1), u16(d, 3)});
                const std::size_t len = it == memory_.entries.end() ? 0 : it->second.value.size();
                // The length goes in the first two bytes, low byte first, followed by two zero
                // bytes.
                a.reply = make_frame(0x61, 0x32,
                                     Bytes{static_cast<std::uint8_t>(len & 0xFF),
                                           static_cast<std::uint8_t>(len >> 8), 0x00, 0x00});
                break;
            }
            case 0x33: {  // multi-page read: sys id, item id, sub id, offset, length
                if (n != 8) {
                    break;
                }
                const auto it = memory_.entries.find(EntryKey{d[0], u16(d, 1), u16(d, 3)});
                a.reply = it == memory_.entries.end()
                              ? reply_status(r, status::kNoSuchItem)
                              : read_reply(r, it->second.value, u16(d, 5), d[7]);
                break;
            }
            case 0x35: {  // multi-page update: sys id, item id, sub id, length, value
                if (n < 6 || n != 6u + d[5]) {
                    break;
                }
                const auto it = memory_.entries.find(EntryKey{d[0], u16(d, 1), u16(d, 3)});
                if (it == memory_.entries.end()) {
                    a.reply = reply_status(r, status::kNoSuchItem);
                } else if (d[5] > it->second.value.size()) {
                    a.reply = reply_status(r, status::kDoesNotFit);
                } else {
                    if (carry_out) {
                        std::copy(d.begin() + 6, d.end(), it->second.value.begin());
                    }
                    a.reply = reply_status(r, status::kSuccess);
                }
                break;
            }
            default:
                break;
        }
    } else if (r.cmd0 == 0x2F && r.cmd1 == 0x05 && n == 1) {  // start commissioning
        // Commissioning answers at once, then after kCommissioningTime sends two frames: the state
        // change, and a completion that echoes the request's byte.
        a.reply = reply_status(r, status::kSuccess);
        a.later.push_back({kCommissioningTime, make_frame(0x45, 0xC0, Bytes{kStateCoordinator})});
        a.later.push_back(
            {kCommissioningTime, make_frame(0x4F, 0x80, Bytes{status::kSuccess, d[0], 0x00})});
    } else if (r.cmd0 == 0x41 && r.cmd1 == 0x00 && n == 1) {  // reset: boots, then says so
        // Reset gets no status reply: the answer is the reset indication itself, which the caller
        // sends once the reboot is over.
        a.reply = make_frame(0x41, 0x80, kResetInfo);
        a.reboots = true;
    } else if (r.cmd0 == 0x25 && r.cmd1 == 0x40 && n == 2) {  // start-up from the application
        a.reply = reply_status(r, status::kSuccess);
        // Start-up answers success, then reports the state frame after kStartupTime.
        a.later.push_back({kStartupTime, make_frame(0x45, 0xC0, Bytes{kStateCoordinator})});
    }
    return a;
}

}  // namespace sim
