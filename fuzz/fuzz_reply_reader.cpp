// The tool's reply reader and its request exchanges (device/reply_reader.h,
// device/exchange.h) on whatever bytes a device sends, through the serial
// link interface.
//
// The input is a series of steps. Each step is one byte choosing what the
// tool does next: one of six requests sent with send_and_read (once or, for
// all but the ping, with a second attempt), a reset sent with
// send_without_reply followed by wait_for_frame for the reset indication, a
// settle, or a read_response or read_reply_to without sending. Every write
// the tool makes lets the next burst of device bytes arrive: a length byte
// and that many bytes (fewer where the input ends). The last few bytes of
// each burst (as many as the step byte's top four bits say) come a little
// later: a read that waits gets them as it needs them, a read that does not
// wait finds only what came before them, and by the tool's next write they
// have all come. Otherwise a read finds what has arrived and not been read
// yet, and nothing more: the device stays silent until the tool writes
// again, so a read never waits for long and a reply split over two bursts
// comes late.
//
// Each read is checked against what was there to read:
// - a whole reply is the first whole frame with a good FCS that answers the
//   request (CMD0 | 0x40, same CMD1) and does not end within an earlier
//   whole frame naming that command whose FCS fails (a damaged reply), and
//   what follows it stays for the next read;
// - a damaged or short reply is the first frame naming the request's command
//   that is neither whole and good nor cut short so that it passes the frame
//   check; it is returned only when no whole reply starts within its span,
//   nor anywhere else the read took in;
// - "" means neither kind was there, and everything available was read;
// - never a frame for another command.
// And the exchanges are walked through a model of their rules, write by
// write: before a request on a link in doubt comes the barrier (the input
// drained and looked at, the ping sent and answered whole), and the request
// is sent only when the ping was answered, with the bytes after the ping's
// reply still to read; on a link that has sent a request, every byte that
// waits is drained before a request, and when the drained bytes end within
// three bytes after a SOF, the drain also awaits the rest of that frame's
// head (SOF, LEN, CMD0, CMD1), so that only the bytes after it may still
// come (a start whose head does not come is left for the next read);
// NoReplyError is thrown exactly at the third unanswered ping in a
// row, and nothing is sent after it; a request sent with Attempts::Twice is
// sent at most twice, with a barrier between; settle always runs the
// barrier. The model keeps, per reply command and since the last answered
// barrier ping, the requests that took a usable reply of it and how many of
// its requests went without any reply text (a damaged reply counts as its
// request's own, among the bytes passed over); no ping's once a barrier
// sends its own. Every frame head (SOF, LEN, CMD0, CMD1) among the bytes
// passed over on the way to a reply, what a drain took and what came before
// a barrier ping's reply is the late reply of one that went without, while
// there is one, and else answers again every request that took a reply of
// its command; is_doubted is checked against that.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/reply_reader.h"
#include "device/serial_link.h"

namespace {

// Longer than any run of this target: deadlines never end a read, only the
// end of what has arrived does.
constexpr int kReadTimeoutMs = 600000;
constexpr int kPingReply0 = 0x61;
constexpr int kPingReply1 = 0x01;
constexpr int kPingReply = kPingReply0 << 8 | kPingReply1;
// SOF, LEN, CMD0 and CMD1: the head of a frame, which tells its command.
constexpr int kHeadBytes = 4;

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

// One write of the tool: what there was to read just before it, the burst it
// let in (of which the last `late` bytes came late), and everything there was
// to read right after it.
struct Write {
    QByteArray bytes;
    QByteArray before;
    QByteArray burst;
    QByteArray available;
    int late = 0;
};

class BurstLink : public SerialLink {
public:
    explicit BurstLink(Input& input) : input_(input) {}

    void write_bytes(const QByteArray& bytes) override {
        // The late bytes of the last burst have all come by now.
        pending_ += late_;
        late_.clear();
        const QByteArray before = available();
        const QByteArray burst = input_.burst();
        const int late = std::min(late_bytes, static_cast<int>(burst.size()));
        pending_ += burst.left(burst.size() - late);
        late_ = burst.right(late);
        writes.push_back(Write{bytes, before, burst, available(), late});
    }

    QByteArray read_bytes(int count, int timeout_ms) override {
        // A read that waits gets late bytes until it has all it asked for.
        if (timeout_ms > 0 && pending_.size() < count) {
            const qsizetype come = std::min(count - pending_.size(), late_.size());
            pending_ += late_.left(come);
            late_.remove(0, come);
        }
        const QByteArray got = pending_.left(count);
        pending_.remove(0, got.size());
        return got;
    }

    int read_timeout_ms() const override { return kReadTimeoutMs; }

    // What a read that does not wait can find: bytes read ahead, then those
    // that came and were not read yet.
    QByteArray arrived() { return sync().unread + pending_; }
    // Bytes still on their way.
    const QByteArray& late() const { return late_; }
    // What the next read that waits can find.
    QByteArray available() { return arrived() + late_; }

    // How many of the last bytes of each burst come late.
    int late_bytes = 0;
    std::vector<Write> writes;

protected:
    // Discards what came; what is still on its way comes after.
    void discard_pending() override { pending_.clear(); }

private:
    Input& input_;
    QByteArray pending_;
    QByteArray late_;
};

unsigned char at(const QByteArray& bytes, int i) {
    return static_cast<unsigned char>(bytes[i]);
}

int size_of(const QByteArray& bytes) {
    return static_cast<int>(bytes.size());
}

// XOR of bytes [from, to).
unsigned char xor_of(const QByteArray& bytes, int from, int to) {
    unsigned char x = 0;
    for (int i = from; i < to; ++i) {
        x ^= at(bytes, i);
    }
    return x;
}

// The size a frame starting at `p` declares (LEN + 5); 0 when its LEN has
// not arrived.
int declared_size(const QByteArray& bytes, int p) {
    return size_of(bytes) - p >= 2 ? at(bytes, p + 1) + 5 : 0;
}

// A start of frame at `p` with at least its LEN, whose command bytes, as far
// as they have arrived, are `cmd0` `cmd1`.
bool names(const QByteArray& bytes, int p, int cmd0, int cmd1) {
    const int n = size_of(bytes) - p;
    return at(bytes, p) == kSof && n >= 2 && (n < 3 || at(bytes, p + 2) == cmd0) &&
           (n < 4 || at(bytes, p + 3) == cmd1);
}

// A frame naming `cmd0` `cmd1` at `p` that arrived whole.
bool whole_at(const QByteArray& bytes, int p, int cmd0, int cmd1) {
    return names(bytes, p, cmd0, cmd1) && size_of(bytes) - p >= declared_size(bytes, p);
}

// The size of the frame at `p` when it is whole with the command `cmd0`
// `cmd1` and a good FCS; else 0.
int good_frame_at(const QByteArray& bytes, int p, int cmd0, int cmd1) {
    if (!whole_at(bytes, p, cmd0, cmd1)) {
        return 0;
    }
    const int size = declared_size(bytes, p);
    return xor_of(bytes, p + 1, p + size - 1) == at(bytes, p + size - 1) ? size : 0;
}

// The bytes of a frame naming `cmd0` `cmd1` at `p` as far as they go (its
// declared size at most) when they are no whole good frame and their text
// would fail the commands' frame check (fewer than three bytes after the
// SOF, or a last byte other than the XOR of the rest): how many, else 0. A
// frame cut short whose last byte happens to pass as its FCS is no reply at
// all.
int damaged_frame_at(const QByteArray& bytes, int p, int cmd0, int cmd1) {
    if (!names(bytes, p, cmd0, cmd1)) {
        return 0;
    }
    const int size = std::min(size_of(bytes) - p, declared_size(bytes, p));
    const bool passes = size >= 4 && xor_of(bytes, p + 1, p + size - 1) == at(bytes, p + size - 1);
    return passes ? 0 : size;
}

// The command (CMD0 << 8 | CMD1) of every start of frame in `bytes` whose
// head (SOF, LEN, CMD0, CMD1) is there, in order: whole and good, whole and
// damaged, or cut off by their end.
std::vector<int> commands_in(const QByteArray& bytes) {
    std::vector<int> found;
    for (int p = 0; p + kHeadBytes <= size_of(bytes); ++p) {
        if (at(bytes, p) == kSof) {
            found.push_back(at(bytes, p + 2) << 8 | at(bytes, p + 3));
        }
    }
    return found;
}

QByteArray frame_of(const QString& text) {
    return QByteArray(1, static_cast<char>(kSof)) + QByteArray::fromHex(text.toLatin1());
}

QString text_of(const QByteArray& frame) {
    return QString::fromLatin1(frame.mid(1).toHex());
}

// What a read of a frame with `cmd0` `cmd1` may find among `available`.
struct Expected {
    QByteArray available;
    // The first whole good frame that does not end within an earlier whole
    // frame naming the command whose FCS fails.
    int good = -1;
    int good_size = 0;
    // The first damaged frame, and how many of its bytes there are.
    int damaged = -1;
    int damaged_size = 0;

    // A whole reply comes before the damaged one or starts within its span,
    // so the read reaches it.
    bool must_be_whole() const {
        return good >= 0 && (damaged < 0 || good < damaged + damaged_size);
    }
    bool may_be_whole() const { return good >= 0; }
    QString good_text() const { return text_of(available.mid(good, good_size)); }
    QString damaged_text() const { return text_of(available.mid(damaged, damaged_size)); }
    // How far a read that came back without a whole reply took in: at least
    // the whole damaged frame, and never as far as the whole reply's start.
    int least_taken() const { return damaged >= 0 ? damaged + damaged_size : size_of(available); }
    int most_taken() const { return good >= 0 ? good : size_of(available); }
};

Expected expected_read(const QByteArray& available, int cmd0, int cmd1) {
    Expected e;
    e.available = available;
    int fence = -1;  // the furthest end of a whole frame naming the command with a failing FCS
    for (int p = 0; p < size_of(available); ++p) {
        if (!names(available, p, cmd0, cmd1)) {
            continue;
        }
        const int good = good_frame_at(available, p, cmd0, cmd1);
        if (e.good < 0 && good > 0 && p + good > fence) {
            e.good = p;
            e.good_size = good;
        }
        if (e.damaged < 0) {
            if (const int damaged = damaged_frame_at(available, p, cmd0, cmd1)) {
                e.damaged = p;
                e.damaged_size = damaged;
            }
        }
        if (whole_at(available, p, cmd0, cmd1) && good == 0) {
            fence = std::max(fence, p + declared_size(available, p));
        }
    }
    return e;
}

// Checks one read's outcome against `e`: its reply text (when the caller
// shows it; wait_for_frame shows whole frames only) and whether it came
// whole, and, when known, `left`, what the link held for the next read
// afterwards. Returns how many of the available bytes the read took in, or
// -1 when `left` is unknown.
int check_read(const Expected& e, const QString* text, bool whole, const QByteArray* left) {
    if (text != nullptr) {
        expect(text->toLatin1().toLower() == text->toLatin1() &&
                   frame_of(*text).toHex() == "fe" + text->toLatin1(),
               "the reply text is not lower-case hex");
    }
    const int taken = left != nullptr ? size_of(e.available) - size_of(*left) : -1;
    if (left != nullptr) {
        expect(e.available.endsWith(*left), "the bytes kept are not the last of those available");
    }
    if (whole) {
        expect(e.may_be_whole(), "a whole reply where the input holds none outside a damaged one");
        if (text != nullptr) {
            expect(*text == e.good_text(),
                   "the reply taken is not the first whole answer outside a damaged one");
            expect(reply_fcs_ok(*text), "a whole reply fails its frame check");
        }
        expect(left == nullptr || taken == e.good + e.good_size,
               "the bytes kept are not those after the reply");
        return taken;
    }
    expect(!e.must_be_whole(), "a whole reply within reach was not taken");
    if (text != nullptr) {
        if (e.damaged >= 0) {
            expect(*text == e.damaged_text(),
                   "a damaged reply that is not the first damaged frame naming the request");
            expect(!reply_fcs_ok(*text), "a damaged or short reply passes its frame check");
        } else {
            expect(text->isEmpty(), "a reply where the input holds none");
        }
    }
    expect(left == nullptr || (taken >= e.least_taken() && taken <= e.most_taken()),
           "a read without a whole reply stopped short of the damaged one's end or went past "
           "a whole one");
    return taken;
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

int reply_command(const QByteArray& request) {
    return reply_cmd0(request) << 8 | reply_cmd1(request);
}

// What a drain looks at when `arrived` has come and `late` is on its way:
// all that came and, when that ends within three bytes after a SOF, as many
// late bytes as the head of that frame lacks. When the head is still not
// whole, the frame's start is not looked at but kept for the next read.
// `kept` gets what the drain leaves: that start, and the late bytes it did
// not take.
QByteArray drained(const QByteArray& arrived, const QByteArray& late, QByteArray& kept) {
    const int sof = static_cast<int>(arrived.lastIndexOf(static_cast<char>(kSof)));
    const int after_sof = size_of(arrived) - sof;
    const int awaited =
        sof >= 0 && after_sof < kHeadBytes ? std::min(kHeadBytes - after_sof, size_of(late)) : 0;
    QByteArray taken = arrived + late.left(awaited);
    kept = late.mid(awaited);
    if (sof >= 0 && size_of(taken) - sof < kHeadBytes) {
        kept.prepend(taken.mid(sof));
        taken.truncate(sof);
    }
    return taken;
}

// What the model cannot always tell for sure: the requests doubted, and for
// each reply command how many of its requests went without any reply since
// the last barrier (their replies may still come late).
struct Standing {
    std::set<quint64> doubted;
    std::map<int, int> owed;

    bool operator==(const Standing& other) const {
        return doubted == other.doubted && owed == other.owed;
    }
};

// More standings than this and the model stops checking is_doubted for the
// rest of the input rather than take long.
constexpr std::size_t kMostStandings = 256;

// The exchanges' rules, kept beside the link's own bookkeeping.
struct Model {
    bool in_doubt = false;
    // Barrier pings in a row without a whole reply.
    int missed = 0;
    // Requests sent on the link (send_and_read and send_without_reply).
    quint64 requests = 0;
    // For each reply command (CMD0 << 8 | CMD1), the requests that got a
    // usable reply of it since the last barrier that was answered (no ping
    // once a barrier sends its own).
    std::map<int, std::vector<quint64>> answered;
    // Each way things may stand, when the model cannot tell how far a read
    // took in; one at least.
    std::vector<Standing> standings = {Standing{}};
    // Too many ways: is_doubted is no longer checked.
    bool lost_track = false;
    // Requests whose doubt this step may have changed.
    std::vector<quint64> looked;

    // Looks at `stale`, bytes that came after the replies taken before and
    // cannot answer a request not sent yet: each frame of a command is the
    // late reply of a request of it that went without one, when there is
    // such a request; else it answers again every request that took a reply
    // of that command.
    void look_in(Standing& standing, const QByteArray& stale) {
        for (const int command : commands_in(stale)) {
            int& owed = standing.owed[command];
            if (owed > 0) {
                --owed;
                continue;
            }
            const auto it = answered.find(command);
            if (it == answered.end()) {
                continue;
            }
            for (const quint64 serial : it->second) {
                looked.push_back(serial);
                standing.doubted.insert(serial);
            }
        }
    }

    void look_at(const QByteArray& stale) {
        for (Standing& standing : standings) {
            look_in(standing, stale);
        }
    }

    void owe(int command) {
        for (Standing& standing : standings) {
            ++standing.owed[command];
        }
    }

    void forget(int command) {
        answered.erase(command);
        for (Standing& standing : standings) {
            standing.owed.erase(command);
        }
    }

    void forget_all() {
        answered.clear();
        for (Standing& standing : standings) {
            standing.owed.clear();
        }
    }
};

// A read without a whole reply that was not the last of its call, so that
// how far it took in is not known.
struct OpenRead {
    Expected read;
    // How many of the last bytes available to it came late.
    int late = 0;
    // The reply command owed once the bytes it took in were looked at (it
    // came without any reply text), or -1.
    int owes = -1;
};

// Walks through the writes one call made, as the model says they go.
struct Walk {
    Model& model;
    const std::vector<Write>& writes;
    // What waited on the link when the call began: what had come, and what
    // was still on its way.
    QByteArray arrived;
    QByteArray late;
    // The call's last read when it is open; then what waits is the rest of
    // what that read had.
    std::optional<OpenRead> open = std::nullopt;
    std::size_t next = 0;

    bool more() const { return next < writes.size(); }
    bool next_is(const QByteArray& bytes) const { return more() && writes[next].bytes == bytes; }
};

// What waits before a write: on a link that has sent a request it is drained
// and looked at; nothing is discarded unseen. Checks that the write came
// with `before` waiting: what the drain left, or everything when nothing was
// drained.
void walk_drain(Walk& walk, const QByteArray& before, const char* what) {
    Model& model = walk.model;
    const bool drains = model.requests > 0;
    if (!walk.open) {
        QByteArray kept = walk.arrived + walk.late;
        if (drains) {
            model.look_at(drained(walk.arrived, walk.late, kept));
        }
        expect(before == kept, what);
        return;
    }
    // The open read passed over all it took in and the drain takes in what
    // it left: each extent the read may have had is one way things may
    // stand, if the late bytes it leaves are those the write found.
    const OpenRead open = *walk.open;
    walk.open.reset();
    const QByteArray& bytes = open.read.available;
    const int late_from = size_of(bytes) - open.late;
    std::vector<Standing> ways;
    for (const Standing& from : model.standings) {
        for (int taken = open.read.least_taken(); taken <= open.read.most_taken(); ++taken) {
            const int split = std::max(taken, late_from);
            Standing way = from;
            model.look_in(way, bytes.left(taken));
            if (open.owes >= 0) {
                ++way.owed[open.owes];
            }
            QByteArray kept = bytes.mid(taken);
            if (drains) {
                model.look_in(way,
                              drained(bytes.mid(taken, split - taken), bytes.mid(split), kept));
            }
            if (kept == before && std::find(ways.begin(), ways.end(), way) == ways.end()) {
                ways.push_back(way);
            }
        }
    }
    expect(!ways.empty(), what);
    model.standings = ways;
}

enum class Barrier { Answered, Unanswered, Lost };

// The barrier, up to the ping's read. `answered_seen` tells whether the call
// went on as if the ping was answered, for a read that may go either way;
// `left` is what the link held after the ping's read when that is known. On
// an answer, `after_ping` gets the bytes that followed the ping's reply.
Barrier walk_barrier(Walk& walk, bool answered_seen, const QByteArray* left,
                     QByteArray& after_ping) {
    Model& model = walk.model;
    expect(walk.next_is(ping_request()), "no barrier ping where one was due");
    const Write& ping = walk.writes[walk.next++];
    walk_drain(walk, ping.before,
               "the barrier kept input from before its ping other than late bytes past the head "
               "of a frame its drain awaited, or a frame's start whose head did not come");
    // Ping replies before this ping's own answer earlier pings.
    model.forget(kPingReply);
    const Expected e = expected_read(ping.available, kPingReply0, kPingReply1);
    const bool answered = e.must_be_whole() || (e.may_be_whole() && answered_seen);
    const int taken = check_read(e, nullptr, answered, answered ? nullptr : left);
    if (answered) {
        model.look_at(ping.available.left(e.good));
        // All that answers earlier requests came before this reply.
        model.forget_all();
        model.in_doubt = false;
        model.missed = 0;
        after_ping = ping.available.mid(e.good + e.good_size);
        return Barrier::Answered;
    }
    if (taken >= 0) {
        model.look_at(ping.available.left(taken));
    } else {
        walk.open = OpenRead{e, ping.late};
    }
    model.in_doubt = true;
    return ++model.missed >= kRequestsWithoutReplyLimit ? Barrier::Lost : Barrier::Unanswered;
}

struct Attempt {
    bool lost = false;
    bool sent = false;
    bool usable = false;
    quint64 serial = 0;
    Expected reply;
};

// Brings the link in step as the model says and checks the write of
// `request` that must follow. `left` as for walk_barrier. False when
// the barrier failed and nothing may be sent (`lost` when NoReplyError is
// due).
bool walk_ready(Walk& walk, const QByteArray& request, const QByteArray* left, bool& lost) {
    Model& model = walk.model;
    if (model.in_doubt) {
        // The request written right after the ping shows the ping answered;
        // after an unanswered one comes nothing, or a second attempt's ping.
        const std::size_t after = walk.next + 1;
        const bool answered_seen =
            after < walk.writes.size() && walk.writes[after].bytes == request;
        QByteArray after_ping;
        const Barrier b = walk_barrier(walk, answered_seen, left, after_ping);
        lost = b == Barrier::Lost;
        if (b != Barrier::Answered) {
            return false;
        }
        expect(walk.next_is(request), "a request not sent after its ping's reply");
        expect(walk.writes[walk.next].before == after_ping,
               "a request sent after a barrier with input waiting other than that after the "
               "ping's reply");
    } else {
        expect(!walk.open, "the model lost track of a read");
        expect(walk.next_is(request), "a request not sent on a link in step");
        walk_drain(walk, walk.writes[walk.next].before,
                   "a request sent on a link in step with input waiting other than late bytes "
                   "past the head of a frame its drain awaited, or a frame's start whose head "
                   "did not come");
    }
    ++model.requests;
    return true;
}

// One attempt of a send_and_read. `last` when no other attempt can follow;
// `usable_seen` is the usable flag the call returned; `left` as for
// walk_barrier.
Attempt walk_attempt(Walk& walk, const QByteArray& request, bool last, bool usable_seen,
                     const QByteArray* left) {
    Model& model = walk.model;
    Attempt a;
    if (!walk_ready(walk, request, last ? left : nullptr, a.lost)) {
        return a;
    }
    const Write& w = walk.writes[walk.next++];
    a.sent = true;
    a.serial = model.requests;
    a.reply = expected_read(w.available, reply_cmd0(request), reply_cmd1(request));
    // A first attempt without a usable reply is followed by a second one,
    // which starts with a write.
    const bool seen = last ? usable_seen : !walk.more();
    a.usable = a.reply.must_be_whole() || (a.reply.may_be_whole() && seen);
    // The bytes the read passed over on the way to its reply, or all it
    // took in when there was none.
    const int command = reply_command(request);
    if (a.usable) {
        model.look_at(w.available.left(a.reply.good));
        model.answered[command].push_back(a.serial);
        return a;
    }
    // A damaged reply is among the bytes passed over, as this request's own
    // reply rather than a second one; a request without any reply text owes
    // one that may still come.
    const QByteArray damaged = a.reply.damaged >= 0
                                   ? w.available.mid(a.reply.damaged, a.reply.damaged_size)
                                   : QByteArray();
    const std::vector<int> in_damaged = commands_in(damaged);
    if (std::find(in_damaged.begin(), in_damaged.end(), command) != in_damaged.end()) {
        model.owe(command);
    }
    const int owes = damaged.isEmpty() ? command : -1;
    if (!last) {
        walk.open = OpenRead{a.reply, w.late, owes};
    } else {
        if (left != nullptr && w.available.endsWith(*left)) {
            model.look_at(w.available.left(size_of(w.available) - size_of(*left)));
        }
        if (owes >= 0) {
            model.owe(owes);
        }
    }
    model.in_doubt = true;
    return a;
}

// Checks is_doubted for the requests whose doubt this step may have changed
// and the last few, and keeps the ways things may stand that agree with it.
void check_doubts(const BurstLink& link, Model& model) {
    std::vector<quint64> serials = model.looked;
    model.looked.clear();
    if (model.lost_track) {
        return;
    }
    for (quint64 s = model.requests; s > 0 && s + 4 > model.requests; --s) {
        serials.push_back(s);
    }
    serials.push_back(0);
    serials.push_back(model.requests + 1);
    std::vector<Standing> agreeing;
    for (const Standing& standing : model.standings) {
        const bool agrees = std::all_of(serials.begin(), serials.end(), [&](quint64 s) {
            return is_doubted(link, s) == (standing.doubted.count(s) > 0);
        });
        if (agrees && std::find(agreeing.begin(), agreeing.end(), standing) == agreeing.end()) {
            agreeing.push_back(standing);
        }
    }
    expect(!agreeing.empty(), "is_doubted does not tell the second frames answering a request");
    model.standings = agreeing;
    if (agreeing.size() > kMostStandings) {
        model.lost_track = true;
        model.standings.resize(1);
    }
}

// One send_and_read; false once the link was given up.
bool exchange(BurstLink& link, Model& model, const QByteArray& request, Attempts attempts) {
    link.writes.clear();
    Walk walk{model, link.writes, link.arrived(), link.late()};
    Exchange got;
    bool gave_up = false;
    try {
        got = send_and_read(link, request, attempts);
    } catch (const NoReplyError&) {
        gave_up = true;
    }
    const QByteArray left = link.available();
    const bool twice = attempts == Attempts::Twice;

    const Attempt first = walk_attempt(walk, request, !twice, got.usable, &left);
    Attempt result = first;
    bool lost = first.lost;
    // Whether the result's read was the call's last, so that `left` is what
    // it kept.
    bool read_last = true;
    if (twice && !lost && !first.usable) {
        // The second attempt starts with the barrier, whose drain takes in
        // what the first one's last read left.
        expect(walk.open.has_value(), "the model lost track of a read");
        const Attempt second = walk_attempt(walk, request, true, got.usable, &left);
        lost = second.lost;
        read_last = second.sent;
        if (second.sent) {
            result = second;
        }
    }
    expect(!walk.more(), "more was sent than the exchange allows");
    expect(gave_up == lost,
           "NoReplyError not thrown exactly at the third barrier ping in a row without a reply");
    if (gave_up) {
        return false;
    }
    expect(got.serial == result.serial, "the exchange's serial is not its request's number");
    expect(got.usable == result.usable, "the exchange's usable flag is not what its read found");
    if (result.sent) {
        check_read(result.reply, &got.reply, got.usable, read_last ? &left : nullptr);
    } else {
        expect(got.reply.isEmpty(), "a reply to a request that was not sent");
    }
    check_doubts(link, model);
    return true;
}

// A settle; false once the link was given up.
bool settle_step(BurstLink& link, Model& model) {
    link.writes.clear();
    Walk walk{model, link.writes, link.arrived(), link.late()};
    bool settled = false;
    bool gave_up = false;
    try {
        settled = settle(link);
    } catch (const NoReplyError&) {
        gave_up = true;
    }
    const QByteArray left = link.available();
    QByteArray after_ping;
    const Barrier b = walk_barrier(walk, settled, &left, after_ping);
    expect(!walk.more(), "settle sent more than its ping");
    expect(gave_up == (b == Barrier::Lost),
           "NoReplyError not thrown exactly at the third barrier ping in a row without a reply");
    if (gave_up) {
        return false;
    }
    expect(settled == (b == Barrier::Answered),
           "settle's result is not whether the ping was answered");
    expect(!settled || left == after_ping, "settle did not keep the bytes after the ping's reply");
    check_doubts(link, model);
    return true;
}

// A reset and the wait for its indication; false once the link was given up.
bool reset(BurstLink& link, Model& model) {
    const QByteArray request = request_finish(request_start(0x01, 0x41, 0x00) + '\x01');
    link.writes.clear();
    Walk walk{model, link.writes, link.arrived(), link.late()};
    bool sent = false;
    bool gave_up = false;
    try {
        sent = send_without_reply(link, request);
    } catch (const NoReplyError&) {
        gave_up = true;
    }
    const QByteArray left = link.available();
    bool lost = false;
    const bool ready = walk_ready(walk, request, &left, lost);
    if (ready) {
        ++walk.next;
    }
    expect(!walk.more(), "more was sent than a reset");
    expect(gave_up == lost,
           "NoReplyError not thrown exactly at the third barrier ping in a row without a reply");
    if (gave_up) {
        return false;
    }
    expect(sent == ready, "send_without_reply's result is not whether the reset was sent");
    check_doubts(link, model);

    const Expected e = expected_read(link.available(), 0x41, 0x80);
    const QString indication = wait_for_frame(link, 0x41, 0x80, kReadTimeoutMs);
    const QByteArray after = link.available();
    check_read(e, indication.isEmpty() ? nullptr : &indication, !indication.isEmpty(), &after);
    return true;
}

// A read without a request sent and without bookkeeping: read_response, or
// read_reply_to with the bytes it passed over.
void read_only(BurstLink& link, Model& model, const QByteArray& request, bool with_passed) {
    link.writes.clear();
    const QByteArray available = link.available();
    const Expected e = expected_read(available, reply_cmd0(request), reply_cmd1(request));
    if (with_passed) {
        const FrameRead got = read_reply_to(link, request);
        const QByteArray left = link.available();
        const int taken = check_read(e, &got.text, got.whole, &left);
        expect(got.passed == available.left(got.whole ? e.good : taken),
               "the bytes passed over are not those before the reply or all those taken");
    } else {
        const QString reply = read_response(link, request);
        const QByteArray left = link.available();
        check_read(e, &reply, !reply.isEmpty() && reply_fcs_ok(reply), &left);
    }
    expect(link.writes.empty(), "a read wrote to the link");
    check_doubts(link, model);
}

}  // namespace

// A step byte: `% 8` chooses what is done; bit 3 then chooses between two
// kinds of it; `>> 4` is how many of the last bytes of each burst the step
// lets in come late.
//   0-5  send_and_read of request 0-5 (0 ping, 1 OSAL read, 2 OSAL length,
//        3 multi-page read, 4 OSAL write, 5 commissioning); bit 3: with
//        Attempts::Twice (not for the ping)
//   6    a reset and the wait for its indication; bit 3: settle instead
//   7    a read of request `(byte >> 4) % 6`'s reply without sending: with
//        read_response; bit 3: with read_reply_to
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<QByteArray> kRequests = requests();
    const int count = static_cast<int>(kRequests.size());
    Input input(data, size);
    BurstLink link(input);
    Model model;
    while (!input.empty()) {
        const int step = input.byte();
        const int kind = step % 8;
        const bool other = (step & 0x08) != 0;
        link.late_bytes = step >> 4;
        bool going = true;
        if (kind < count) {
            const Attempts attempts = other && kind != 0 ? Attempts::Twice : Attempts::Once;
            going = exchange(link, model, kRequests[static_cast<std::size_t>(kind)], attempts);
        } else if (kind == count) {
            going = other ? settle_step(link, model) : reset(link, model);
        } else {
            read_only(link, model, kRequests[static_cast<std::size_t>((step >> 4) % count)], other);
        }
        if (!going) {
            break;
        }
    }
    return 0;
}
