// Times the region and content file checks, each on a file that lacks its
// header (so the check repairs it), with few table names (five, over and
// over) and with a distinct table name on every row; each name goes to the
// keyword list.
//
//   tessarel-bench-file-checks [ROWS...]     (default 10000 100000)
//
// Prints one line per check, file kind, names and row count, the median of
// three runs on fresh copies of the file:
//
//   file_check region few 100000 123.4
//   file_check content distinct 100000 150.2
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/output_log.h"
#include "files/file_checks.h"
#include "files/multi_page_keywords.h"

namespace {

constexpr int kRuns = 3;
constexpr int kFewNames = 5;

class CountingLog : public OutputLog {
public:
    void append_line(const QString&) override { ++lines_; }
    void clear_log() override { lines_ = 0; }
    int line_count() const override { return lines_; }
    QString line(int) const override { return QString(); }

private:
    int lines_ = 0;
};

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

using Check = bool (*)(OutputLog&, const QString&, MultiPageKeywords&);

struct Kind {
    const char* label;
    Check check;
    const char* row;  // what follows the name
};

const Kind kKinds[] = {
    {"region", config_file_format_check, " : 0x0001 : 0x01 : 0x0000 : 4\n"},
    {"content", write_file_format_check, "* : 0x0001 : 0x01 : 0x0000 : 0x01 : ab\n"},
};

QByteArray rows_of(const Kind& kind, int rows, bool distinct) {
    QByteArray text;
    text.reserve(rows * 48);
    for (int i = 0; i < rows; ++i) {
        text += "table_" + QByteArray::number(distinct ? i : i % kFewNames) + kind.row;
    }
    return text;
}

// The median milliseconds of the check on fresh copies of `text`.
double timed(const Kind& kind, const QString& path, const QByteArray& text, int names) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        write_file(path, text);
        MultiPageKeywords keywords;
        CountingLog log;
        QElapsedTimer timer;
        timer.start();
        const bool failed = kind.check(log, path, keywords);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (failed || keywords.names().size() != names) {
            std::fprintf(stderr, "the %s check failed or listed %lld names\n", kind.label,
                         static_cast<long long>(keywords.names().size()));
            std::exit(1);
        }
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {10000, 100000};
    }
    QTemporaryDir dir;
    for (const Kind& kind : kKinds) {
        const QString path = dir.filePath(QString::fromLatin1(kind.label) + ".txt");
        for (const bool distinct : {false, true}) {
            for (const int rows : counts) {
                const int names = distinct ? rows : std::min(rows, kFewNames);
                std::printf("file_check %s %s %d %.1f\n", kind.label, distinct ? "distinct" : "few",
                            rows, timed(kind, path, rows_of(kind, rows, distinct), names));
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
