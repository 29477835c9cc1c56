#include "device/reply_reader.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "device/frames.h"
#include "device/serial_link.h"

namespace {

// The input being searched, with the time each byte was taken from the port.
class Input {
public:
    Input(SerialLink& port, QByteArray ahead)
        : port_(port), bytes_(std::move(ahead)), arrived_(bytes_.size(), 0) {
        clock_.start();
    }

    const QByteArray& bytes() const { return bytes_; }
    int size() const { return static_cast<int>(bytes_.size()); }
    unsigned char at(int i) const { return static_cast<unsigned char>(bytes_[i]); }
    qint64 arrived(int i) const { return arrived_[static_cast<std::size_t>(i)]; }

    // Takes up to `count` more bytes, waiting until `until` (ms since the read
    // began) for the first of them. False when none came in time.
    bool take(int count, qint64 until) {
        const qint64 left = until - clock_.elapsed();
        if (count <= 0 || left <= 0) {
            return false;
        }
        QByteArray got = port_.read_bytes(1, static_cast<int>(left));
        if (got.isEmpty()) {
            return false;
        }
        // The rest of a burst is already here; taking it in one go keeps the
        // arrival times true without a read per byte.
        if (count > 1) {
            got.append(port_.read_bytes(count - 1, 0));
        }
        bytes_.append(got);
        arrived_.insert(arrived_.end(), static_cast<std::size_t>(got.size()), clock_.elapsed());
        return true;
    }

    void clear() {
        bytes_.clear();
        arrived_.clear();
    }

private:
    SerialLink& port_;
    QByteArray bytes_;
    std::vector<qint64> arrived_;
    QElapsedTimer clock_;
};

QString reply_text(const QByteArray& frame) {
    return QString::fromLatin1(frame.mid(1).toHex());
}

bool good_fcs(const QByteArray& frame) {
    unsigned char fcs = 0;
    for (int i = 1; i + 1 < frame.size(); ++i) {
        fcs ^= static_cast<unsigned char>(frame[i]);
    }
    return fcs == static_cast<unsigned char>(frame[frame.size() - 1]);
}

}  // namespace

FrameRead read_frame(SerialLink& port, int cmd0, int cmd1, int start_ms) {
    const qint64 start_deadline = start_ms;
    const qint64 rest_ms = port.read_timeout_ms();
    LinkSync& sync = port.sync();
    Input in(port, sync.unread);
    sync.unread.clear();

    FrameRead damaged;  // the first damaged frame that named the wanted command
    QByteArray passed;  // bytes passed over so far and dropped from `in`
    // The end of a damaged reply that arrived whole: a frame that ends within
    // it is part of its value, never the reply.
    int fence = -1;
    int pos = 0;
    for (;;) {
        while (pos < in.size() && in.at(pos) != kSof) {
            ++pos;
        }
        if (pos >= in.size()) {
            passed.append(in.bytes());
            fence -= in.size();
            in.clear();
            pos = 0;
            // Once the reply came damaged, nothing better is on its way.
            if (!damaged.text.isEmpty() || !in.take(1, start_deadline)) {
                break;
            }
            continue;
        }

        // A start of frame: the frame has the read timeout from its start to
        // arrive whole, counted from the first wait's end at the latest.
        const qint64 frame_deadline = std::min(in.arrived(pos), start_deadline) + rest_ms;
        auto whole_size = [&] { return in.size() - pos >= 2 ? in.at(pos + 1) + 5 : 2; };
        auto have = [&] { return in.size() - pos; };
        auto names_wanted = [&] {
            return (have() < 3 || in.at(pos + 2) == cmd0) && (have() < 4 || in.at(pos + 3) == cmd1);
        };
        // Wait for the frame while it may still be the wanted one.
        while (have() < whole_size() && names_wanted()) {
            if (!in.take(pos + whole_size() - in.size(), frame_deadline)) {
                break;
            }
        }
        const QByteArray frame = in.bytes().mid(pos, whole_size());
        const bool arrived_whole = have() >= whole_size() && whole_size() > 2;
        const bool good = arrived_whole && good_fcs(frame);
        if (names_wanted() && good && pos + whole_size() > fence) {
            passed.append(in.bytes().left(pos));
            sync.unread = in.bytes().mid(pos + frame.size());
            return FrameRead{reply_text(frame), true, passed};
        }
        if (names_wanted() && have() >= 2) {
            // A frame cut short whose last byte happens to match the check of
            // the bytes before it would pass the commands' frame check: it is
            // passed over like a false start, never returned as a reply.
            if (damaged.text.isEmpty() && !reply_fcs_ok(reply_text(frame))) {
                damaged.text = reply_text(frame);
            }
            // The damaged reply itself: no frame that its value holds is
            // taken. One that starts in it and ends past it may be the reply
            // after a reply cut short.
            if (arrived_whole) {
                fence = std::max(fence, pos + whole_size());
            }
        }
        // A false start, or a frame cut short. Looking again from the byte
        // after its SOF, rather than after the frame it seemed to be, never
        // lets a stray byte swallow the reply behind it.
        ++pos;
    }
    damaged.passed = passed;
    return damaged;
}

FrameRead read_reply_to(SerialLink& port, const QByteArray& request) {
    const int command = reply_command_of(request);
    return read_frame(port, command >= 0 ? command >> 8 : -1, command >= 0 ? command & 0xFF : -1,
                      port.read_timeout_ms());
}

int reply_command_of(const QByteArray& request) {
    if (request.size() < 4) {
        return -1;
    }
    return (static_cast<unsigned char>(request[2]) | 0x40) << 8 |
           static_cast<unsigned char>(request[3]);
}

QList<int> frame_commands(const QByteArray& bytes) {
    QList<int> commands;
    const int size = static_cast<int>(bytes.size());
    for (int pos = 0; pos + 4 <= size; ++pos) {
        const auto at = [&](int i) { return static_cast<unsigned char>(bytes[pos + i]); };
        if (at(0) != kSof) {
            continue;
        }
        // Whole or not, good or damaged: a frame of that command came.
        commands.append(at(2) << 8 | at(3));
    }
    return commands;
}
