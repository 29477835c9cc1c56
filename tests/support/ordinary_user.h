#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QStringList>
#include <functional>

// Permission cases prove nothing as root, who may read and replace any file.
//
// When the suite runs as root, ran_as_ordinary_user() runs the current test
// again in a child process as the unprivileged user 65534 ("nobody", through
// setpriv), with a temporary folder of that user's own as TMPDIR and HOME,
// and checks there that it ran and passed. It then returns true, and the
// test returns at once:
//
//     TEST_F(FileCheck, ReadOnlyFile) {
//         if (ran_as_ordinary_user()) {
//             return;
//         }
//         ... the case, as an ordinary user ...
//     }
//
// In the child, and whenever the suite does not run as root, it returns false
// and the case runs right there. The test binary must be reachable by that
// user (the build folder readable by others), which the child's output says
// when it is not.
bool ran_as_ordinary_user();

// Runs `work` as an ordinary user, so that file permissions apply to it: in a
// child process as user and group 65534 when the tests run as root, directly
// otherwise. Returns the lines `work` returned. Files that `work` touches must
// be reachable for that user.
inline QStringList as_ordinary_user(const std::function<QStringList()>& work) {
    if (geteuid() != 0) {
        return work();
    }
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        const QByteArray out = work().join(QLatin1Char('\n')).toUtf8();
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n = write(pipe_ends[1], out.constData() + written,
                                    static_cast<size_t>(out.size() - written));
            if (n <= 0) {
                _exit(3);
            }
            written += n;
        }
        _exit(0);
    }
    close(pipe_ends[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, n);
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return out.isEmpty() ? QStringList{} : QString::fromUtf8(out).split(QLatin1Char('\n'));
}
