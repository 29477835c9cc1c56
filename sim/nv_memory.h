#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "frame_codec.h"

namespace sim {

// Values are kept in the device's byte order, as they travel on the wire.
struct NvValue {
    std::string name;
    Bytes value;
    bool operator==(const NvValue& o) const { return name == o.name && value == o.value; }
};

struct EntryKey {
    std::uint8_t sys = 0;
    std::uint16_t item = 0;
    std::uint16_t sub = 0;
    bool operator<(const EntryKey& o) const {
        return std::tie(sys, item, sub) < std::tie(o.sys, o.item, o.sub);
    }
    bool operator==(const EntryKey& o) const {
        return std::tie(sys, item, sub) == std::tie(o.sys, o.item, o.sub);
    }
};

struct NvMemory {
    std::map<std::uint16_t, NvValue> items;  // OSAL items by item id
    std::map<EntryKey, NvValue> entries;     // multi-page entries
    bool operator==(const NvMemory& o) const { return items == o.items && entries == o.entries; }
};

// Image text: one row per item, fields split at ":" with blanks around them
// ignored.
//   OSAL item:        name : 0xITEM : 0xLEN : DATA
//   multi-page entry: name : 0xITEM : 0xSYS : 0xSUB : 0xLEN : DATA
// DATA is hex, most significant byte first (the reverse of the wire order),
// exactly LEN bytes. LEN may have up to four hex digits. A row's name is its
// first field with every leading and trailing "*" (a clone mark) and blank
// dropped. Blank lines and rows whose name starts with "#" (comments) or is
// "NV Region" (the header) are skipped; so every name that loads saves as a
// row that reads back as the same item.
//
// On failure returns false and sets `error` to "LINE: reason".
bool parse_image(const std::string& text, NvMemory& memory, std::string& error);

// Reads an image file; `error` becomes "FILE:LINE: reason" or "FILE: reason".
bool load_image(const std::string& path, NvMemory& memory, std::string& error);

// The memory as image text: a header line, OSAL items by id, then entries by
// system id, item id and sub id, names padded to one column width. The same
// memory always gives the same text.
std::string image_text(const NvMemory& memory);

// Writes the image to a temporary file beside `path` and renames it over
// `path`, so a reader never sees half a file.
bool save_image(const std::string& path, const NvMemory& memory, std::string& error);

}  // namespace sim
