/*
 * Turns the simulator's command line into Options and decides which requests a fault applies to.
 * parse_options walks the arguments once, and every option except help, version and pace takes the
 * next argument as its value. Fault options build a Fault from a selector text
 * CMD0CMD1[/ITEM[/SUB]][@K], some with a kind-specific value after "=". Selector::matches compares
 * a received frame's command bytes and, when asked, the item and sub ids read from its data.
 * image_folders and find_image resolve a bare --image name against the folders of shipped images.
 */
#include "options.h"

#include <sys/stat.h>
#include <cstdlib>

namespace sim {

namespace {

// Needs exactly `digits` hex digits with no "0x". The decoded bytes are folded big-endian, so
// "2108" gives 0x2108.
bool parse_hex_exact(const std::string& text, std::size_t digits, unsigned& value) {
    if (text.size() != digits) {
        return false;
    }
    Bytes b;
    if (!from_hex(text, b)) {
        return false;
    }
    value = 0;
    for (std::uint8_t x : b) {
        value = value << 8 | x;
    }
    return true;
}

// Splits at "/" into one to three parts, each exactly four hex digits, so an empty part fails. For
// example, "2133/0004/0001" gives cmd0 0x21, cmd1 0x33, item 0x0004 and sub 0x0001.
bool parse_selector(const std::string& text, Selector& sel) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    if (parts.size() > 3) {
        return false;
    }
    unsigned cmd = 0;
    if (!parse_hex_exact(parts[0], 4, cmd)) {
        return false;
    }
    // The first two digits are cmd0 and the last two cmd1.
    sel.cmd0 = static_cast<std::uint8_t>(cmd >> 8);
    sel.cmd1 = static_cast<std::uint8_t>(cmd & 0xFF);
    unsigned id = 0;
    if (parts.size() > 1) {
        if (!parse_hex_exact(parts[1], 4, id)) {
            return false;
        }
        // item and sub are set only when given. A freshly built Fault leaves them empty, so the
        // selector then matches any request with the command.
        sel.item = static_cast<std::uint16_t>(id);
    }
    if (parts.size() > 2) {
        if (!parse_hex_exact(parts[2], 4, id)) {
            return false;
        }
        sel.sub = static_cast<std::uint16_t>(id);
    }
    return true;
}

// Only decimal digits, one to nine of them. This stays below INT_MAX, so atoi cannot overflow, and
// with no sign allowed the value is never negative. Leading zeros are accepted: "007" gives 7, and
// `max` is inclusive.
bool parse_count(const std::string& text, int max, int& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::atoi(text.c_str());
    return value <= max;
}

// A selector, optionally followed by "@K": the fault strikes only the first K
// requests the selector matches.
bool parse_fault_selector(const std::string& text, Fault& fault) {
    // K must be 1 to 1000000: "2108@0" fails the final check, and "2108@" fails because
    // parse_count rejects an empty count.
    const std::size_t at = text.find('@');
    if (at == std::string::npos) {
        return parse_selector(text, fault.selector);
    }
    return parse_selector(text.substr(0, at), fault.selector) &&
           parse_count(text.substr(at + 1), 1000000, fault.strikes) && fault.strikes >= 1;
}

}  // namespace

// With neither item nor sub set, every request with the same command bytes matches. Otherwise only
// the listed OSAL and multi-page commands can match, because only for those is it known where the
// ids sit in the data.
bool Selector::matches(const Frame& request) const {
    if (request.cmd0 != cmd0 || request.cmd1 != cmd1) {
        return false;
    }
    if (!item && !sub) {
        return true;
    }
    std::size_t at;
    bool has_sub;
    if (request.cmd0 == 0x21 && (request.cmd1 == 0x13 || request.cmd1 == 0x08 ||
                                 request.cmd1 == 0x09 || request.cmd1 == 0x07)) {
        // OSAL commands carry the item id in data bytes 0 and 1 and no sub id.
        at = 0;
        has_sub = false;
    } else if (request.cmd0 == 0x21 &&
               (request.cmd1 == 0x32 || request.cmd1 == 0x33 || request.cmd1 == 0x35)) {
        // Multi-page commands carry one system id byte first, then the item id in bytes 1 and 2
        // and the sub id in bytes 3 and 4.
        at = 1;
        has_sub = true;
    } else {
        return false;
    }
    const Bytes& d = request.data;
    if (d.size() < at + 2) {
        return false;
    }
    // Ids are little-endian: data bytes 21 00 give item 0x0021.
    if (item && *item != (d[at] | d[at + 1] << 8)) {
        return false;
    }
    if (sub) {
        // A sub id never matches an OSAL command. A request too short to hold a sub id does not
        // match either.
        if (!has_sub || d.size() < at + 4 || *sub != (d[at + 2] | d[at + 3] << 8)) {
            return false;
        }
    }
    return true;
}

bool valid_name(const std::string& name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Options are handled in order, so a later --name or --image overrides an earlier one, while each
// fault option adds one more Fault.
bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        // Help and version return at once, ignoring any later arguments and a missing --name.
        if (opt == "--help" || opt == "-h") {
            o.help = true;
            return true;
        }
        if (opt == "--version" || opt == "-v") {
            o.version = true;
            return true;
        }
        if (opt == "--pace") {
            o.pace = true;
            continue;
        }
        // This test runs before the option is recognised. An unknown last argument starting with
        // "--" is reported as needing a value, and any other as an unknown argument.
        if (i + 1 >= args.size()) {
            error = opt.rfind("--", 0) == 0 ? opt + " needs a value" : "unknown argument " + opt;
            return false;
        }
        // Taking the value with ++i makes the loop skip it. A value is taken as is even when it
        // starts with "--", so "--image --pace" sets image to "--pace".
        const std::string& value = args[++i];
        if (opt == "--name") {
            if (!valid_name(value)) {
                error = "--name: \"" + value + "\" must be 1 to 64 letters, digits, \"-\" or \"_\"";
                return false;
            }
            o.name = value;
        } else if (opt == "--image") {
            o.image = value;
        } else if (opt == "--save") {
            o.save = value;
        } else if (opt == "--trace") {
            o.trace = value;
        } else if (opt == "--trace-sent") {
            o.trace_sent = value;
        } else if (opt == "--hangup-after") {
            // 0 is refused here because Options uses 0 to mean the simulator never hangs up.
            if (!parse_count(value, 1000000, o.hangup_after) || o.hangup_after < 1) {
                error = "--hangup-after: \"" + value + "\" is not a count of 1 or more";
                return false;
            }
        } else if (opt == "--latency") {
            // Zero milliseconds is allowed and gives no added delay.
            if (!parse_count(value, 600000, o.latency_ms)) {
                error = "--latency: \"" + value + "\" is not a number of milliseconds";
                return false;
            }
        } else if (opt == "--boot-ms") {
            if (!parse_count(value, 600000, o.boot_ms)) {
                error = "--boot-ms: \"" + value + "\" is not a number of milliseconds";
                return false;
            }
        } else if (opt == "--silent" || opt == "--bad-fcs" || opt == "--duplicate" ||
                   opt == "--ignore-write") {
            Fault f;
            f.kind = opt == "--silent"      ? FaultKind::Silent
                     : opt == "--bad-fcs"   ? FaultKind::BadFcs
                     : opt == "--duplicate" ? FaultKind::Duplicate
                                            : FaultKind::IgnoreWrite;
            if (!parse_fault_selector(value, f)) {
                error = opt + ": \"" + value + "\" is not a selector (CMD0CMD1[/ITEM[/SUB]][@K])";
                return false;
            }
            // Faults keep their command-line order.
            o.faults.push_back(f);
        } else if (opt == "--status" || opt == "--late" || opt == "--noise" ||
                   opt == "--unsolicited" || opt == "--short") {
            Fault f;
            // The split is at the first "=", so "2133/0004/0001@2=01" gives the selector with K 2
            // and the value "01".
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || !parse_fault_selector(value.substr(0, eq), f)) {
                error = opt + ": \"" + value + "\" is not SELECTOR[@K]=VALUE";
                return false;
            }
            const std::string v = value.substr(eq + 1);
            bool ok = true;
            if (opt == "--status") {
                f.kind = FaultKind::Status;
                unsigned s = 0;
                // Exactly two hex digits: "0A" gives 10.
                ok = parse_hex_exact(v, 2, s);
                f.number = static_cast<int>(s);
            } else if (opt == "--late") {
                f.kind = FaultKind::Late;
                ok = parse_count(v, 600000, f.number);
            } else if (opt == "--short") {
                f.kind = FaultKind::Short;
                // N runs from 0 to 300 bytes.
                ok = parse_count(v, 300, f.number);
            } else if (opt == "--noise") {
                f.kind = FaultKind::Noise;
                ok = from_hex(v, f.bytes) && !f.bytes.empty();
            } else {
                f.kind = FaultKind::Unsolicited;
                // The two command bytes plus at most 255 data bytes give the 257-byte limit.
                ok = from_hex(v, f.bytes) && f.bytes.size() >= 2 && f.bytes.size() <= 257;
            }
            if (!ok) {
                error = opt + ": bad value \"" + v + "\"";
                return false;
            }
            o.faults.push_back(f);
        } else {
            error = "unknown option " + opt;
            return false;
        }
    }
    // Checked only after every argument has parsed, so a malformed option is reported before a
    // missing name.
    if (o.name.empty()) {
        error = "--name is required";
        return false;
    }
    return true;
}

std::string usage_text() {
    return R"(Usage: tessarel-sim --name NAME [--image FILE] [--save FILE] [--trace FILE]
                   [--trace-sent FILE] [--boot-ms MS] [faults]

A simulated coordinator on a pseudo-terminal. It announces itself as the
link NAME in $XDG_RUNTIME_DIR/tessarel/coordinators/ (without XDG_RUNTIME_DIR:
/tmp/tessarel-<uid>/coordinators/), prints "ready <terminal path>" and answers
requests until SIGINT or SIGTERM. SIGUSR1 saves the memory to --save and
prints "saved" on stdout.

  --name NAME        letters, digits, "-" and "_"; the tool lists it as sim-NAME
  --image FILE       start from this image (default: empty memory). A bare
                     file name that is not in the working folder is looked up
                     among the shipped images, source_coordinator.img and
                     target_coordinator.img, in <prefix>/share/tessarel/sim
  --save FILE        write the memory here at exit and on SIGUSR1
  --trace FILE       append every received frame with a good FCS, as hex
  --trace-sent FILE  append everything sent, as hex: one line for each reply
                     (with the noise and unsolicited frames before it) and
                     each frame sent later by itself
  --help             this text
  --version          the simulator's name and version

Faults (each may be given many times). SEL is CMD0CMD1 in hex, optionally
followed by /ITEM and /SUB (four hex digits each): 2108, 2108/0021,
2133/0004/0001. Any SEL may end in @K (K from 1 to 1000000): the fault then
strikes only the first K requests its selector matches, counted for each
option on its own, and later ones are answered as usual: 2108@1,
2133/0004/0001@2=01. A fault that has struck K times no longer matches, so
the next matching option of its kind wins.
  --silent SEL       ignore the request: no reply, nothing carried out
  --bad-fcs SEL      reply with a wrong FCS (the right one XOR 0xFF)
  --status SEL=XX    reply with status XX (a read answered with a status other
                     than 00 carries no value); a status other than 00 leaves
                     the memory unchanged
  --late SEL=MS      reply MS milliseconds later (the device is busy meanwhile)
  --noise SEL=HEX    send these bytes before the reply
  --unsolicited SEL=HEX
                     send the frame CMD0 CMD1 DATA = HEX before the reply
  --short SEL=N      send only the first N bytes of the reply frame
  --duplicate SEL    send the reply frame (as damaged by the other faults)
                     twice; the request is carried out once. The copy is a
                     line of its own in --trace-sent and not a reply frame
                     for --hangup-after
  --ignore-write SEL answer an OSAL write (2109) or multi-page update (2135)
                     as if carried out but leave the memory unchanged; no
                     effect on other commands
  --hangup-after N   close the terminal and exit after N reply frames
  --pace             send at the line rate of 115200 baud 8N1
  --latency MS       the device takes MS milliseconds for each request

Device:
  --boot-ms MS       after a reset request the device boots for MS
                     milliseconds (default 300), dropping every byte it is
                     sent meanwhile, then sends its reset indication 41 80

Statuses: 00 success; 02 a read of an OSAL item that does not exist; 09 item
created by item initialisation; 0A the item or entry does not exist (other
commands); 0C offset and length do not fit the item or entry. Multi-page
length queries are answered from the entry under the system id they name and
no other; a missing item or entry has length 0.

Image rows (DATA most significant byte first; "NV Region" header, blank
lines and lines starting with "#" are skipped):
  name : 0xITEM : 0xLEN : DATA                   OSAL item
  name : 0xITEM : 0xSYS : 0xSUB : 0xLEN : DATA   multi-page entry
)";
}

std::vector<std::string> image_folders(const std::string& program, const std::string& source_dir) {
    std::vector<std::string> folders;
    // Keeps the trailing slash. "/usr/bin/tessarel-sim" gives "/usr/bin/../share/tessarel/sim",
    // while a program path with no slash adds no installed folder.
    const std::size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        folders.push_back(program.substr(0, slash + 1) + "../share/tessarel/sim");
    }
    if (!source_dir.empty()) {
        folders.push_back(source_dir);
    }
    return folders;
}

std::string find_image(const std::string& value, const std::vector<std::string>& folders) {
    const auto is_file = [](const std::string& path) {
        // Directories and missing paths do not count as files.
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // Empty values, values holding a "/" and regular files in the working folder are returned
    // unchanged. Only a bare name found nowhere locally is searched for in `folders`, in order.
    if (value.empty() || value.find('/') != std::string::npos || is_file(value)) {
        return value;
    }
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + value;
        if (is_file(path)) {
            return path;
        }
    }
    return value;
}

}  // namespace sim
