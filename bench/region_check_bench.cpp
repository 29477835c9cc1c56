// Times the region and content file checks on files of many distinct
// multi-page names, each of which goes to the keyword list.
// Usage: tessarel-bench-region-check [rows]   (default 100000)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "core/output_log.h"
#include "files/file_checks.h"
#include "files/multi_page_keywords.h"

namespace {

// Counts the lines appended and keeps no text, so line() always returns an empty string and the
// timed checks pay no cost for storing log output.
class CountingLog : public OutputLog {
public:
    void append_line(const QString&) override { ++lines_; }
    void clear_log() override { lines_ = 0; }
    int line_count() const override { return lines_; }
    QString line(int) const override { return QString(); }

private:
    int lines_ = 0;
};

// Creates or truncates `name` in `dir` and returns its path; exits with status 2 when the file
// cannot be opened or the write comes up short.
QString write_file(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    return path;
}

using Check = bool (*)(OutputLog&, const QString&, MultiPageKeywords&);

// Runs `check` on `path` with `keywords`; returns the milliseconds taken.
qint64 timed(Check check, const QString& path, MultiPageKeywords& keywords, bool& failed) {
    // A fresh log for each check, so each check's line count starts at zero.
    CountingLog log;
    QElapsedTimer timer;
    timer.start();
    failed = check(log, path, keywords);
    return timer.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;

    // Both files begin with their header row, followed by one row per table name.
    QByteArray regions = "NV Region : Item ID : Sys ID : Sub ID : Entries\n";
    QByteArray content = "NV Region : Item ID : Sys ID : Sub ID : Length : Data\n";
    // Every row gets its own name, so for rows = 3 the names are table_0, table_1 and table_2; the
    // content rows add "*" after the name.
    for (int i = 0; i < rows; ++i) {
        const QByteArray name = "table_" + QByteArray::number(i);
        regions += name + " : 0x0001 : 0x01 : 0x0000 : 4\n";
        content += name + "* : 0x0001 : 0x01 : 0x0000 : 0x01 : ab\n";
    }
    const QString region_path = write_file(dir, "regions.txt", regions);
    const QString content_path = write_file(dir, "content.txt", content);

    // Both checks share one keyword list, so the content check runs against the names the region
    // check already listed.
    MultiPageKeywords keywords;
    bool failed = false;
    const qint64 region_ms = timed(config_file_format_check, region_path, keywords, failed);
    std::printf("region file, %d new names: %lld ms%s\n", rows, static_cast<long long>(region_ms),
                failed ? " (check failed)" : "");
    const qint64 content_ms = timed(write_file_format_check, content_path, keywords, failed);
    std::printf("content file, %d known names: %lld ms%s\n", rows,
                static_cast<long long>(content_ms), failed ? " (check failed)" : "");
    std::printf("keywords listed: %lld\n", static_cast<long long>(keywords.names().size()));
    // Expects exactly one keyword per row: 100000 rows must give 100000 names, or the exit status
    // is 1.
    return failed || keywords.names().size() != rows ? 1 : 0;
}
