// The tool's reply reader and its request exchanges (device/reply_reader.h,
// device/exchange.h) on whatever bytes a device sends, through the serial
// link interface.
//
// The input is a series of steps. Each step is one byte choosing what the
// tool does next: one of six requests sent with send_and_read, a reset sent
// with send_without_reply followed by wait_for_frame for the reset
// indication, or a read_response without sending. Every write the tool makes
// lets the next burst of device bytes arrive: a length byte and that many
// bytes (fewer where the input ends). A read finds what has arrived and not
// been read yet, and nothing more: the device stays silent until the tool
// writes again, so a read never waits and a reply split over two bursts comes
// late.
//
// Each read is checked against what was there to read:
// - a whole reply is the first whole frame with a good FCS that answers the
//   request (CMD0 | 0x40, same CMD1) among the bytes available, and what
//   follows it stays for the next read;
// - a damaged or short reply is the first frame naming the request's command
//   that is not such a frame, and its frame check fails; a whole reply lying
//   within the bytes it spans would have been taken instead;
// - "" means neither kind was there, and everything available was read;
// - never a frame for another command.
// And the exchanges keep their bookkeeping: a barrier (the input discarded,
// then a ping answered) precedes the first request after one without a usable
// reply, nothing is sent when the ping is not answered, and NoReplyError is
// thrown exactly at the third request in a row without a usable reply.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/reply_reader.h"
#include "device/serial_link.h"

namespace {

// Longer than any run of this target: deadlines never end a read, only the
// end of what has arrived does.
constexpr int kReadTimeoutMs = 600000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_reply_reader: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) {
        fail(what);
    }
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }

    QByteArray burst() {
        const std::size_t want = byte();
        const std::size_t count = std::min(want, size_ - at_);
        const QByteArray bytes(reinterpret_cast<const char*>(data_ + at_),
                               static_cast<qsizetype>(count));
        at_ += count;
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One write of the tool, with the burst it let in and everything there was
// to read right after it.
struct Write {
    QByteArray bytes;
    QByteArray burst;
    QByteArray available;
};

class BurstLink : public SerialLink {
public:
    explicit BurstLink(Input& input) : input_(input) {}

    void write_bytes(const QByteArray& bytes) override {
        const QByteArray burst = input_.burst();
        pending_ += burst;
        writes.push_back(Write{bytes, burst, available()});
    }

    QByteArray read_bytes(int count, int) override {
        const QByteArray got = pending_.left(count);
        pending_.remove(0, got.size());
        return got;
    }

    int read_timeout_ms() const override { return kReadTimeoutMs; }

    // What the next read can find: bytes read ahead, then those not read yet.
    QByteArray available() { return sync().unread + pending_; }

    std::vector<Write> writes;

protected:
    void discard_pending() override { pending_.clear(); }

private:
    Input& input_;
    QByteArray pending_;
};

unsigned char at(const QByteArray& bytes, int i) {
    return static_cast<unsigned char>(bytes[i]);
}

// The size of the frame starting at `p` when it is whole in `bytes` with a
// good FCS and the command `cmd0` `cmd1`; else 0.
int good_frame_at(const QByteArray& bytes, int p, int cmd0, int cmd1) {
    const int n = static_cast<int>(bytes.size());
    if (at(bytes, p) != kSof || n - p < 5) {
        return 0;
    }
    const int size = at(bytes, p + 1) + 5;
    if (n - p < size || at(bytes, p + 2) != cmd0 || at(bytes, p + 3) != cmd1) {
        return 0;
    }
    unsigned char fcs = 0;
    for (int i = p + 1; i < p + size - 1; ++i) {
        fcs ^= at(bytes, i);
    }
    return fcs == at(bytes, p + size - 1) ? size : 0;
}

// A start of frame at `p` whose bytes, as far as they go, name `cmd0` `cmd1`
// but that is not a whole good frame, and whose text fails the frame check:
// how many of its bytes there are (at least two), else 0. A frame cut short
// whose last byte happens to pass as its FCS is no reply at all.
int damaged_frame_at(const QByteArray& bytes, int p, int cmd0, int cmd1) {
    const int n = static_cast<int>(bytes.size());
    if (at(bytes, p) != kSof || n - p < 2 || good_frame_at(bytes, p, cmd0, cmd1) > 0) {
        return 0;
    }
    if ((n - p >= 3 && at(bytes, p + 2) != cmd0) || (n - p >= 4 && at(bytes, p + 3) != cmd1)) {
        return 0;
    }
    const int size = std::min(n - p, at(bytes, p + 1) + 5);
    return reply_fcs_ok(QString::fromLatin1(bytes.mid(p + 1, size - 1).toHex())) ? 0 : size;
}

struct Found {
    int at = -1;
    int size = 0;
};

template <typename Test>
Found first(const QByteArray& bytes, int cmd0, int cmd1, Test test) {
    for (int p = 0; p < bytes.size(); ++p) {
        if (const int size = test(bytes, p, cmd0, cmd1)) {
            return Found{p, size};
        }
    }
    return Found{};
}

// Whether a read of a frame with `cmd0` `cmd1` among `available` may end
// without a whole one: there is none, or a damaged one comes first and the
// whole one does not lie within its span.
bool may_go_without(const QByteArray& available, int cmd0, int cmd1) {
    const Found good = first(available, cmd0, cmd1, good_frame_at);
    const Found damaged = first(available, cmd0, cmd1, damaged_frame_at);
    return good.at < 0 || (damaged.at >= 0 && damaged.at < good.at &&
                           good.at + good.size > damaged.at + damaged.size);
}

QByteArray frame_of(const QString& text) {
    return QByteArray(1, static_cast<char>(kSof)) + QByteArray::fromHex(text.toLatin1());
}

// Checks one read of a frame with `cmd0` `cmd1` that found `result` among
// `available`, `left` being what the link held for the next read afterwards.
void check_read(const QByteArray& available, const QString& text, bool whole, int cmd0, int cmd1,
                const QByteArray& left) {
    const Found good = first(available, cmd0, cmd1, good_frame_at);
    const Found damaged = first(available, cmd0, cmd1, damaged_frame_at);
    const QByteArray frame = frame_of(text);
    expect(text.toLatin1().toLower() == text.toLatin1() && frame.toHex() == "fe" + text.toLatin1(),
           "the reply text is not lower-case hex");
    if (whole) {
        expect(good.at >= 0, "a whole reply where the input holds none");
        const int end = static_cast<int>(available.size() - left.size());
        expect(available.mid(end) == left, "the bytes kept are not those after the reply");
        expect(end - good.at == good.size && available.mid(good.at, good.size) == frame,
               "the reply taken is not the first whole answer to the request");
        expect(reply_fcs_ok(text), "a whole reply fails its frame check");
        return;
    }
    if (!text.isEmpty()) {
        expect(damaged.at >= 0 && available.mid(damaged.at, damaged.size) == frame,
               "a damaged reply that is not the first damaged frame naming the request");
        expect(may_go_without(available, cmd0, cmd1),
               "a damaged reply taken over a whole one before it or within its span");
        expect(!reply_fcs_ok(text), "a damaged or short reply passes its frame check");
        return;
    }
    expect(good.at < 0, "no reply where the input holds a whole one");
    expect(damaged.at < 0, "no reply where the input holds a damaged one");
    expect(left.isEmpty(), "input left unread after no reply was found");
}

// The requests a step can send: every command the reader matches replies to
// is alike to it, so a few real ones will do.
std::vector<QByteArray> requests() {
    const auto make = [](int cmd0, int cmd1, const QByteArray& data) {
        QByteArray r = request_start(static_cast<int>(data.size()), cmd0, cmd1) + data;
        return request_finish(r);
    };
    return {
        ping_request(),
        make(0x21, 0x08, QByteArray::fromHex("210000")),          // OSAL read
        make(0x21, 0x13, QByteArray::fromHex("2100")),            // OSAL length
        make(0x21, 0x33, QByteArray::fromHex("010400010000f7")),  // multi-page read
        make(0x21, 0x09, QByteArray::fromHex("21000001ab")),      // OSAL write
        make(0x2F, 0x05, QByteArray::fromHex("04")),              // commissioning
    };
}

int reply_cmd0(const QByteArray& request) {
    return at(request, 2) | 0x40;
}

int reply_cmd1(const QByteArray& request) {
    return at(request, 3);
}

// The exchanges' bookkeeping as documented, kept beside the link's own.
struct Model {
    bool in_doubt = false;
    int missed = 0;
};

// Checks the barrier a step began with, if the link was in doubt. Returns the
// index of the write that follows it; -1 when the barrier failed (and so the
// step sent nothing more).
int check_barrier(BurstLink& link, Model& model) {
    if (!model.in_doubt) {
        return 0;
    }
    const QByteArray ping = ping_request();
    expect(!link.writes.empty() && link.writes[0].bytes == ping, "no barrier on a link in doubt");
    const Write& w = link.writes[0];
    expect(w.available == w.burst, "the barrier kept input from before it");
    if (link.writes.size() == 1) {
        expect(may_go_without(w.available, 0x61, 0x01),
               "a request not sent although the barrier's ping was answered");
        ++model.missed;
        return -1;
    }
    expect(first(w.available, 0x61, 0x01, good_frame_at).at >= 0,
           "a request sent although the barrier's ping went unanswered");
    model.in_doubt = false;
    return 1;
}

// One send_and_read; false once the link was given up.
bool exchange(BurstLink& link, Model& model, const QByteArray& request) {
    link.writes.clear();
    QString reply;
    bool gave_up = false;
    try {
        reply = send_and_read(link, request);
    } catch (const NoReplyError&) {
        gave_up = true;
    }
    const int next = check_barrier(link, model);
    if (next < 0) {
        expect(reply.isEmpty(), "a reply to a request that was not sent");
    } else {
        expect(
            static_cast<int>(link.writes.size()) == next + 1 && link.writes[next].bytes == request,
            "the request was not sent once, after the barrier");
        const QByteArray& available = link.writes[next].available;
        const bool whole = !reply.isEmpty() && reply_fcs_ok(reply);
        if (gave_up) {
            // The throw took the reply, which was not a usable one.
            expect(may_go_without(available, reply_cmd0(request), reply_cmd1(request)),
                   "NoReplyError thrown although the reply came whole");
        } else {
            check_read(available, reply, whole, reply_cmd0(request), reply_cmd1(request),
                       link.available());
        }
        if (whole) {
            model.missed = 0;
        } else {
            model.in_doubt = true;
            ++model.missed;
        }
    }
    expect(gave_up == (model.missed >= kRequestsWithoutReplyLimit),
           "NoReplyError not thrown exactly at the third request in a row without a reply");
    return !gave_up;
}

// A reset and the wait for its indication; false once the link was given up.
bool reset(BurstLink& link, Model& model) {
    const QByteArray request = request_finish(request_start(0x01, 0x41, 0x00) + '\x01');
    link.writes.clear();
    bool sent = false;
    bool gave_up = false;
    try {
        sent = send_without_reply(link, request);
    } catch (const NoReplyError&) {
        gave_up = true;
    }
    const int next = check_barrier(link, model);
    if (next >= 0) {
        expect(sent && static_cast<int>(link.writes.size()) == next + 1 &&
                   link.writes[next].bytes == request,
               "the reset was not sent once, after the barrier");
    } else {
        expect(!sent, "a reset said to be sent after a failed barrier");
    }
    expect(gave_up == (model.missed >= kRequestsWithoutReplyLimit),
           "NoReplyError not thrown exactly at the third request in a row without a reply");
    if (gave_up) {
        return false;
    }
    const QByteArray available = link.available();
    const QString indication = wait_for_frame(link, 0x41, 0x80, kReadTimeoutMs);
    if (!indication.isEmpty()) {
        check_read(available, indication, true, 0x41, 0x80, link.available());
    } else {
        expect(may_go_without(available, 0x41, 0x80),
               "the reset indication was there but not found");
    }
    return true;
}

// read_response: a read without a request sent and without bookkeeping.
void read_only(BurstLink& link, const QByteArray& request) {
    link.writes.clear();
    const QByteArray available = link.available();
    const QString reply = read_response(link, request);
    expect(link.writes.empty(), "read_response wrote to the link");
    check_read(available, reply, !reply.isEmpty() && reply_fcs_ok(reply), reply_cmd0(request),
               reply_cmd1(request), link.available());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<QByteArray> kRequests = requests();
    const int count = static_cast<int>(kRequests.size());
    Input input(data, size);
    BurstLink link(input);
    Model model;
    while (!input.empty()) {
        const int step = input.byte();
        const int kind = step % 8;
        bool going = true;
        if (kind < count) {
            going = exchange(link, model, kRequests[static_cast<std::size_t>(kind)]);
        } else if (kind == count) {
            going = reset(link, model);
        } else {
            read_only(link, kRequests[static_cast<std::size_t>((step / 8) % count)]);
        }
        if (!going) {
            break;
        }
    }
    return 0;
}
