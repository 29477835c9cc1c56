#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nv_memory.h"

// The simulator's image rules in-process: what a row's name becomes, which
// rows are skipped, and that every image that loads saves to text that loads
// back as the same memory.
namespace {

std::string describe(const sim::NvMemory& m) {
    std::string s;
    for (const auto& [id, v] : m.items) {
        s += "item " + std::to_string(id) + " \"" + v.name + "\" " + sim::to_hex(v.value) + "\n";
    }
    for (const auto& [key, v] : m.entries) {
        s += "entry " + std::to_string(key.sys) + "/" + std::to_string(key.item) + "/" +
             std::to_string(key.sub) + " \"" + v.name + "\" " + sim::to_hex(v.value) + "\n";
    }
    return s;
}

// Saves `loaded` and loads the text again: the same memory, and the same text
// once more.
void expect_round_trip(const sim::NvMemory& loaded, const std::string& what) {
    const std::string saved = sim::image_text(loaded);
    sim::NvMemory reloaded;
    std::string error;
    ASSERT_TRUE(sim::parse_image(saved, reloaded, error)) << what << ": " << error << "\n" << saved;
    EXPECT_EQ(describe(reloaded), describe(loaded)) << what << "\nsaved as:\n" << saved;
    EXPECT_EQ(sim::image_text(reloaded), saved) << what;
}

}  // namespace

TEST(SimImageRules, NamesMarksAndSkippedRowsAgreeWithTheSavedForm) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> item_names;  // by item id; entries below
        std::vector<std::string> entry_names;
    };
    const Case cases[] = {
        {"marked comment", "*#:0x1:0x1:ab\n", {}, {}},
        {"marked comment entry", "*# x : 0x4 : 0x1 : 0x0 : 0x1 : 00\n", {}, {}},
        {"mark, blank, comment", "* #x : 0x1 : 0x1 : ab\nkept : 0x2 : 0x1 : 01\n", {"kept"}, {}},
        {"marked header", "NV Region* : 0x1 : 0x1 : ab\n", {}, {}},
        {"header between marks", " *NV Region * : 0x4 : 0x1 : 0x0 : 0x1 : 00\n", {}, {}},
        {"marks split by a blank", "e* *:0x0:0x1:ab\n", {"e"}, {}},
        {"marks and blanks on both sides", "\t* *\tc *\t* : 0x3 : 0x1 : 00\n", {"c"}, {}},
        {"several marks", "**a** : 0x2 : 0x1 : 01\n", {"a"}, {}},
        {"inner marks and hashes stay", "a * #b* : 0x2 : 0x1 : 01\n", {"a * #b"}, {}},
        {"header text inside a name", "my NV Region : 0x2 : 0x1 : 01\n", {"my NV Region"}, {}},
        {"marked entry", "tc * : 0x4 : 0x1 : 0x1 : 0x2 : beef\n", {}, {"tc"}},
        {"plain comment and header", "# note\nNV Region : Item ID : Length : Data\n", {}, {}},
    };
    for (const Case& c : cases) {
        sim::NvMemory m;
        std::string error;
        ASSERT_TRUE(sim::parse_image(c.text, m, error)) << c.name << ": " << error;
        std::vector<std::string> items;
        for (const auto& [id, v] : m.items) {
            items.push_back(v.name);
        }
        std::vector<std::string> entries;
        for (const auto& [key, v] : m.entries) {
            entries.push_back(v.name);
        }
        EXPECT_EQ(items, c.item_names) << c.name;
        EXPECT_EQ(entries, c.entry_names) << c.name;
        expect_round_trip(m, c.name);
    }
}

// Every name up to four characters over the characters the rules look at,
// and the header's text with marks and blanks around it: whatever a row with
// that first field loads as, saving and loading keeps it.
TEST(SimImageRules, EveryShortFirstFieldRoundTrips) {
    const std::string alphabet = "* #e\t";
    std::vector<std::string> fields = {""};
    for (std::size_t from = 0, length = 1; length <= 4; ++length) {
        const std::size_t to = fields.size();
        for (std::size_t i = from; i < to; ++i) {
            for (char c : alphabet) {
                fields.push_back(fields[i] + c);
            }
        }
        from = to;
    }
    for (const char* around : {"", "*", " *", "* ", "**"}) {
        fields.push_back(std::string(around) + "NV Region" + around);
    }
    for (const std::string& field : fields) {
        for (const std::string& row : {field + " : 0x0001 : 0x01 : ab\n",
                                       field + " : 0x0004 : 0x01 : 0x0002 : 0x01 : cd\n"}) {
            sim::NvMemory m;
            std::string error;
            if (sim::parse_image(row, m, error)) {
                expect_round_trip(m, "row \"" + row + "\"");
            }
        }
    }
}
