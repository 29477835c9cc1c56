#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame_codec.h"

namespace sim {

// Chooses requests: CMD0CMD1, optionally "/ITEM" and "/SUB". Item and sub
// ids are those the request names: OSAL commands carry the item id first,
// multi-page commands after the system id. A selector with an item or sub id
// never matches a request that has none.
struct Selector {
    std::uint8_t cmd0 = 0;
    std::uint8_t cmd1 = 0;
    std::optional<std::uint16_t> item;
    std::optional<std::uint16_t> sub;

    bool matches(const Frame& request) const;
};

enum class FaultKind {
    Silent,
    BadFcs,
    Status,
    Late,
    Noise,
    Unsolicited,
    Short,
    Duplicate,
    IgnoreWrite
};

struct Fault {
    FaultKind kind = FaultKind::Silent;
    Selector selector;
    // How many of the requests its selector matches it strikes, from the
    // first on ("SEL@K"); 0: every one.
    int strikes = 0;
    int number = 0;  // status byte, milliseconds or byte count
    Bytes bytes;     // noise bytes, or CMD0 CMD1 DATA of an unsolicited frame
};

struct Options {
    std::string name;
    std::string image;
    std::string save;
    std::string trace;
    std::string trace_sent;
    std::vector<Fault> faults;
    int hangup_after = 0;  // 0: never
    bool pace = false;
    int latency_ms = 0;
    int boot_ms = 300;  // how long a reset takes before the device listens again
    bool help = false;
    bool version = false;
};

// False with `error` set when the command line is wrong.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);

std::string usage_text();

// The folders that hold the images shipped with the simulator, in the order
// they are searched: share/tessarel/sim beside the folder of `program` (the
// simulator's own path, as installed: <prefix>/bin/tessarel-sim), then
// `source_dir`, the source tree's sim/ for a simulator run from its build
// folder. An empty `source_dir` is left out.
std::vector<std::string> image_folders(const std::string& program, const std::string& source_dir);

// The file that "--image VALUE" loads: VALUE itself when that is a file or
// holds a "/"; otherwise the first file of that name in `folders`, or VALUE
// itself when none holds one (loading it then says what is wrong).
std::string find_image(const std::string& value, const std::vector<std::string>& folders);

// Letters, digits, "-" and "_", 1 to 64 characters.
bool valid_name(const std::string& name);

}  // namespace sim
