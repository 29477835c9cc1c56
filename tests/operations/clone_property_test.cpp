// Clone Content between two simulated coordinators holding random networks,
// with random faults on the source, the target, both or neither. After each
// run the target's memory is compared with the source's, region by region,
// and the log must tell the truth about it:
//
// - it ends with the clone's success lines, and every marked region is equal
//   on the target (every entry the source holds, whole); or
// - it says "Clone incomplete: N region(s) ...", every marked region that
//   differs on the target is named in a "Failure"/"Incorrect" line, and N is
//   the number of marked regions such lines name; or
// - the run ended early (a lost connection, or nothing could be read), and
//   then too every region that differs is named, unless the connection was
//   lost.
//
// Besides: no region has a success line and a failure line in one phase, a
// region written with success (and read whole) is equal, unmarked regions
// and entries the source lacks stay as they were on the target, and the
// source is never changed.
//
// TESSAREL_SOAK_RUNS=N runs N random cases instead of the fixed seeds, from
// seed TESSAREL_SOAK_SEED (default 1000) on; scripts/soak.sh does that.
// TESSAREL_SOAK_LOGS=1 prints every run's region file and log, and
// TESSAREL_SOAK_FALSE_REPLIES=1 adds faults that make a device answer falsely
// (see random_faults_for).
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iostream>
#include <random>
#include <set>

#include "flow_bench.h"

namespace {

// The read timeout of both ports in these runs: short, to keep runs fast.
constexpr int kPortTimeoutMs = 250;

const QString kCloneDone = "Please Power Cycle/Restart the new ZC to complete the procedure.";

// The standard distributions below draw as libstdc++ does: another
// standard library draws other networks and faults from the same seeds.
using Rng = std::mt19937;

int pick(Rng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

bool chance(Rng& rng, double p) {
    return std::bernoulli_distribution(p)(rng);
}

template <class T>
const T& one_of(Rng& rng, const std::vector<T>& items) {
    return items.at(static_cast<size_t>(pick(rng, 0, static_cast<int>(items.size()) - 1)));
}

QString random_hex(Rng& rng, int bytes) {
    QByteArray b(bytes, '\0');
    for (char& c : b) {
        c = static_cast<char>(pick(rng, 0, 255));
    }
    return QString::fromLatin1(b.toHex());
}

// "0x" and `digits` upper-case hex digits.
QString hex_id(unsigned value, int digits) {
    return "0x" + QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Four upper-case hex digits, as selectors and image keys write ids.
QString hex4(unsigned value) {
    return hex_id(value, 4).mid(2);
}

// One OSAL item, or one entry of a table. An empty value: that side does not
// hold it.
struct Cell {
    unsigned sub = 0;
    QString source;
    QString target;
};

struct Region {
    QString name;
    unsigned item = 0;
    bool table = false;
    bool marked = true;
    int entries = 0;  // a table's Entries field: sub ids 0 to entries - 1
    std::vector<Cell> cells;

    // The key nv_values() files a cell under.
    QString key(const Cell& s) const {
        return table ? QStringLiteral("01/%1/%2").arg(hex4(item), hex4(s.sub)) : hex4(item);
    }
};

struct Network {
    std::vector<Region> regions;

    QString region_file() const {
        QString text = "NV Region : Item ID : Sys ID : Sub ID : Entries\n";
        for (const Region& r : regions) {
            const QString name = r.marked ? r.name + '*' : r.name;
            text += r.table ? QStringLiteral("%1 : %2 : 0x01 : 0x0000 : %3\n")
                                  .arg(name, hex_id(r.item, 4))
                                  .arg(r.entries)
                            : QStringLiteral("%1 : %2\n").arg(name, hex_id(r.item, 4));
        }
        return text;
    }

    QString image(bool source) const {
        QString text;
        for (const Region& r : regions) {
            for (const Cell& s : r.cells) {
                const QString& value = source ? s.source : s.target;
                if (value.isEmpty()) {
                    continue;
                }
                const int bytes = static_cast<int>(value.size() / 2);
                const QString length = hex_id(static_cast<unsigned>(bytes), bytes > 0xFF ? 4 : 2);
                text += r.table
                            ? QStringLiteral("%1 : %2 : 0x01 : %3 : %4 : %5\n")
                                  .arg(r.name, hex_id(r.item, 4), hex_id(s.sub, 4), length, value)
                            : QStringLiteral("%1 : %2 : %3 : %4\n")
                                  .arg(r.name, hex_id(r.item, 4), length, value);
            }
        }
        return text;
    }
};

// A value for the target's side of a cell: as long as the source's, but
// different from it.
QString other_value(Rng& rng, const QString& source) {
    QString v = random_hex(rng, static_cast<int>(source.size() / 2));
    if (v == source) {
        v[0] = v[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    }
    return v;
}

// A target of another layout: now and then one of its values (an item of
// no fixed length, or a table entry) is a few bytes longer or shorter than
// the source's. A write into a longer value keeps its old tail; a longer
// value does not fit a shorter one. Drawn from a stream of its own, so the
// networks and faults of the seeds stay as they were. Returns what it
// changed, for the report.
QString reshape_target(quint32 seed, Network& net) {
    Rng rng(seed ^ 0x9e3779b9u);
    QStringList changed;
    if (!chance(rng, 0.25)) {
        return QString();
    }
    for (Region& r : net.regions) {
        // The items of known length keep it.
        if (!r.table && (r.item == 0x0021 || r.item == 0x0042)) {
            continue;
        }
        for (Cell& c : r.cells) {
            if (c.source.isEmpty() || c.target.isEmpty() || !chance(rng, 0.15)) {
                continue;
            }
            const int bytes = static_cast<int>(c.target.size() / 2);
            const int by = pick(rng, 1, 4);
            if (chance(rng, 0.7)) {
                c.target += random_hex(rng, by);
            } else if (bytes > by) {
                c.target.chop(by * 2);
            } else {
                continue;
            }
            changed << r.key(c) + ':' + QString::number(c.target.size() / 2 - bytes);
        }
    }
    return changed.join(' ');
}

// Lengths where reads and writes change their way: a reply's 0xF7 bytes, a
// write's 0xFB, the one-byte offsets, the items of known length.
const std::vector<int> kEdgeLengths = {0x01, 0x7F, 0x80,  0xF6,  0xF7, 0xF8,
                                       0xFB, 0xFC, 0x100, 0x142, 0x150};

Network random_network(Rng& rng) {
    Network net;
    std::set<unsigned> used = {0x0021, 0x0042};
    auto fresh_item = [&] {
        unsigned item = 0;
        do {
            item = static_cast<unsigned>(pick(rng, 0x0001, 0x0FFF));
        } while (!used.insert(item).second);
        return item;
    };
    auto osal = [&](const QString& name, unsigned item, int length) {
        Region r;
        r.name = name;
        r.item = item;
        const QString source = random_hex(rng, length);
        r.cells.push_back({0, source, other_value(rng, source)});
        net.regions.push_back(r);
    };

    const int osal_count = pick(rng, 1, 6);
    for (int i = 0; i < osal_count; ++i) {
        const int length = chance(rng, 0.35) ? one_of(rng, kEdgeLengths) : pick(rng, 1, 0x150);
        osal(QStringLiteral("item_%1").arg(i, 2, 10, QLatin1Char('0')), fresh_item(), length);
    }
    // The items a write initialises first, and the long item of known length.
    if (chance(rng, 0.2)) {
        osal("net_nib", 0x0021, 0x74);
    }
    if (chance(rng, 0.15)) {
        osal("item_42", 0x0042, 0x142);
    }

    const int table_count = pick(rng, 0, 3);
    for (int t = 0; t < table_count; ++t) {
        Region r;
        r.name = QStringLiteral("table_%1").arg(t, 2, 10, QLatin1Char('0'));
        r.item = fresh_item();
        r.table = true;
        r.entries = chance(rng, 0.05) ? 0 : pick(rng, 1, 20);
        const int usual = chance(rng, 0.25) ? pick(rng, 0x80, 0xF8) : pick(rng, 1, 0x40);
        const bool mixed = chance(rng, 0.25);
        const bool gaps = chance(rng, 0.35);
        // Rarely the first entry, which the table's length is measured
        // from, is missing.
        const bool first_missing = chance(rng, 0.08);
        for (int sub = 0; sub < r.entries; ++sub) {
            Cell s;
            s.sub = static_cast<unsigned>(sub);
            const bool held = sub == 0 ? !first_missing : !gaps || chance(rng, 0.7);
            // Edge lengths are folded into an entry's 1 to 0xF9 bytes (what
            // one update carries).
            const int length = mixed ? (chance(rng, 0.2) ? one_of(rng, kEdgeLengths) % 0xF9 + 1
                                                         : pick(rng, 1, 0xF8))
                                     : usual;
            if (held) {
                s.source = random_hex(rng, length);
                s.target = other_value(rng, s.source);
            } else if (chance(rng, 0.5)) {
                s.target = random_hex(rng, length);  // only the target holds it
            }
            if (!s.source.isEmpty() || !s.target.isEmpty()) {
                r.cells.push_back(s);
            }
        }
        net.regions.push_back(r);
    }

    for (Region& r : net.regions) {
        r.marked = chance(rng, 0.8);
    }
    std::shuffle(net.regions.begin(), net.regions.end(), rng);
    net.regions.front().marked = true;
    return net;
}

// Options for each simulator.
struct Faults {
    QStringList source;
    QStringList target;

    QString text() const {
        return "source: [" + source.join(' ') + "] target: [" + target.join(' ') + "]";
    }
};

enum class Kind { Silent, BadFcs, Status, Late, Noise, Unsolicited, Short, Duplicate, IgnoreWrite };

// The commands a clone sends to each side, and what their ids name.
enum class Ids { None, Osal, Table, Nib };
struct Command {
    const char* code;
    Ids ids;
    bool read;
    bool write;
    bool length_query;
};
const std::vector<Command> kSourceCommands = {{"2108", Ids::Osal, true, false, false},
                                              {"2113", Ids::Osal, false, false, true},
                                              {"2133", Ids::Table, true, false, false},
                                              {"2132", Ids::Table, false, false, true},
                                              {"2101", Ids::None, false, false, false}};
const std::vector<Command> kTargetCommands = {{"2109", Ids::Osal, false, true, false},
                                              {"2135", Ids::Table, false, true, false},
                                              {"2107", Ids::Nib, false, false, false},
                                              {"2101", Ids::None, false, false, false}};

// A selector for `c`: the whole command, or the item (and entry) of a region
// of the network.
QString random_selector(Rng& rng, const Network& net, const Command& c) {
    std::vector<const Region*> fits;
    for (const Region& r : net.regions) {
        const bool ok = c.ids == Ids::Osal    ? !r.table
                        : c.ids == Ids::Table ? r.table
                        : c.ids == Ids::Nib   ? r.item == 0x0021
                                              : false;
        if (ok && (r.marked || chance(rng, 0.2))) {
            fits.push_back(&r);
        }
    }
    QString sel = QString::fromLatin1(c.code);
    if (fits.empty() || chance(rng, 0.3)) {
        return sel;
    }
    const Region& r = *one_of(rng, fits);
    sel += '/' + hex4(r.item);
    if (r.table && !r.cells.empty() && chance(rng, 0.6)) {
        sel += '/' + hex4(one_of(rng, r.cells).sub);
    }
    return sel;
}

// Frames of other commands a device may send by itself.
const std::vector<QString> kForeignFrames = {"45c009", "4f80000100", "6101", "6133"};

// The same-command frame a confused device sends before its reply: CMD0,
// CMD1 and DATA of a reply to `code`.
QString same_command_frame(Rng& rng, const QString& code) {
    const QString reply = QStringLiteral("6") + code.mid(1);
    if (code == "2108" || code == "2133") {
        const int n = pick(rng, 0, 4);
        return reply + "00" + hex_id(static_cast<unsigned>(n), 2).mid(2) + random_hex(rng, n);
    }
    if (code == "2113") {
        return reply + random_hex(rng, 2);
    }
    if (code == "2132") {
        return reply + random_hex(rng, 4);
    }
    return reply + one_of(rng, std::vector<QString>{"00", "0a", "01"});
}

// With `false_replies`, faults that make a device answer falsely are drawn
// too: a write answered but not carried out, and a frame of the reply's
// command in place of a reply that never comes (silent) or is cut before its
// command bytes. No exchange can tell such answers from true ones, so these
// runs may break the property; they are left out unless asked for.
QStringList random_faults_for(Rng& rng, const Network& net, const std::vector<Command>& commands,
                              bool false_replies) {
    struct Fault {
        QString code;
        QString option;
        QString sel;
        QString value;  // after "=", "" for none
        bool same_command_frame = false;
        bool hides_reply = false;  // no reply's command bytes get out
    };
    std::vector<Fault> faults;
    const int count = pick(rng, 1, 3);
    for (int i = 0; i < count; ++i) {
        const Command& c = one_of(rng, commands);
        Fault f;
        f.code = QString::fromLatin1(c.code);
        f.sel = random_selector(rng, net, c);
        std::vector<Kind> kinds = {Kind::Silent,      Kind::BadFcs, Kind::Late,     Kind::Noise,
                                   Kind::Unsolicited, Kind::Short,  Kind::Duplicate};
        // A length query's first DATA byte is a length, not a status.
        if (!c.length_query) {
            kinds.push_back(Kind::Status);
        }
        if (c.write && false_replies) {
            kinds.push_back(Kind::IgnoreWrite);
        }
        const Kind kind = one_of(rng, kinds);
        // The ping only as a one-off, and a latency on a whole command too,
        // as it would make the run long.
        const bool one_off = f.code == QLatin1String("2101") ||
                             (kind == Kind::Late && !f.sel.contains('/')) || chance(rng, 0.6);
        if (one_off) {
            f.sel += '@' + QString::number(pick(rng, 1, 3));
        }
        switch (kind) {
            case Kind::Silent:
                f.option = "--silent";
                f.hides_reply = true;
                break;
            case Kind::BadFcs:
                f.option = "--bad-fcs";
                break;
            case Kind::Status:
                f.option = "--status";
                f.value = one_of(rng, c.read ? std::vector<QString>{"01", "02", "0a", "0c", "05"}
                                             : std::vector<QString>{"01", "0a", "0c", "05", "09"});
                break;
            case Kind::Late:
                f.option = "--late";
                f.value = QString::number(one_of(rng, std::vector<int>{60, 150, 320, 450}));
                break;
            case Kind::Noise:
                f.option = "--noise";
                f.value = (chance(rng, 0.5) ? "fe" : "") + random_hex(rng, pick(rng, 1, 6));
                break;
            case Kind::Unsolicited:
                f.option = "--unsolicited";
                f.same_command_frame = chance(rng, 0.6);
                f.value = f.same_command_frame ? same_command_frame(rng, f.code)
                                               : one_of(rng, kForeignFrames);
                break;
            case Kind::Short: {
                const int n = one_of(rng, std::vector<int>{1, 2, 4, 5, 6, 8, 12, 40});
                f.option = "--short";
                f.value = QString::number(n);
                f.hides_reply = n < 4;
                break;
            }
            case Kind::Duplicate:
                f.option = "--duplicate";
                break;
            case Kind::IgnoreWrite:
                f.option = "--ignore-write";
                break;
        }
        faults.push_back(f);
    }
    QStringList args;
    for (Fault& f : faults) {
        const bool hidden = std::any_of(faults.begin(), faults.end(), [&](const Fault& o) {
            return o.hides_reply && o.code == f.code;
        });
        if (f.same_command_frame && hidden && !false_replies) {
            f.value = kForeignFrames.front();
        }
        args << f.option << (f.value.isEmpty() ? f.sel : f.sel + '=' + f.value);
    }
    return args;
}

Faults random_faults(Rng& rng, const Network& net, bool false_replies) {
    Faults f;
    const int sides = pick(rng, 0, 9);  // neither, source, target, both
    if (sides >= 2 && sides <= 4) {
        f.source = random_faults_for(rng, net, kSourceCommands, false_replies);
    } else if (sides >= 5 && sides <= 7) {
        f.target = random_faults_for(rng, net, kTargetCommands, false_replies);
    } else if (sides >= 8) {
        f.source = random_faults_for(rng, net, kSourceCommands, false_replies);
        f.target = random_faults_for(rng, net, kTargetCommands, false_replies);
    }
    return f;
}

bool names(const QString& line, const QString& region) {
    return QRegularExpression("\\b" + QRegularExpression::escape(region) + "\\b")
        .match(line)
        .hasMatch();
}

bool is_failure_line(const QString& line) {
    return line.contains("Failure") || line.contains("Incorrect");
}

// The region a success line is about, "" for other lines.
QString success_region(const QString& line) {
    static const QRegularExpression read("^Success: Data Read for +(\\S+)$");
    static const QRegularExpression wrote("^Success: Wrote (\\S+) to Memory$");
    QRegularExpressionMatch m = read.match(line);
    if (m.hasMatch()) {
        return m.captured(1);
    }
    m = wrote.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

enum class Verdict { Equal, Named, Violation };

struct Checked {
    Verdict verdict = Verdict::Violation;
    QStringList problems;
};

// Checks one run's log and outcome against the memories before and after.
Checked check_run(const Network& net, const QStringList& lines, const RunOutcome& out,
                  const NvValues& source_after, const NvValues& target_after) {
    Checked c;
    auto problem = [&](const QString& p) { c.problems << p; };

    const NvValues source_before = nv_values(net.image(true));
    const NvValues target_before = nv_values(net.image(false));
    if (source_after != source_before) {
        problem("the source's memory changed");
    }

    // The phases: the read phase ends with its closing line.
    int write_start = static_cast<int>(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("Read Complete.") || lines[i].startsWith("Read incomplete:")) {
            write_start = i + 1;
            break;
        }
    }
    const QStringList phases[] = {lines.mid(0, write_start), lines.mid(write_start)};

    QStringList differing;
    QStringList named;
    QStringList named_in_read;
    for (const Region& r : net.regions) {
        bool differs = false;
        for (const Cell& s : r.cells) {
            const QString key = r.key(s);
            if (r.marked && !s.source.isEmpty()) {
                differs = differs || target_after.value(key) != s.source;
            } else if (target_after.value(key) != target_before.value(key)) {
                problem(QStringLiteral("%1 (%2) changed on the target although %3")
                            .arg(r.name, key,
                                 r.marked ? "the source does not hold it" : "it is not marked"));
            }
        }
        if (!r.marked) {
            continue;
        }
        if (differs) {
            differing << r.name;
        }
        for (int p = 0; p < 2; ++p) {
            bool failed = false;
            bool succeeded = false;
            for (const QString& line : phases[p]) {
                failed = failed || (is_failure_line(line) && names(line, r.name));
                succeeded = succeeded || success_region(line) == r.name;
            }
            if (failed && succeeded) {
                problem(QStringLiteral("%1 has a success line and a failure line in the %2 phase")
                            .arg(r.name, p == 0 ? "read" : "write"));
            }
            if (failed && !named.contains(r.name)) {
                named << r.name;
            }
            if (failed && p == 0) {
                named_in_read << r.name;
            }
        }
        const bool wrote =
            phases[1].contains(QStringLiteral("Success: Wrote %1 to Memory").arg(r.name));
        if (wrote && differs && !named_in_read.contains(r.name)) {
            problem(r.name + " was written with success, read whole, but differs on the target");
        }
    }

    static const QRegularExpression incomplete_re(
        "^Clone incomplete: (\\d+) region\\(s\\) were not copied\\.");
    int incomplete = -1;
    bool success = false;
    bool lost = false;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = incomplete_re.match(line);
        if (m.hasMatch()) {
            if (incomplete >= 0) {
                problem("two incomplete lines");
            }
            incomplete = m.captured(1).toInt();
        }
        success = success || line == kCloneDone;
        lost = lost || (line.startsWith("Connection to ") && line.contains(" lost: "));
    }

    if (success) {
        if (incomplete >= 0 || lost) {
            problem("the success lines with an incomplete or lost-connection line");
        }
        for (const QString& name : differing) {
            problem(name + " differs on the target although the clone ended with success");
        }
        if (!named.isEmpty()) {
            problem("the clone ended with success although failure lines name " + named.join(", "));
        }
        if (out.error || out.failures != 0) {
            problem(QStringLiteral("the outcome (error %1, failures %2) does not match success")
                        .arg(out.error)
                        .arg(out.failures));
        }
    } else if (incomplete >= 0) {
        for (const QString& name : differing) {
            if (!named.contains(name)) {
                problem(name + " differs on the target but no failure line names it");
            }
        }
        if (incomplete != named.size()) {
            problem(QStringLiteral("the incomplete line counts %1 region(s), failure lines name "
                                   "%2 (%3)")
                        .arg(incomplete)
                        .arg(named.size())
                        .arg(named.join(", ")));
        }
        if (out.error || out.failures != incomplete) {
            problem(QStringLiteral("the outcome (error %1, failures %2) does not match the "
                                   "incomplete line")
                        .arg(out.error)
                        .arg(out.failures));
        }
    } else {
        // Ended early: a lost connection, or nothing could be read.
        if (!out.error) {
            problem("no closing lines, but the outcome is no error");
        }
        if (lost) {
            if (!lines.last().startsWith("Connection to ")) {
                problem("lines follow the lost-connection line");
            }
        } else {
            for (const QString& name : differing) {
                if (!named.contains(name)) {
                    problem(name + " differs on the target but no failure line names it");
                }
            }
        }
    }
    if (!success && !lost && incomplete < 0 && named.isEmpty()) {
        problem("the run ended early without a line that says why");
    }
    c.verdict = !c.problems.isEmpty() ? Verdict::Violation
                : success             ? Verdict::Equal
                                      : Verdict::Named;
    return c;
}

}  // namespace

namespace {
struct OneOff;
}

class CloneProperty : public FlowBench {
protected:
    struct Result {
        Checked checked;
        QStringList log;
        qint64 ms = 0;
    };

    Result run_clone(const Network& net, const Faults& faults) {
        Result res;
        RunRequest request;
        request.mode = Mode::Clone;
        request.read_port = "sim-source";
        request.read_port_selected = true;
        request.write_port = "sim-target";
        request.write_port_selected = true;
        request.id_file = write("config_nv_regions.txt", net.region_file().toLatin1());
        request.content_file = write("read_content.txt", "old content\n");
        const QString source_image = write("source.img", net.image(true).toLatin1());
        const QString target_image = write("target.img", net.image(false).toLatin1());
        keywords = MultiPageKeywords();
        opened.clear();

        SimFixture source("source", source_image, faults.source);
        SimFixture target("target", target_image, faults.target);
        QElapsedTimer timer;
        timer.start();
        const RunOutcome out = run_start_process(
            request, log, bar, keywords,
            sim_ports({{"sim-source", &source}, {"sim-target", &target}}, kPortTimeoutMs), clock());
        res.ms = timer.elapsed();
        res.log = log.lines;
        res.checked =
            check_run(net, log.lines, out, nv_values(source.memory()), nv_values(target.memory()));
        return res;
    }

    // Runs one clone per kind and place; each must end equal.
    void expect_one_offs_end_equal(const std::vector<OneOff>& kinds);

    static std::string report(quint32 seed, const Network& net, const Faults& faults,
                              const Result& res) {
        QString text = QStringLiteral("seed %1, faults %2\n").arg(seed).arg(faults.text());
        if (!res.checked.problems.isEmpty()) {
            text += "problems:\n  " + res.checked.problems.join("\n  ") + '\n';
        }
        text += "regions:\n" + net.region_file();
        text += "log:\n  " + res.log.join("\n  ") + '\n';
        return text.toStdString();
    }
};

// Random networks and faults; a fixed set of seeds in the normal suite, more
// with TESSAREL_SOAK_RUNS.
TEST_F(CloneProperty, RandomRunsEndEqualOrNameEveryRegionNotCopied) {
    // Seeds picked from a soak for what they reach: write failures on the
    // target (1, 16), doubted reads on the source (7, 23, 25), an item of
    // 0xF7 bytes (6), no faults (10, 36: a table without entries), a lost
    // target (15) and source (332), nothing read (38), a long item read
    // late (54), a later entry's length query answered twice, so that the
    // entry is read again and must be measured again (9004), table entries
    // longer on the target, whose old tails stay behind the values written
    // (30016), a source that says once that an entry it holds is not held
    // (50140).
    std::vector<quint32> seeds = {1, 6, 7, 10, 15, 16, 23, 25, 36, 38, 54, 332, 9004, 30016, 50140};
    const int soak_runs = qEnvironmentVariableIntValue("TESSAREL_SOAK_RUNS");
    const bool soak = soak_runs > 0;
    if (soak) {
        bool ok = false;
        quint32 first = qEnvironmentVariable("TESSAREL_SOAK_SEED").toUInt(&ok);
        if (!ok) {
            first = 1000;
        }
        seeds.clear();
        for (int i = 0; i < soak_runs; ++i) {
            seeds.push_back(first + static_cast<quint32>(i));
        }
    }
    const bool false_replies = qEnvironmentVariableIntValue("TESSAREL_SOAK_FALSE_REPLIES") > 0;
    // Every run's region file and log, not only a violation's.
    const bool show_logs = qEnvironmentVariableIntValue("TESSAREL_SOAK_LOGS") > 0;

    int equal = 0;
    int named = 0;
    int violations = 0;
    for (const quint32 seed : seeds) {
        Rng rng(seed);
        Network net = random_network(rng);
        const Faults faults = random_faults(rng, net, false_replies);
        const QString reshaped = reshape_target(seed, net);
        if (soak) {
            std::cout << "seed " << seed << ", faults " << faults.text().toStdString();
            if (!reshaped.isEmpty()) {
                std::cout << ", target lengths changed " << reshaped.toStdString();
            }
            std::cout << std::endl;
        }
        const Result res = run_clone(net, faults);
        if (show_logs && res.checked.verdict != Verdict::Violation) {
            std::cout << report(seed, net, faults, res);
        }
        switch (res.checked.verdict) {
            case Verdict::Equal:
                ++equal;
                break;
            case Verdict::Named:
                ++named;
                break;
            case Verdict::Violation:
                ++violations;
                ADD_FAILURE() << report(seed, net, faults, res)
                              << "target lengths changed: " << reshaped.toStdString() << '\n';
                break;
        }
        if (soak) {
            std::cout << "seed " << seed << " -> "
                      << (res.checked.verdict == Verdict::Equal   ? "equal"
                          : res.checked.verdict == Verdict::Named ? "incomplete-and-named"
                                                                  : "VIOLATION")
                      << " (" << res.ms << " ms)" << std::endl;
        }
    }
    std::cout << "tally: runs " << seeds.size() << ", equal " << equal << ", incomplete-and-named "
              << named << ", violations " << violations << std::endl;
}

namespace {

// One kind of fault, striking once: its option and the value after "=" on
// the source's read and on the target's write ("" for options without one;
// nullptr: none on the write). "R" stands for the reply's CMD0 and CMD1.
struct OneOff {
    const char* name;
    const char* option;
    const char* on_read;
    const char* on_write;
};

// An item read and written in pieces, a short one and a table of four
// entries, all marked.
Network one_off_network() {
    Rng rng(7);
    Network net;
    auto add = [&](const QString& name, unsigned item, bool table, std::vector<int> lengths) {
        Region r;
        r.name = name;
        r.item = item;
        r.table = table;
        r.entries = static_cast<int>(lengths.size());
        for (size_t i = 0; i < lengths.size(); ++i) {
            const QString source = random_hex(rng, lengths[i]);
            r.cells.push_back({static_cast<unsigned>(i), source, other_value(rng, source)});
        }
        net.regions.push_back(r);
    };
    add("item_00", 0x0123, false, {0x20});
    add("item_01", 0x0456, false, {0x142});
    add("table_00", 0x0789, true, {0x10, 0x10, 0x10, 0x10});
    return net;
}

// One marked OSAL item of `length` bytes.
Network one_item_network(int length) {
    Rng rng(1);
    Region r;
    r.name = "item_00";
    r.item = 0x0123;
    const QString source = random_hex(rng, length);
    r.cells.push_back({0, source, other_value(rng, source)});
    Network net;
    net.regions.push_back(r);
    return net;
}

}  // namespace

// Each fault once on a read of the source and once on a write of the
// target, on different regions so that both strike: the item read or written
// in pieces (first piece) and a table entry.
void CloneProperty::expect_one_offs_end_equal(const std::vector<OneOff>& kinds) {
    const Network net = one_off_network();
    struct Place {
        const char* read;
        const char* write;
    };
    const Place places[] = {{"2108/0456", "2135/0789/0001"}, {"2133/0789/0001", "2109/0456"}};
    for (const Place& place : places) {
        for (const OneOff& kind : kinds) {
            auto option = [&](const char* sel, const char* value) {
                QString v = QString::fromLatin1(value);
                v.replace("R", "6" + QString::fromLatin1(sel).mid(1, 3));
                QString arg = QString::fromLatin1(sel) + "@1";
                if (!v.isEmpty()) {
                    arg += '=' + v;
                }
                return QStringList{kind.option, arg};
            };
            Faults faults;
            faults.source = option(place.read, kind.on_read);
            if (kind.on_write) {
                faults.target = option(place.write, kind.on_write);
            }
            SCOPED_TRACE(std::string(kind.name) + " on " + place.read + " and " + place.write);
            const Result res = run_clone(net, faults);
            EXPECT_EQ(res.checked.verdict, Verdict::Equal) << report(0, net, faults, res);
        }
    }
}

TEST_F(CloneProperty, OneOffFaultsOfEachKindEndEqual) {
    expect_one_offs_end_equal({
        {"silent", "--silent", "", ""},
        {"bad FCS", "--bad-fcs", "", ""},
        {"cut to 1 byte", "--short", "1", "1"},
        {"cut to 4 bytes", "--short", "4", "4"},
        {"cut before the FCS", "--short", "7", "5"},
        {"late beyond the timeout", "--late", "450", "450"},
        {"noise", "--noise", "fe05fe0a61", "fefe00"},
        {"unsolicited frame of another command", "--unsolicited", "45c009", "4f80000100"},
        {"status 01 on a read", "--status", "01", nullptr},
    });
}

// A reply sent twice, or a frame of the reply's command before the reply,
// once: the value is doubted and not taken, and asked for once more, alone,
// so the clone ends equal.
TEST_F(CloneProperty, OneOffSecondRepliesEndEqual) {
    expect_one_offs_end_equal({
        {"duplicate", "--duplicate", "", ""},
        {"unsolicited frame of the same command", "--unsolicited", "R0002abcd", "R00"},
    });
}

// An OSAL item of exactly 0xF7 bytes, on healthy devices: its content row
// says "0xf7", which once stood for the old shortened group table; any other
// item of that length is copied whole.
TEST_F(CloneProperty, AnItemOf0xF7BytesIsCopiedWhole) {
    const Network net = one_item_network(0xF7);
    const Result res = run_clone(net, Faults());
    EXPECT_EQ(res.checked.verdict, Verdict::Equal) << report(0, net, Faults(), res);
}

// A target that answers a write as done but keeps its old value: the value
// is read back after writing, so the region is named.
TEST_F(CloneProperty, AWriteTheTargetIgnoresIsNamed) {
    const Network net = one_off_network();
    Faults faults;
    faults.target = QStringList{"--ignore-write", "2109/0123@1"};
    const Result res = run_clone(net, faults);
    EXPECT_NE(res.checked.verdict, Verdict::Violation) << report(0, net, faults, res);
}

// A frame of the reply's command, then the request's own reply with a wrong
// FCS: the first frame is taken for the reply and the damaged second answer
// does not make the request doubted. On the source's read, the frame's three
// bytes are copied as the item; on the target's write, a refusal is taken
// for done. The damaged second answer counts as a second reply, so the value
// is not trusted. (Found with seed 150.)
TEST_F(CloneProperty, AFrameBeforeADamagedReplyIsNotTaken) {
    const Network net = one_item_network(0x10);
    Faults on_read;
    on_read.source =
        QStringList{"--unsolicited", "2108/0123@1=610800038bbe98", "--bad-fcs", "2108/0123@1"};
    Faults on_write;
    on_write.target = QStringList{"--unsolicited",  "2109/0123@1=610900", "--status",
                                  "2109/0123@1=05", "--bad-fcs",          "2109/0123@1"};
    for (const Faults& faults : {on_read, on_write}) {
        const Result res = run_clone(net, faults);
        EXPECT_NE(res.checked.verdict, Verdict::Violation) << report(0, net, faults, res);
    }
}
