// Replies that come late, devices that stop answering and noise before a
// reply, against the simulated coordinator: no value is ever filed under
// another item, no refused write is reported as done, and a silent device
// ends the work after three requests.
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
// and its reply) before the next request; a ping that is not answered in time
// keeps the next request from being sent at all.
TEST(StaleReplies, LateRepliesAreNeverTakenForLaterRequests) {
    check({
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
         {kReadNib, kPing, kReadPan, kReadEpid}},
        {"late write reply, then a refused write",
         {"--late", QString("2109/0021=") + kLate, "--status", "2109/0083=01"},
         [](Bench& b) {
             b.write_nib();
             b.write_pan();
         },
         {"Failure: Could not write to: nib (Empty Return)",
          "Failure: Could not write to: pan (610901)"},
         "",
         {kWriteNib, kPing, kWritePan}},
        {"late multi-page reply mid-table",
         {"--late", QString("2133/0004/0001=") + kLate},
         [](Bench& b) { b.read_table(); },
         {"Success: Data Read for  table"},
         entry(0, "112233") + entry(2, "778899"),
         {read_entry(0), read_entry(1), kPing, read_entry(2)}},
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
         {kReadNib, kPing, kReadPan, kPing, kReadEpid}},
        {"reply later than the barrier's wait: the next request is not sent",
         {"--late", "2108/0021=700"},
         [](Bench& b) {
             b.read("nib", "0x0021");
             b.read("pan", "0x0083");
             b.read("epid", "0x002D");
         },
         {"Failure: Could not read nib(Empty Return)", "Failure: Could not read pan(Empty Return)",
          "Success: Data Read for epid"},
         kEpidRow,
         {kReadNib, kPing, kPing, kReadEpid}},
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
        EXPECT_EQ(b.sim.received_frames(), QStringList({kReadNib, kReadPan})) << noise;
    }
}

// Three requests in a row without a usable reply end the work on the link:
// NoReplyError, and nothing more is sent. A failed barrier counts; a usable
// reply starts the count again.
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
        {"silent device: one read timeout per request, three in all",
         {"--silent", "2108", "--silent", "2101"},
         read_on,
         {"Failure: Could not read r(Empty Return)", "Failure: Could not read r(Empty Return)"},
         {kReadNib, kPing, kPing}},
        {"device that answers pings but no reads",
         {"--silent", "2108"},
         read_on,
         {"Failure: Could not read r(Empty Return)", "Failure: Could not read r(Empty Return)"},
         {kReadNib, kPing, kReadPan, kPing, kReadEpid}},
        {"replies that fail their check",
         {"--bad-fcs", "2108"},
         read_on,
         {"Incorrect FCS value for r", "Incorrect FCS value for r"},
         {kReadNib, kPing, kReadPan, kPing, kReadEpid}},
        {"multi-page region of 65,536 entries on a silent device",
         {"--silent", "2133", "--silent", "2101"},
         [](Bench& b) { b.read_table("65536"); },
         {},
         {read_entry(0), kPing, kPing}},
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

    // Two misses, a usable reply, two misses: the count started again.
    Bench b({"--silent", "2108/0021", "--silent", "2108/0083"});
    EXPECT_NO_THROW({
        b.read("nib", "0x0021");
        b.read("pan", "0x0083");
        b.read("epid", "0x002D");
        b.read("nib", "0x0021");
        b.read("pan", "0x0083");
    });
    EXPECT_EQ(b.rows(), kEpidRow);
    EXPECT_THROW(b.read("nib", "0x0021"), NoReplyError);
}

// A port that goes away ends the work at once, as a port error.
TEST(StaleReplies, ALostPortEndsTheWorkAtOnce) {
    Bench b({"--hangup-after", "1"});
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
