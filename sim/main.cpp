// tessarel-sim: a simulated coordinator on a pseudo-terminal (see --help).

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "announce.h"
#include "coordinator.h"
#include "frame_codec.h"
#include "nv_memory.h"
#include "options.h"

namespace sim {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// 115200 baud, 8N1: ten bit times per byte.
constexpr nanoseconds kByteTime{1'000'000'000LL * 10 / 115200};
// How long the last answer may wait for the tool to read it before a hang-up.
constexpr milliseconds kHangupDrain{2000};
// How long after the hang-up starts an empty terminal input is trusted as read, when no reply was
// ever seen waiting there (see drained).
constexpr milliseconds kHangupGrace{100};

// Self-pipe: the handler writes signal numbers into [1], and the loop polls [0].
int g_signal_pipe[2] = {-1, -1};

// Does only async-signal-safe work: one byte per signal, with errno kept for the code it
// interrupted. The pipe is non-blocking, so a full pipe drops the byte instead of hanging the
// handler.
extern "C" void on_signal(int sig) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(g_signal_pipe[1], &b, 1);
    errno = saved;
}

// Must run before the Simulator's loop polls g_signal_pipe[0]. A signal makes ppoll return with
// EINTR, which the loop treats as a wake-up. SIGPIPE is ignored so that a write to a closed
// terminal fails with an error instead of ending the process.
bool install_signals(std::string& error) {
    if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
        sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// One piece of queued output: its bytes go to the terminal once `due` is reached.
struct Pending {
    Clock::time_point due;
    std::uint64_t seq = 0;
    Bytes bytes;
    bool answer = false;  // counts towards --hangup-after
};

// Rebuilds a reply with its first data byte replaced by `status`. For a read that fails, only the
// status stays; a read that succeeds with no other data gains a zero length byte. Example: a read
// reply with data 00 01 AA and status 0x0C becomes a frame whose data is 0C alone. A reply with no
// data gets the status as its only byte.
Bytes with_status(const Bytes& frame, std::uint8_t status, bool read) {
    // Built by assignment rather than push_back on an empty vector, which
    // GCC 12 at -O2 mistakes for a bad free.
    Bytes data(frame.begin() + 4, frame.end() - 1);
    if (data.empty()) {
        data.assign(1, status);
    }
    data[0] = status;
    if (read && status != 0x00) {
        data.resize(1);
    } else if (read && data.size() == 1) {
        data.push_back(0x00);  // a success without a value: length 0
    }
    return make_frame(frame[2], frame[3], data);
}

// Ties the terminal, the Coordinator and the fault options together. Input bytes become requests,
// each request becomes queued output with its fault effects and timing applied, and the queued
// output is written in due order, paced if asked.
class Simulator {
public:
    // struck_ holds one counter per fault, parallel to o_.faults.
    Simulator(Options options, NvMemory memory)
        : o_(std::move(options)), coordinator_(std::move(memory)), struck_(o_.faults.size(), 0) {}

    // Withdrawing and closing here as well covers an early return from run; both steps may be
    // repeated.
    ~Simulator() {
        announcement_.withdraw();
        for (FILE* f : {trace_, trace_sent_}) {
            if (f != nullptr) {
                std::fclose(f);
            }
        }
        close_terminal();
    }

    // Returns exit status 1 when setup fails. "ready" and the terminal path are printed and
    // flushed only once the link is announced, so a reader of stdout can open the terminal at
    // once. At a normal exit the memory is saved silently before the announcement goes.
    int run() {
        std::string error;
        if (!open_trace(o_.trace, trace_) || !open_trace(o_.trace_sent, trace_sent_)) {
            return 1;
        }
        if (!open_terminal(error) || !announcement_.announce(o_.name, pts_path_, error)) {
            return fail(error);
        }
        std::printf("ready %s\n", pts_path_.c_str());
        std::fflush(stdout);
        loop();
        save_memory(false);
        announcement_.withdraw();
        close_terminal();
        return 0;
    }

private:
    // Opens a trace file for appending, when one is asked for.
    static bool open_trace(const std::string& path, FILE*& file) {
        // An empty path means no trace: file stays null, and trace() then writes nothing.
        if (!path.empty()) {
            file = std::fopen(path.c_str(), "a");
            if (file == nullptr) {
                fail(path + ": " + std::strerror(errno));
                return false;
            }
        }
        return true;
    }

    static int fail(const std::string& message) {
        std::fprintf(stderr, "tessarel-sim: %s\n", message.c_str());
        return 1;
    }

    // Raw mode on the terminal end passes every byte on as sent, with no echo or line editing. The
    // master is made non-blocking, so a full terminal makes write fail with EAGAIN, which
    // pump_output turns into waiting for POLLOUT.
    bool open_terminal(std::string& error) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        const char* name = ptsname(master_);
        if (name == nullptr) {
            error = "ptsname failed";
            return false;
        }
        pts_path_ = name;
        // Holding the terminal end ourselves keeps the master from seeing a
        // hang-up each time the tool closes the port.
        slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) {
            error = pts_path_ + ": " + std::strerror(errno);
            return false;
        }
        termios t{};
        if (tcgetattr(slave_, &t) != 0) {
            error = pts_path_ + ": " + std::strerror(errno);
            return false;
        }
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(slave_, TCSANOW, &t);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Setting each descriptor to -1 lets both run and the destructor call this.
    void close_terminal() {
        if (slave_ >= 0) {
            close(slave_);
            slave_ = -1;
        }
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

    // on_request is true for a save asked for by SIGUSR1, which reports "saved" or "save-failed"
    // on stdout. The save at exit reports only errors, on stderr.
    void save_memory(bool on_request) {
        if (o_.save.empty()) {
            if (on_request) {
                std::fprintf(stderr, "tessarel-sim: no --save file to save to\n");
                std::printf("save-failed\n");
                std::fflush(stdout);
            }
            return;
        }
        std::string error;
        const bool ok = save_image(o_.save, coordinator_.memory(), error);
        if (!ok) {
            std::fprintf(stderr, "tessarel-sim: cannot save: %s\n", error.c_str());
        }
        if (on_request) {
            std::printf(ok ? "saved\n" : "save-failed\n");
            std::fflush(stdout);
        }
    }

    // Each turn handles finished frames and writes due output, then sleeps in ppoll until input, a
    // signal, writability, or the next timer from wait_time. Once hanging up, no more requests are
    // read, and the loop ends when the tool has read everything or hangup_deadline_ passes.
    void loop() {
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (booting(now)) {
                reader_.clear();  // whatever came before the reboot is lost with it
            }
            if (!hanging_up_) {
                for (const Frame& f : reader_.take(now)) {
                    on_request(f, now);
                }
                pump_output(now);
            }
            if (hanging_up_ && (drained(now) || now >= hangup_deadline_)) {
                return;
            }

            pollfd fds[2] = {{g_signal_pipe[0], POLLIN, 0}, {master_, 0, 0}};
            if (!hanging_up_) {
                // POLLOUT is asked for only after a write has hit EAGAIN; otherwise it would wake
                // the loop constantly.
                fds[1].events = POLLIN | (blocked_ ? POLLOUT : 0);
            }
            // Timed to the nanosecond: pacing and latency are only as true as
            // the wake-ups that carry them out.
            const std::optional<nanoseconds> wait = wait_time(now);
            timespec timeout{};
            if (wait) {
                // With no wait, ppoll blocks until input or a signal arrives.
                timeout.tv_sec = static_cast<time_t>(wait->count() / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(wait->count() % 1'000'000'000);
            }
            // EINTR is only a wake-up from a signal; the signal's pipe byte is read just below.
            if (ppoll(fds, 2, wait ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) {
                std::fprintf(stderr, "tessarel-sim: poll: %s\n", std::strerror(errno));
                return;
            }
            if ((fds[0].revents & POLLIN) != 0 && !handle_signals()) {
                return;
            }
            if ((fds[1].revents & POLLOUT) != 0) {
                blocked_ = false;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                std::uint8_t buf[4096];
                const ssize_t n = read(master_, buf, sizeof buf);
                const Clock::time_point at = Clock::now();
                // The time of the read decides, not the start of the turn: bytes that arrive
                // during a boot are thrown away, and the stale timer counts from when the bytes
                // came.
                if (n > 0 && !booting(at)) {
                    reader_.feed(buf, static_cast<std::size_t>(n), at);
                }
            }
        }
    }

    // False when the simulator is to stop.
    bool handle_signals() {
        // Reads up to 64 signals at once. Each SIGUSR1 saves and any other signal stops, but only
        // after the whole batch, so a save sent together with a stop still runs.
        unsigned char sigs[64];
        const ssize_t n = read(g_signal_pipe[0], sigs, sizeof sigs);
        bool keep_running = true;
        for (ssize_t i = 0; i < n; ++i) {
            if (sigs[i] == SIGUSR1) {
                save_memory(true);
            } else {
                keep_running = false;
            }
        }
        return keep_running;
    }

    // How long to wait for input before there is something else to do;
    // nothing when there is nothing else.
    std::optional<nanoseconds> wait_time(Clock::time_point now) const {
        // While hanging up, wake every 5 ms to check whether the tool has read the last bytes.
        if (hanging_up_) {
            return milliseconds(5);
        }
        std::optional<Clock::time_point> wake;
        auto consider = [&wake](Clock::time_point t) {
            if (!wake || t < *wake) {
                wake = t;
            }
        };
        Clock::time_point stale;
        if (reader_.stale_deadline(stale)) {
            consider(stale);
        }
        // While blocked, POLLOUT wakes the loop instead, so output times are not considered.
        // Unpaced output still pending asks for an immediate turn.
        if (!blocked_) {
            if (out_pos_ < out_.size()) {
                consider(o_.pace ? next_byte_at_ : now);
            } else if (!queue_.empty()) {
                consider(queue_.front().due);
            }
        }
        if (!wake) {
            return std::nullopt;
        }
        // Limited to the range 0 to 60 s: a time already past gives zero, and a far one is checked
        // again after a minute. Example: stale in 10 ms and queue front due in 30 ms give 10 ms.
        return std::clamp<nanoseconds>(*wake - now, nanoseconds(0), milliseconds(60000));
    }

    // Each line is flushed at once, so the trace keeps up with the traffic.
    static void trace(FILE* file, const Bytes& bytes) {
        if (file != nullptr) {
            std::fprintf(file, "%s\n", to_hex(bytes).c_str());
            std::fflush(file);
        }
    }

    // A booting device hears nothing.
    bool booting(Clock::time_point t) const { return t >= boot_start_ && t < boot_end_; }

    // Gathers the effects of every matching fault, asks the Coordinator for the answer, then
    // queues the answer with its timing. Faults combine: status, late and short each take the
    // first matching fault of their kind, while noise and unsolicited frames pile up in fault
    // order ahead of the reply.
    void on_request(const Frame& f, Clock::time_point now) {
        if (booting(now)) {
            return;
        }
        trace(trace_, f.raw);
        bool silent = false;
        bool bad_fcs = false;
        std::optional<int> status;
        std::optional<int> late;
        std::optional<int> short_to;
        bool duplicate = false;
        bool ignore_write = false;
        Bytes before;
        for (std::size_t i = 0; i < o_.faults.size(); ++i) {
            const Fault& fault = o_.faults[i];
            if (!fault.selector.matches(f)) {
                continue;
            }
            // A fault that has struck its count of requests no longer matches;
            // each match counts, even where another option of its kind wins.
            if (fault.strikes > 0) {
                if (struck_[i] >= fault.strikes) {
                    continue;
                }
                ++struck_[i];
            }
            switch (fault.kind) {
                case FaultKind::Silent:
                    silent = true;
                    break;
                case FaultKind::BadFcs:
                    bad_fcs = true;
                    break;
                case FaultKind::Status:
                    status = status.value_or(fault.number);
                    break;
                case FaultKind::Late:
                    late = late.value_or(fault.number);
                    break;
                case FaultKind::Short:
                    short_to = short_to.value_or(fault.number);
                    break;
                case FaultKind::Noise:
                    before.insert(before.end(), fault.bytes.begin(), fault.bytes.end());
                    break;
                case FaultKind::Unsolicited: {
                    const Bytes frame =
                        make_frame(fault.bytes[0], fault.bytes[1],
                                   Bytes(fault.bytes.begin() + 2, fault.bytes.end()));
                    before.insert(before.end(), frame.begin(), frame.end());
                    break;
                }
                case FaultKind::Duplicate:
                    duplicate = true;
                    break;
                case FaultKind::IgnoreWrite:
                    ignore_write = true;
                    break;
            }
        }
        // Memory stays unchanged when the device stays silent, when a failing status is forced, or
        // when a write is set to be ignored; the reply, if there is one, is still sent.
        const bool carry_out =
            !silent && (!status || *status == 0x00) && !(ignore_write && Coordinator::is_write(f));
        const Answer a = coordinator_.handle(f, carry_out);

        // Requests are served one after another: a request that arrives while an earlier answer is
        // still pending starts only when that answer is due. Example: latency 5 ms, late 10 ms and
        // busy_until_ 20 ms ahead give a due time 35 ms ahead.
        const Clock::time_point start = std::max(now, busy_until_);
        Clock::time_point due =
            start + milliseconds(o_.latency_ms) + milliseconds(late.value_or(0));
        if (a.reboots && !silent) {
            // The reset takes effect when the device gets to it; the reset
            // indication is its first word after booting.
            boot_start_ = due;
            // Input is ignored from due until boot_end_, and the reset indication goes out at
            // boot_end_.
            boot_end_ = due + milliseconds(o_.boot_ms);
            due = boot_end_;
        }
        // The next request waits for this one, including any boot.
        busy_until_ = due;

        // Noise and unsolicited frames go out together with the reply as one piece, and still go
        // out when the reply is silenced.
        Bytes out = before;
        Bytes reply;
        bool answer = false;
        if (a.reply && !silent) {
            reply = *a.reply;
            if (status) {
                // Applied in order: status, then FCS corruption, then truncation, so a shortened
                // reply may lose the corrupted byte.
                reply =
                    with_status(reply, static_cast<std::uint8_t>(*status), Coordinator::is_read(f));
            }
            if (bad_fcs) {
                reply.back() ^= 0xFF;
            }
            // Truncation only shortens; a length at or beyond the reply's size leaves it whole. A
            // length of 0 queues an empty answer, which still counts towards --hangup-after.
            if (short_to && static_cast<std::size_t>(*short_to) < reply.size()) {
                reply.resize(static_cast<std::size_t>(*short_to));
            }
            out.insert(out.end(), reply.begin(), reply.end());
            answer = true;
        }
        if (!out.empty() || answer) {
            enqueue(due, std::move(out), answer);
        }
        if (duplicate && answer) {
            // Right behind the reply, as output of its own: not the answer.
            enqueue(due, reply, false);
        }
        if (!silent) {
            // Later frames are timed from the answer's due time, not from now.
            for (const LaterFrame& later : a.later) {
                enqueue(due + later.after, later.frame, false);
            }
        }
    }

    // Keeps the queue sorted by due. upper_bound puts an entry after all others with the same due,
    // so equal times go out in the order they were queued.
    void enqueue(Clock::time_point due, Bytes bytes, bool answer) {
        Pending p{due, seq_++, std::move(bytes), answer};
        const auto at =
            std::upper_bound(queue_.begin(), queue_.end(), p,
                             [](const Pending& a, const Pending& b) { return a.due < b.due; });
        queue_.insert(at, std::move(p));
    }

    // Writes as much as is due. It takes the next Pending whose time has come and, with pacing,
    // gives each byte its slot of kByteTime, about 86.8 µs. It stops on EAGAIN, on a byte not yet
    // due, or when nothing in the queue is due.
    void pump_output(Clock::time_point now) {
        while (!blocked_) {
            if (out_pos_ >= out_.size()) {
                if (queue_.empty() || queue_.front().due > now) {
                    return;
                }
                out_ = std::move(queue_.front().bytes);
                out_answer_ = queue_.front().answer;
                queue_.erase(queue_.begin());
                out_pos_ = 0;
                if (!out_.empty()) {
                    trace(trace_sent_, out_);
                }
                // Without this, a line idle for a while would release a burst of bytes at once.
                if (o_.pace && next_byte_at_ < now) {
                    next_byte_at_ = now;  // the line was idle
                }
                if (out_.empty()) {
                    finished_one();
                    continue;
                }
            }
            std::size_t want = out_.size() - out_pos_;
            if (o_.pace) {
                if (next_byte_at_ > now) {
                    return;
                }
                // Byte slots already passed plus the current one: 200 µs after next_byte_at_ gives
                // 200 / 86.8 = 2, plus 1, so 3 bytes.
                const auto slots = static_cast<std::size_t>((now - next_byte_at_) / kByteTime) + 1;
                want = std::min(want, slots);
            }
            const ssize_t n = write(master_, out_.data() + out_pos_, want);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    blocked_ = true;
                    return;
                }
                if (errno == EINTR) {
                    continue;
                }
                out_pos_ = out_.size();  // the terminal failed: this output is lost
            } else {
                out_pos_ += static_cast<std::size_t>(n);
                if (o_.pace) {
                    next_byte_at_ += kByteTime * n;
                }
            }
            // While hanging up, nothing after the counted answer is written.
            if (out_pos_ >= out_.size()) {
                finished_one();
                if (hanging_up_) {
                    return;
                }
            }
        }
    }

    // Counts each answer once, when its last byte is written; other output does not count.
    // Reaching --hangup-after starts the hang-up, allowing kHangupDrain for the tool to read the
    // answer.
    void finished_one() {
        if (!out_answer_) {
            return;
        }
        out_answer_ = false;
        ++answers_sent_;
        if (o_.hangup_after > 0 && answers_sent_ >= o_.hangup_after) {
            hanging_up_ = true;
            hangup_deadline_ = Clock::now() + kHangupDrain;
        }
    }

    // True once the tool has read everything sent to the terminal. Bytes
    // written to the master reach the terminal's input a moment later, so an
    // empty input counts only after the last reply was seen waiting there, or
    // after a grace period long enough for it to have arrived.
    bool drained(Clock::time_point now) {
        // FIONREAD on the terminal end gives the bytes the tool has not yet read. If the call
        // fails, the terminal is taken as drained.
        int waiting = 0;
        if (ioctl(slave_, FIONREAD, &waiting) != 0) {
            return true;
        }
        if (waiting > 0) {
            reply_seen_waiting_ = true;
            return false;
        }
        // hangup_deadline_ - kHangupDrain is the moment the hang-up began, so the grace period
        // ends 100 ms after that.
        return reply_seen_waiting_ || now >= hangup_deadline_ - kHangupDrain + kHangupGrace;
    }

    Options o_;
    Coordinator coordinator_;
    std::vector<int> struck_;  // requests each fault has struck so far
    Announcement announcement_;
    FrameReader reader_;
    std::string pts_path_;
    int master_ = -1;
    int slave_ = -1;
    FILE* trace_ = nullptr;
    FILE* trace_sent_ = nullptr;

    // Pending output sorted by due; out_ is the piece being written and out_pos_ how much of it
    // has gone.
    std::vector<Pending> queue_;
    std::uint64_t seq_ = 0;
    Bytes out_;
    std::size_t out_pos_ = 0;
    bool out_answer_ = false;
    // Set when a write hits EAGAIN; cleared by POLLOUT.
    bool blocked_ = false;
    // When the last queued answer is due; the next request starts no earlier than this.
    Clock::time_point busy_until_{};
    // The boot window is [boot_start_, boot_end_). Both start at the clock's epoch, which makes
    // the window empty.
    Clock::time_point boot_start_{};
    Clock::time_point boot_end_{};
    // With pacing, the time at which the next byte may be written.
    Clock::time_point next_byte_at_{};

    // Answers written in full, counted for --hangup-after.
    int answers_sent_ = 0;
    bool hanging_up_ = false;
    // Set once the last bytes were seen in the terminal's input during the hang-up.
    bool reply_seen_waiting_ = false;
    Clock::time_point hangup_deadline_{};
};

// The simulator's own path, for finding the images installed beside it.
std::string own_path(const char* argv0) {
    // readlink does not end the text with a NUL, so the string is built from the length it
    // returns. If /proc/self/exe cannot be read, argv[0] is used.
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        return std::string(buf, static_cast<std::size_t>(n));
    }
    return argv0;
}

}  // namespace
}  // namespace sim

// Exit status is 2 for bad options, 0 for help and version, 1 if the image or the signals fail,
// and otherwise run's result.
int main(int argc, char** argv) {
    using namespace sim;
    Options options;
    std::string error;
    if (!parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "tessarel-sim: %s\nTry tessarel-sim --help.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tessarel-sim %s\n", TESSAREL_VERSION);
        return 0;
    }
    const std::string image =
        find_image(options.image, image_folders(own_path(argv[0]), TESSAREL_SIM_SOURCE_DIR));
    NvMemory memory;
    // With no image found, the device starts with empty memory.
    if (!image.empty() && !load_image(image, memory, error)) {
        std::fprintf(stderr, "tessarel-sim: %s\n", error.c_str());
        return 1;
    }
    // Signals are set up before the Simulator exists, so the pipe is ready when its loop polls it.
    if (!install_signals(error)) {
        std::fprintf(stderr, "tessarel-sim: %s\n", error.c_str());
        return 1;
    }
    Simulator simulator(std::move(options), std::move(memory));
    return simulator.run();
}
