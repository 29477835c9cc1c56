// Replies that come late or twice, devices that stop answering and noise
// before a reply, against the simulated coordinator: no value is ever filed
// under another item, no refused write is reported as done, and a device is
// given up only when it stops answering the ping.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "device/exchange.h"
#include "device/multi_page_commands.h"
#include "device/osal_commands.h"
#include "device/serial_link.h"
#include "files/content_rows.h"
#include "memory_log.h"
#include "sim_fixture.h"

namespace {

// Long enough for the simulator to answer in, short enough to keep tests fast.
constexpr int kTimeoutMs = 300;
// A reply this late misses its own read timeout but comes within the barrier's.
const char* const kLate = "450";

const char* const kImage =
    "nib   : 0x0021 : 0x04 : 0a0b0c0d\n"
    "pan   : 0x0083 : 0x02 : 1a2b\n"
    "epid  : 0x002D : 0x08 : 0102030405060708\n"
    "table : 0x0004 : 0x01 : 0x0000 : 0x03 : 112233\n"
    "table : 0x0004 : 0x01 : 0x0001 : 0x03 : 445566\n"
    "table : 0x0004 : 0x01 : 0x0002 : 0x03 : 778899\n";

QString image_path() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("stale.img");
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the test image");
        }
        f.write(kImage);
        return p;
    }();
    return path;
}

// A whole request as hex, SOF to FCS, from CMD0, CMD1 and DATA in hex.
QString request(const char* body_hex) {
    const QByteArray body = QByteArray::fromHex(body_hex);
    QByteArray f(1, char(0xFE));
    f.append(char(body.size() - 2));
    f.append(body);
    unsigned char fcs = 0;
    for (int i = 1; i < f.size(); ++i) {
        fcs ^= static_cast<unsigned char>(f[i]);
    }
    f.append(char(fcs));
    return QString::fromLatin1(f.toHex());
}

const QString kPing = request("2101");
const QString kReadNib = request("2108 2100 00");
const QString kReadPan = request("2108 8300 00");
const QString kReadEpid = request("2108 2d00 00");
const QString kWriteNib = request("2109 2100 00 04 01020304");
const QString kWritePan = request("2109 8300 00 02 cdab");
QString read_entry(int sub) {
    const QByteArray body = "21330104000" + QByteArray::number(sub) + "00000003";
    return request(body.constData());
}
QString measure_entry(int sub) {
    const QByteArray body = "21320104000" + QByteArray::number(sub) + "00";
    return request(body.constData());
}

struct Bench {
    explicit Bench(const QStringList& faults) : sim("stale", image_path(), faults) {
        PortSettings s;
        s.read_timeout_ms = kTimeoutMs;
        port = open_serial_link(sim.pty_path(), s);
        content.open(QIODevice::WriteOnly);
    }
    QString rows() const { return QString::fromLocal8Bit(content.data()); }

    void read(const char* region, const char* item) {
        sys_osal_nv_read(log, *port, region, item, content, 5, false);
    }
    void write_nib() { sys_osal_nv_write(log, *port, "nib", "0x0021", "0x04", "04030201"); }
    void write_pan() { sys_osal_nv_write(log, *port, "pan", "0x0083", "0x02", "abcd"); }
    void read_table(const char* count = "3") {
        sys_nv_read(log, *port, "table", "0x0004", "0x01", "0x0000", "03", count, content, 5,
                    false);
    }

    SimFixture sim;
    std::unique_ptr<SerialLink> port;
    MemoryLog log;
    QBuffer content;
};

QString osal(const char* region, int item, const char* length, const char* value) {
    return osal_row(region, 5, item, length, value, false);
}

QString entry(int sub, const char* value) {
    return multi_page_row("table", 5, 0x0004, 0x01, sub, "03", value, false);
}

const QString kNibRow = osal("nib", 0x0021, "04", "0a0b0c0d");
const QString kPanRow = osal("pan", 0x0083, "02", "1a2b");
const QString kEpidRow = osal("epid", 0x002D, "08", "0102030405060708");

struct Case {
    const char* name;
    QStringList faults;
    std::function<void(Bench&)> run;
    QStringList lines;
    QString rows;
    QStringList trace;  // the requests the device received, in order
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Bench b(c.faults);
        c.run(b);
        EXPECT_EQ(b.log.lines, c.lines) << c.name;
        EXPECT_EQ(b.rows(), c.rows) << c.name;
        EXPECT_EQ(b.sim.received_frames(), c.trace) << c.name;
    }
}

}  // namespace

// A reply that misses its own read timeout is dropped by the barrier (a ping
// and its reply) before the request is sent again; a ping that is not
// answered in time keeps the request from being sent again at all. Every
// value taken is settled (a ping) before its row is written.
TEST(StaleReplies, LateRepliesAreNeverTakenForLaterRequests) {
    check({
        {"a reply late once: the second try takes the reply",
         {"--late", QString("2108/0021@1=") + kLate},
         [](Bench& b) {
             b.read("nib", "0x0021");
             b.read("pan", "0x0083");
         },
         {"Success: Data Read for nib", "Success: Data Read for pan"},
         kNibRow + kPanRow,
         {kReadNib, kPing, kReadNib, kPing, kReadPan, kPing}},
        {"late OSAL read reply, two regions after it",
         {"--late", QString("2108/0021=") + kLate},
         [](Bench& b) {
             b.read("nib", "0x0021");
             b.read("pan", "0x0083");
             b.read("epid", "0x002D");
         },
         {"Failure: Could not read nib(Empty Return)", "Success: Data Read for pan",
          "Success: Data Read for epid"},
         kPanRow + kEpidRow,
         {kReadNib, kPing, kReadNib, kPing, kReadPan, kPing, kReadEpid, kPing}},
        {"late write reply, then a refused write",
         {"--late", QString("2109/0021=") + kLate, "--status", "2109/0083=01"},
         [](Bench& b) {
             b.write_nib();
             b.write_pan();
         },
         {"Failure: Could not write to: nib (Empty Return)",
          "Failure: Could not write to: pan (610901)"},
         "",
         {kWriteNib, kPing, kWriteNib, kPing, kWritePan}},
        {"late multi-page reply mid-table",
         {"--late", QString("2133/0004/0001=") + kLate},
         [](Bench& b) { b.read_table(); },
         {"Failure: Could not read table entry 0x0001 (no reply)"},
         entry(0, "112233") + entry(2, "778899"),
         {read_entry(0), read_entry(1), kPing, read_entry(1), kPing, read_entry(2),
          measure_entry(2), kPing}},
        {"two late replies in a row",
         {"--late", QString("2108/0021=") + kLate, "--late", QString("2108/0083=") + kLate},
         [](Bench& b) {
             b.read("nib", "0x0021");
             b.read("pan", "0x0083");
             b.read("epid", "0x002D");
         },
         {"Failure: Could not read nib(Empty Return)", "Failure: Could not read pan(Empty Return)",
          "Success: Data Read for epid"},
         kEpidRow,
         {kReadNib, kPing, kReadNib, kPing, kReadPan, kPing, kReadPan, kPing, kReadEpid, kPing}},
        {"reply later than the barrier's wait: the request is not sent again",
         {"--late", "2108/0021=700"},
         [](Bench& b) {
             b.read("nib", "0x0021");
             b.read("pan", "0x0083");
             b.read("epid", "0x002D");
         },
         {"Failure: Could not read nib(Empty Return)", "Success: Data Read for pan",
          "Success: Data Read for epid"},
         kPanRow + kEpidRow,
         {kReadNib, kPing, kPing, kReadPan, kPing, kReadEpid, kPing}},
    });
}

// Stray bytes and broken frames in front of a reply do not hide it.
TEST(StaleReplies, NoiseBeforeAReplyLeavesItUsable) {
    const char* const noises[] = {
        "fe",           "fefe", "fe05",
        "fe056108",      // a read reply cut short
        "fe0a6108000a",  // another, cut shorter than it says
    };
    for (const char* noise : noises) {
        Bench b({"--noise", QString("2108/0021=") + noise});
        b.read("nib", "0x0021");
        b.read("pan", "0x0083");
        EXPECT_EQ(b.log.lines,
                  QStringList({"Success: Data Read for nib", "Success: Data Read for pan"}))
            << noise;
        EXPECT_EQ(b.rows(), kNibRow + kPanRow) << noise;
        EXPECT_EQ(b.sim.received_frames(), QStringList({kReadNib, kPing, kReadPan, kPing}))
            << noise;
    }
}

// A second frame answering one request, from a device that sends a reply
// twice or a frame of the same command before the reply: the value is never
// filed (here under the next item, with every later item shifted), and the
// item is named. The items around it are read as they are.
TEST(StaleReplies, ASecondReplyLeavesItsValueUntrusted) {
    check({
        {"a reply sent twice",
         {"--duplicate", "2108/0021"},
         [](Bench& b) {
             b.read("nib", "0x0021");
             b.read("pan", "0x0083");
             b.read("epid", "0x002D");
         },
         {"Failure: Could not read nib (a second reply came)", "Success: Data Read for pan",
          "Success: Data Read for epid"},
         kPanRow + kEpidRow,
         // Read once more, alone, in case the second reply was a one-off.
         {kReadNib, kPing, kReadNib, kPing, kReadPan, kPing, kReadEpid, kPing}},
        {"a frame of the same command before the reply",
         {"--unsolicited", "2108/0083=6108000200ff"},
         [](Bench& b) {
             b.read("nib", "0x0021");
             b.read("pan", "0x0083");
             b.read("epid", "0x002D");
         },
         {"Success: Data Read for nib", "Failure: Could not read pan (a second reply came)",
          "Success: Data Read for epid"},
         kNibRow + kEpidRow,
         {kReadNib, kPing, kReadPan, kPing, kReadPan, kPing, kReadEpid, kPing}},
        {"a table entry answered twice",
         {"--duplicate", "2133/0004/0001"},
         [](Bench& b) { b.read_table(); },
         {"Failure: Could not read table entry 0x0001 (a second reply came)"},
         entry(0, "112233") + entry(2, "778899"),
         // Every entry of the command since the last ping is in doubt: each
         // is measured and read once more, alone, and the one-off doubt of
         // entry 0 heals.
         {read_entry(0), read_entry(1), measure_entry(1), read_entry(2), measure_entry(2), kPing,
          measure_entry(0), read_entry(0), kPing, measure_entry(1), read_entry(1), kPing}},
        // At the line rate the second reply is still on its way when the
        // next request (another command) goes out; it is passed over on the
        // way to that request's reply, and still counts.
        {"a table entry answered twice, at the line rate",
         {"--duplicate", "2133/0004/0001", "--pace"},
         [](Bench& b) { b.read_table(); },
         {"Failure: Could not read table entry 0x0001 (a second reply came)"},
         entry(0, "112233") + entry(2, "778899"),
         // Every entry of the command since the last ping is in doubt: each
         // is measured and read once more, alone, and the one-off doubt of
         // entry 0 heals.
         {read_entry(0), read_entry(1), measure_entry(1), read_entry(2), measure_entry(2), kPing,
          measure_entry(0), read_entry(0), kPing, measure_entry(1), read_entry(1), kPing}},
        // A "00" sent twice, the second in front of a refusal: the refusal
        // is the write's own reply, and the doubled one is not taken for it.
        {"a write confirmed twice, then a refused write",
         {"--duplicate", "2109/0021", "--status", "2109/0083=01"},
         [](Bench& b) {
             b.write_nib();
             b.write_pan();
         },
         {"Failure: Could not write to: nib (a second reply came)",
          "Failure: Could not write to: pan (610901)"},
         "",
         {kWriteNib, kPing, kWritePan}},
    });
}

// The device is given up only when it stops answering the barrier ping: the
// third unanswered ping in a row throws NoReplyError, and nothing more is
// sent. A device that answers the ping is never given up, whatever it leaves
// unanswered.
TEST(StaleReplies, ADeviceThatStopsAnsweringEndsTheWork) {
    struct StopCase {
        const char* name;
        QStringList faults;
        std::function<void(Bench&)> run;  // runs until the device is given up
        QStringList lines;
        QStringList trace;
    };
    auto read_on = [](Bench& b) {
        const char* const items[] = {"0x0021", "0x0083", "0x002D", "0x0021", "0x0083"};
        for (const char* item : items) {
            b.read("r", item);
        }
    };
    const StopCase cases[] = {
        {"silent device: three unanswered pings",
         {"--silent", "2108", "--silent", "2101"},
         read_on,
         {"Failure: Could not read r(Empty Return)"},
         {kReadNib, kPing, kPing, kPing}},
        {"multi-page region of 65,536 entries on a silent device",
         {"--silent", "2133", "--silent", "2101"},
         [](Bench& b) { b.read_table("65536"); },
         {"Failure: Could not read table entry 0x0000 (no reply)"},
         {read_entry(0), kPing, kPing, kPing}},
    };
    for (const StopCase& c : cases) {
        Bench b(c.faults);
        try {
            c.run(b);
            ADD_FAILURE() << c.name << ": no NoReplyError";
        } catch (const NoReplyError& e) {
            EXPECT_STREQ(e.what(), "no reply to 3 requests in a row") << c.name;
        }
        EXPECT_EQ(b.log.lines, c.lines) << c.name;
        EXPECT_EQ(b.sim.received_frames(), c.trace) << c.name;
        EXPECT_TRUE(b.rows().isEmpty()) << c.name;
    }

    // Answering pings but no reads, or only replies that fail their check:
    // each read fails alone, twice tried.
    for (const char* fault : {"--silent", "--bad-fcs"}) {
        Bench b({fault, "2108"});
        EXPECT_NO_THROW(read_on(b)) << fault;
        EXPECT_EQ(b.log.lines.size(), 5) << fault;
        // Read and ping and read again; once in doubt, a ping before each.
        EXPECT_EQ(b.sim.received_frames().size(), 3 + 4 * 4) << fault;
    }

    // Two pings unanswered, then one answered: the count starts again.
    Bench b({"--silent", "2101@2", "--silent", "2108/0021"});
    EXPECT_NO_THROW({
        b.read("nib", "0x0021");
        b.read("pan", "0x0083");
        b.read("nib", "0x0021");
    });
    EXPECT_EQ(b.rows(), kPanRow);
}

// A table on a device that answers the ping but not the table's reads is
// given up after three entries in a row without a reply: the rest is named
// in one line, and the 65,536 entries cost a few read timeouts, not hours.
TEST(StaleReplies, ATableWhoseReadsGoUnansweredIsGivenUp) {
    Bench b({"--silent", "2133"});
    b.read_table("65536");
    b.read("pan", "0x0083");
    EXPECT_EQ(b.log.lines,
              QStringList({"Failure: Could not read table entry 0x0000 (no reply)",
                           "Failure: Could not read table entry 0x0001 (no reply)",
                           "Failure: Could not read table entry 0x0002 (no reply)",
                           "Failure: Could not read table entries 0x0003 to 0xFFFF (no reply to "
                           "3 entries in a row; the rest of the table was given up)",
                           "Failure: Could not read from: table", "Success: Data Read for pan"}));
    EXPECT_EQ(b.rows(), kPanRow);
    EXPECT_EQ(b.sim.received_frames().size(), 3 * 4 + 2);
}

// A port that goes away ends the work at once, as a port error.
TEST(StaleReplies, ALostPortEndsTheWorkAtOnce) {
    // The read's reply and the ping that settles it.
    Bench b({"--hangup-after", "2"});
    b.read("nib", "0x0021");
    ASSERT_TRUE(b.sim.wait_for_exit());
    try {
        b.read("pan", "0x0083");
        ADD_FAILURE() << "no PortError";
    } catch (const NoReplyError&) {
        ADD_FAILURE() << "taken for a silent device";
    } catch (const PortError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_EQ(b.log.lines, QStringList({"Success: Data Read for nib"}));
}
