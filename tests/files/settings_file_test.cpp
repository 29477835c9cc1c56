// The settings file apart from the window: its bytes, how any bytes at all
// are read back, the companion name and the content file a settings file may
// name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "files/file_checks.h"
#include "files/multi_page_keywords.h"
#include "files/settings_file.h"
#include "memory_log.h"
#include "qt_print.h"

namespace {

// Builds one fixed set of choices for the format and round-trip tests. Only from_file changes
// between calls, and it decides whether the write switch is on. content_file is always set, so the
// tests can show that the path is written only when the switch is on.
SavedChoices sample_choices(bool from_file) {
    SavedChoices c;
    c.mode = 2;
    c.write_ports = {"COM4"};
    c.regions = {"All Regions", "A"};
    c.values = {{"A", "0011"}, {"B", "ff"}};
    c.region_items = {"All Regions", "A", "B"};
    c.write_from_file = from_file;
    c.content_file = "/data/content.txt";
    return c;
}

}  // namespace

// The expected bytes have seven lines: mode 2, an empty read-port line (none were set), COM4, each
// region followed by ':', the values as label:text: pairs, the region items, and the switch. With
// the switch off the last line is "0" with no line end; with it on it is "1*" plus the path and a
// line end.
TEST(SettingsFile, SevenLinesAndNoLineEndAfterASwitchThatIsOff) {
    EXPECT_EQ(format_settings(sample_choices(false)),
              QByteArray("2\n\nCOM4\nAll Regions:A:\nA:0011:B:ff:\nAll Regions:A:B:\n0"));
    EXPECT_EQ(format_settings(sample_choices(true)),
              QByteArray("2\n\nCOM4\nAll Regions:A:\nA:0011:B:ff:\nAll Regions:A:B:\n"
                         "1*/data/content.txt\n"));
}

TEST(SettingsFile, WhatIsSavedReadsBack) {
    for (bool from_file : {false, true}) {
        const SavedChoices c = sample_choices(from_file);
        // The read ports come back as an empty list rather than absent, because their line exists
        // even though it is empty.
        const LoadedSettings s = parse_settings(format_settings(c));
        EXPECT_EQ(s.mode, 2);
        EXPECT_EQ(s.read_ports, QStringList());
        EXPECT_EQ(s.write_ports, c.write_ports);
        EXPECT_EQ(s.regions, c.regions);
        ASSERT_TRUE(s.values.has_value());
        ASSERT_EQ(s.values->size(), 2);
        EXPECT_EQ(s.values->at(1).label, "B");
        EXPECT_EQ(s.values->at(1).text, "ff");
        EXPECT_EQ(s.write_switch,
                  from_file ? LoadedSettings::Switch::On : LoadedSettings::Switch::Off);
        EXPECT_EQ(s.content_file, from_file ? c.content_file : QString());
    }
}

TEST(SettingsFile, LinesTheFileLacksAreAbsentAndOddLinesAreNamedAsSuch) {
    // Two lines with CRLF endings. Every line after the second is missing, so those fields stay
    // unset and the switch reads as Absent rather than Off.
    const LoadedSettings two = parse_settings("3\r\nCOM3\r\n");
    EXPECT_EQ(two.mode, 3);
    EXPECT_EQ(two.read_ports, QStringList{"COM3"});
    EXPECT_FALSE(two.write_ports.has_value());
    EXPECT_FALSE(two.values.has_value());
    EXPECT_EQ(two.write_switch, LoadedSettings::Switch::Absent);

    struct Case {
        QByteArray first_line;
        std::optional<int> mode;
    };
    // A mode is read only for 0 to 3 after trimming spaces, as " 1 " shows. Text, 4, -1 and an
    // empty line give no mode, but has_mode_line still records that a first line existed. Empty
    // input has no first line at all.
    const Case modes[] = {{" 1 ", 1},           {"0", 0},
                          {"x", std::nullopt},  {"4", std::nullopt},
                          {"-1", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : modes) {
        const LoadedSettings s = parse_settings(c.first_line + "\n");
        EXPECT_TRUE(s.has_mode_line);
        EXPECT_EQ(s.mode, c.mode) << c.first_line.toStdString();
    }
    EXPECT_FALSE(parse_settings("").has_mode_line);

    struct SwitchCase {
        QByteArray line;
        LoadedSettings::Switch expected;
        QString path;
    };
    const SwitchCase switches[] = {
        {"0", LoadedSettings::Switch::Off, ""},
        {"1*/a/b*c.txt", LoadedSettings::Switch::On, "/a/b*c.txt"},
        {"1* ", LoadedSettings::Switch::Other, ""},
        {"1", LoadedSettings::Switch::Other, ""},
        {"yes", LoadedSettings::Switch::Other, ""},
    };
    for (const SwitchCase& c : switches) {
        // The six line ends put the case on the seventh line, the switch line. The path is
        // everything after the first '*', so a later '*' stays in the path. A "1" with no path, or
        // a path of only a space, counts as Other.
        const LoadedSettings s = parse_settings("1\n\n\n\n\n\n" + c.line);
        EXPECT_EQ(s.write_switch, c.expected) << c.line.toStdString();
        EXPECT_EQ(s.content_file, c.path) << c.line.toStdString();
    }
}

TEST(SettingsFile, AnyBytesAtAllAreReadWithoutHarm) {
    // The fixed seed makes every run feed the same 3000 inputs. The alphabet holds the separators,
    // both line ends, a byte-order mark, 0xFF and NUL.
    QRandomGenerator random(20261215);
    const QByteArray alphabet =
        QByteArray("01*:\n\r \xEF\xBB\xBF\xFF") + QByteArray(1, '\0') + QByteArray("AB");
    for (int round = 0; round < 3000; ++round) {
        const int size = static_cast<int>(random.bounded(200));
        QByteArray bytes(size, '\0');
        for (char& b : bytes) {
            // Half the rounds from the settings file's own characters, so that
            // the parser gets deep; the other half anything.
            b = round % 2 ? alphabet.at(random.bounded(alphabet.size()))
                          : static_cast<char>(random.bounded(256));
        }
        const LoadedSettings s = parse_settings(bytes);
        // Beyond not crashing, the one rule checked is that any mode the parser reports lies in 0
        // to 3.
        if (s.mode) {
            EXPECT_TRUE(*s.mode >= 0 && *s.mode <= 3);
        }
    }
    // A first line of two million letters is not a mode. A second line of 500,000 colons yields no
    // read ports, so empty pieces between colons are not kept as ports.
    const QByteArray long_line = QByteArray(2'000'000, 'A') + "\n" + QByteArray(500'000, ':');
    const LoadedSettings s = parse_settings(long_line);
    EXPECT_FALSE(s.mode.has_value());
    EXPECT_EQ(s.read_ports, QStringList());
}

TEST(SettingsFile, CompanionNameStripsDotsTsAndXsFromBothEnds) {
    // Each case strips '.', 't' and 'x' from both ends of the whole path, then appends "_ID.txt".
    // For example, "/home/u/text.txt" loses "txt.txt" from the end and stops at 'e', giving
    // "/home/u/te_ID.txt". The leading '/' stops the front strip. Uppercase "TXT" and "cfg" are
    // not stripped.
    const std::pair<QString, QString> cases[] = {
        {"/home/u/test.txt", "/home/u/tes_ID.txt"},
        {"/home/u/settings.txt", "/home/u/settings_ID.txt"},
        {"/home/u/settings.cfg", "/home/u/settings.cfg_ID.txt"},
        {"/home/u/text.txt", "/home/u/te_ID.txt"},
        {"/home/u/x.txt", "/home/u/_ID.txt"},
        {"C:/Users/u/mine.TXT", "C:/Users/u/mine.TXT_ID.txt"},
        {"txt.mine", "mine_ID.txt"},
    };
    for (const auto& [settings, companion] : cases) {
        EXPECT_EQ(companion_name(settings), companion) << settings.toStdString();
    }
}

TEST(SettingsFile, OnlyAnExistingTxtFileNamedInFullMayBeTheContentFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening a file for writing creates it empty; the returned full path is what the cases check.
    const auto make = [&dir](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir.filePath(name);
    };
    const QString good = make("content.txt");
    const QString upper = make("CONTENT.TXT");
    const QString profile = make("profile.cfg");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    // The two links show how links are judged. innocent.txt points at a .cfg file and is refused
    // as not .txt, while alias.txt points at a real .txt file and is accepted.
    ASSERT_TRUE(QFile::link(profile, dir.filePath("innocent.txt")));
    ASSERT_TRUE(QFile::link(good, dir.filePath("alias.txt")));

    const std::pair<QString, QString> cases[] = {
        {good, ""},
        {upper, "not a .txt file"},
        {dir.filePath("alias.txt"), ""},
        {dir.filePath("missing.txt"), "no such file"},
        {profile, "not a .txt file"},
        {dir.filePath("innocent.txt"), "not a .txt file"},
        {dir.filePath("folder.txt"), "not a regular file"},
        {"content.txt", "not a full path"},
        {"", "not a full path"},
    };
    for (const auto& [path, problem] : cases) {
        EXPECT_EQ(content_file_problem(path), problem) << path.toStdString();
    }
}

// For each name, both content_file_problem and has_content_extension must accept exactly the names
// that write_file_format_check accepts without its wrong-extension line. The two checks therefore
// agree on case: "UP.TXT" and "mixed.Txt" are judged the same by both.
TEST(SettingsFile, TheContentFileExtensionIsTheOneStartProcessChecks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString names[] = {"content.txt", "UP.TXT",  "mixed.Txt", "content.txt.bak",
                             "content.cfg", "a.b.txt", "txt"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("NV Region : Item ID : Sub ID : Length : Data\nA : 0x0021 : 0x01 : 0a\n");
        f.close();
        MemoryLog log;
        MultiPageKeywords keywords;
        write_file_format_check(log, dir.filePath(name), keywords);
        const bool start_process_takes_it =
            !log.lines.contains("The file chosen did not have the correct extension.");
        EXPECT_EQ(content_file_problem(dir.filePath(name)).isEmpty(), start_process_takes_it);
        EXPECT_EQ(has_content_extension(dir.filePath(name)), start_process_takes_it);
    }
    // has_content_extension looks only at the name: a relative name passes, and an uppercase
    // extension fails even in a full path.
    EXPECT_TRUE(has_content_extension("content.txt"));
    EXPECT_FALSE(has_content_extension("/data/UP.TXT"));
}

TEST(SettingsFile, BytesThatAreNotTextAreNamedAsSuch) {
    // Empty input is text. After a byte-order mark the rest must be UTF-8 on every platform, so a
    // lone 0xFF after the mark fails even where the platform's own encoding is not UTF-8.
    const std::pair<QByteArray, QString> cases[] = {
        {"1\nCOM3\n", ""},
        {"", ""},
        {"\xEF\xBB\xBF"
         "3\n",
         ""},                                           // UTF-8 after a byte-order mark
        {"1\n\xC3\xA9t\xC3\xA9\n", ""},                 // UTF-8 letters
        {QByteArray("1\n\0\n", 4), "not a text file"},  // NUL
#ifndef Q_OS_WIN                                        // the platform's own encoding is UTF-8 here
        {"1\n\xC3\x28\n", "not a text file"},           // a broken sequence
        {"1\n\xFF\xFE\n", "not a text file"},
#endif
        {"\xEF\xBB\xBF"
         "\xFF",
         "not a text file"},
    };
    for (const auto& [bytes, problem] : cases) {
        EXPECT_EQ(settings_text_problem(bytes), problem) << bytes.toHex().toStdString();
    }
}
