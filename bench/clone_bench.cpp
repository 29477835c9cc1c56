// tessarel-bench-clone SOURCE_PTY TARGET_PTY [--no-verify]: one Clone Content
// run of the default region file, headless through the operations layer, from
// the coordinator on SOURCE_PTY to the one on TARGET_PTY, reading back what
// it wrote unless --no-verify. Prints "clone_ms X" (the run from the opening
// of the read port to the closing lines) and exits 1 when the run did not
// complete.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "core/output_log.h"
#include "core/progress.h"
#include "device/serial_link.h"
#include "files/multi_page_keywords.h"
#include "operations/run.h"

#ifndef TESSAREL_RESOURCES_DIR
#error "TESSAREL_RESOURCES_DIR must name the folder of the default data files"
#endif

namespace {

class KeptLog : public OutputLog {
public:
    void append_line(const QString& line) override { lines.append(line); }
    void clear_log() override { lines.clear(); }
    int line_count() const override { return static_cast<int>(lines.size()); }
    QString line(int i) const override { return lines.value(i); }
    QStringList lines;
};

class NoProgress : public Progress {
public:
    void bar_update(double) override {}
};

bool copy_default(const QString& name, const QDir& to) {
    return QFile::copy(QStringLiteral(TESSAREL_RESOURCES_DIR "/") + name, to.filePath(name));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool verify = argc == 3;
    if (argc != 3 && !(argc == 4 && QByteArray(argv[3]) == "--no-verify")) {
        std::fprintf(stderr, "usage: tessarel-bench-clone SOURCE_PTY TARGET_PTY [--no-verify]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QDir folder(dir.path());
    if (!dir.isValid() || !copy_default(QStringLiteral("config_nv_regions.txt"), folder) ||
        !copy_default(QStringLiteral("read_content.txt"), folder)) {
        std::fprintf(stderr, "tessarel-bench-clone: cannot prepare the data files\n");
        return 1;
    }

    RunRequest request;
    request.mode = Mode::Clone;
    request.read_port = QString::fromLocal8Bit(argv[1]);
    request.read_port_selected = true;
    request.write_port = QString::fromLocal8Bit(argv[2]);
    request.write_port_selected = true;
    request.id_file = folder.filePath(QStringLiteral("config_nv_regions.txt"));
    request.content_file = folder.filePath(QStringLiteral("read_content.txt"));
    request.verify_after_writing = verify;

    PortAccess ports;
    ports.device_path = [](const QString& name) { return name; };
    ports.open_port = open_serial_link;

    KeptLog log;
    NoProgress progress;
    MultiPageKeywords keywords;
    QElapsedTimer timer;
    timer.start();
    const RunOutcome outcome = run_start_process(request, log, progress, keywords, ports,
                                                 [] { return QDateTime::currentDateTime(); });
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (outcome.error || outcome.failures != 0) {
        std::fprintf(stderr, "tessarel-bench-clone: the clone did not complete:\n%s\n",
                     qPrintable(log.lines.join(QLatin1Char('\n'))));
        return 1;
    }
    std::printf("clone_ms %.1f\n", ms);
    return 0;
}
