/*
 * Reads and writes the text image of the simulated device's non-volatile memory: OSAL items keyed
 * by a 16-bit id and multi-page entries keyed by system, item and sub id. parse_image splits each
 * line at colons and drops comment and header rows. It checks every hex field and fills a local
 * NvMemory, which replaces the caller's only once every line has passed. Data is shown most
 * significant byte first in the text and kept in wire order in memory, so loading reverses it and
 * image_text reverses it back. save_image writes image_text's output so that the file at the path
 * is replaced in one step.
 */
#include "nv_memory.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace sim {

namespace {

// Gives the empty string when every character is a blank; otherwise the span from the first to the
// last non-blank.
std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) {
        return std::string();
    }
    const std::size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Splits at every colon and keeps empty fields, so n colons give n+1 fields. For example, "a : 0x1
// : 0x00 :" gives four fields, the last of them empty.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = line.find(':', start);
        // On the last field `colon` is npos, so `colon - start` wraps to a huge count and substr
        // takes the rest of the line.
        fields.push_back(trim(line.substr(start, colon - start)));
        if (colon == std::string::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

// "0x" and 1 to `max_digits` hex digits.
bool parse_number(const std::string& field, std::size_t max_digits, unsigned& value) {
    // The length bound keeps the value small. Four digits give at most 0xFFFF and two give at most
    // 0xFF, so the casts to 16-bit and 8-bit ids in parse_image lose no bits and the sum below
    // cannot overflow.
    if (field.size() < 3 || field.size() > 2 + max_digits || field[0] != '0' ||
        (field[1] != 'x' && field[1] != 'X')) {
        return false;
    }
    value = 0;
    for (std::size_t i = 2; i < field.size(); ++i) {
        const char c = field[i];
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * 16 + d;
    }
    return true;
}

// The name a row's first field gives: every leading and trailing "*" and
// blank dropped, in any mix, so that a saved name reads back as itself.
std::string strip_marks(const std::string& field) {
    const char* marks = "* \t\r\n\f\v";
    const std::size_t b = field.find_first_not_of(marks);
    if (b == std::string::npos) {
        return std::string();
    }
    return field.substr(b, field.find_last_not_of(marks) - b + 1);
}

// Rows that hold no item: comments and the header. Decided on the name as it
// is kept, because a saved row starts with that name and has to be read back
// the same way.
bool is_skipped_name(const std::string& name) {
    return (!name.empty() && name[0] == '#') || name == "NV Region";
}

// Upper-case digits zero-padded to `digits`; hex_id(0x21, 4) gives "0x0021".
std::string hex_id(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

// Two lower-case digits up to 0xFF and four above. For example, 300 gives "0x012c", which matches
// the four-digit limit parse_number puts on lengths.
std::string hex_length(std::size_t length) {
    char buf[16];
    std::snprintf(buf, sizeof buf, length > 0xFF ? "0x%04zx" : "0x%02zx", length);
    return buf;
}

// Reverses wire order for display: wire bytes 0x34 0x12 are shown as the digits of 0x12 then 0x34.
std::string shown_value(const Bytes& wire) {
    return to_hex(Bytes(wire.rbegin(), wire.rend()));
}

// Always returns false, so each check can end with `return fail(...)`.
bool fail(std::string& error, int line, const std::string& why) {
    error = std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

// item_lines and entry_lines record the line where each id was first seen, which the duplicate
// messages report.
bool parse_image(const std::string& text, NvMemory& memory, std::string& error) {
    NvMemory parsed;
    std::map<std::uint16_t, int> item_lines;
    std::map<EntryKey, int> entry_lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // `number` still counts skipped lines, so reported line numbers match the file.
        if (trim(line).empty()) {
            continue;
        }
        const std::vector<std::string> f = split_fields(line);
        // The name is checked before the field count, so comment and header rows are skipped
        // whatever number of colons they hold.
        const std::string name = strip_marks(f[0]);
        if (is_skipped_name(name)) {
            continue;
        }
        if (f.size() != 4 && f.size() != 6) {
            return fail(error, number,
                        "expected 4 fields (name : 0xITEM : 0xLEN : DATA) or 6 fields "
                        "(name : 0xITEM : 0xSYS : 0xSUB : 0xLEN : DATA), found " +
                            std::to_string(f.size()));
        }
        if (name.empty()) {
            return fail(error, number, "the name is empty");
        }
        unsigned item = 0;
        if (!parse_number(f[1], 4, item)) {
            return fail(error, number, "item id \"" + f[1] + "\" is not 0x and 1 to 4 hex digits");
        }
        unsigned sys = 0;
        unsigned sub = 0;
        if (f.size() == 6) {
            if (!parse_number(f[2], 2, sys)) {
                return fail(error, number,
                            "system id \"" + f[2] + "\" is not 0x and 1 or 2 hex digits");
            }
            if (!parse_number(f[3], 4, sub)) {
                return fail(error, number,
                            "sub id \"" + f[3] + "\" is not 0x and 1 to 4 hex digits");
            }
        }
        // Length and data are the last two fields in both layouts.
        const std::string& len_field = f[f.size() - 2];
        const std::string& data_field = f[f.size() - 1];
        unsigned length = 0;
        if (!parse_number(len_field, 4, length)) {
            return fail(error, number,
                        "length \"" + len_field + "\" is not 0x and 1 to 4 hex digits");
        }
        Bytes shown;
        if (!from_hex(data_field, shown)) {
            return fail(error, number, "data is not an even number of hex digits");
        }
        // The declared length must equal the decoded byte count. "0x02 : 1234" passes, while "0x03
        // : 1234" fails with "data holds 2 bytes, length says 3".
        if (shown.size() != length) {
            return fail(error, number,
                        "data holds " + std::to_string(shown.size()) + " bytes, length says " +
                            std::to_string(length));
        }
        // Stored in wire order: the shown data "1234" becomes bytes 0x34, 0x12.
        NvValue v{name, Bytes(shown.rbegin(), shown.rend())};
        if (f.size() == 4) {
            const auto id = static_cast<std::uint16_t>(item);
            if (item_lines.count(id) != 0) {
                return fail(error, number,
                            "item " + hex_id(item, 4) + " is given twice (first on line " +
                                std::to_string(item_lines[id]) + ")");
            }
            item_lines[id] = number;
            parsed.items[id] = std::move(v);
        } else {
            // The key orders by system id first, although the row gives the item id before the
            // system id.
            const EntryKey key{static_cast<std::uint8_t>(sys), static_cast<std::uint16_t>(item),
                               static_cast<std::uint16_t>(sub)};
            // Entries are capped at 0xFF bytes, while an OSAL item may reach 0xFFFF.
            if (length > 0xFF) {
                return fail(error, number, "a multi-page entry holds at most 255 bytes");
            }
            if (entry_lines.count(key) != 0) {
                return fail(error, number,
                            "entry " + hex_id(sys, 2) + "/" + hex_id(item, 4) + "/" +
                                hex_id(sub, 4) + " is given twice (first on line " +
                                std::to_string(entry_lines[key]) + ")");
            }
            entry_lines[key] = number;
            parsed.entries[key] = std::move(v);
        }
    }
    // Reached only when every line passed. On any failure the caller's memory keeps its old
    // contents.
    memory = std::move(parsed);
    return true;
}

bool load_image(const std::string& path, NvMemory& memory, std::string& error) {
    // Read in binary mode, so "\r" reaches the parser as is; trim and strip_marks treat it as a
    // blank.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string where;
    if (!parse_image(text.str(), memory, where)) {
        // Turns the parser's "LINE: reason" into "path:LINE: reason".
        error = path + ":" + where;
        return false;
    }
    return true;
}

std::string image_text(const NvMemory& memory) {
    // The width starts at the header's name so the header's column lines up with the rows. Because
    // width is the longest name, pad never gets a negative count.
    std::size_t width = std::string("NV Region").size();
    for (const auto& [id, v] : memory.items) {
        width = std::max(width, v.name.size());
    }
    for (const auto& [key, v] : memory.entries) {
        width = std::max(width, v.name.size());
    }
    auto pad = [width](const std::string& name) {
        return name + std::string(width - name.size(), ' ');
    };
    // An empty value ends the row at ":" with no trailing blank.
    auto row_end = [](const std::string& data) {
        return data.empty() ? ":\n" : ": " + data + "\n";
    };
    // The header's first field strips to "NV Region", so parse_image skips it on reload.
    std::string out = pad("NV Region") + " : Item ID : Sys ID : Sub ID : Length : Data\n";
    // Items come before entries, and std::map iterates in key order, so the same memory always
    // yields the same text.
    for (const auto& [id, v] : memory.items) {
        // The blank before row_end separates the length from the colon, giving e.g. "name : 0x0021
        // : 0x02 : 1234".
        out += pad(v.name) + " : " + hex_id(id, 4) + " : " + hex_length(v.value.size()) + " " +
               row_end(shown_value(v.value));
    }
    for (const auto& [key, v] : memory.entries) {
        // Written in the order item, system, sub, which is the six-field layout parse_image reads.
        out += pad(v.name) + " : " + hex_id(key.item, 4) + " : " + hex_id(key.sys, 2) + " : " +
               hex_id(key.sub, 4) + " : " + hex_length(v.value.size()) + " " +
               row_end(shown_value(v.value));
    }
    return out;
}

bool save_image(const std::string& path, const NvMemory& memory, std::string& error) {
    // The process id keeps two simulators saving to one path from sharing a temporary file.
    // Keeping it beside `path` lets rename replace `path` in one step.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    const std::string text = image_text(memory);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, so the handle is closed before the rename or remove.
    const bool closed = std::fclose(f) == 0;
    // The rename is tried only when writing and closing both succeeded. On any failure the
    // temporary file is removed so no stray copy stays beside `path`.
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace sim
