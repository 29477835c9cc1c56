/*
 * Implements ran_as_ordinary_user. As root, it reruns just the current gtest test in a child
 * process under uid and gid 65534 through setpriv, and judges that run by its exit status and
 * output. An environment mark identifies the child, so in it, and in any run not as root, the
 * function returns false and the test body runs in place. The child's TMPDIR and HOME point at a
 * temporary folder owned by that user.
 */
#include "ordinary_user.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

constexpr uid_t kOrdinaryUser = 65534;
constexpr int kChildMs = 60000;
// Set in the child's environment; its presence stops the child from rerunning itself again.
const char kChildMark[] = "TESSAREL_TEST_AS_ORDINARY_USER";

}  // namespace

bool ran_as_ordinary_user() {
    if (geteuid() != 0 || qEnvironmentVariableIsSet(kChildMark)) {
        return false;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Forms "Suite.Name", used as the gtest filter so the child runs exactly this test.
    const QString name = QStringLiteral("%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                     QString::fromUtf8(test->name()));

    // A folder of the user's own for the child's temporary files.
    QTemporaryDir home;
    if (!home.isValid() ||
        ::chown(QFile::encodeName(home.path()).constData(), kOrdinaryUser, kOrdinaryUser) != 0) {
        ADD_FAILURE() << "cannot make a folder for user " << kOrdinaryUser;
        // Returning true even on failure makes the caller return, so the case body never runs as
        // root.
        return true;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    // Removed so the child does not inherit root's runtime folder.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString uid = QString::number(kOrdinaryUser);
    // /proc/self/exe resolves to this test binary, and --clear-groups drops root's supplementary
    // groups before the switch.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=") + uid, QStringLiteral("--regid=") + uid,
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 QStringLiteral("--gtest_filter=") + name});
    // kChildMs applies to starting and to finishing separately.
    if (!child.waitForStarted(kChildMs) || !child.waitForFinished(kChildMs)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "running " << name.toStdString() << " as user " << kOrdinaryUser
                      << " failed: " << child.errorString().toStdString();
        return true;
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A zero exit is not enough: the summary must show one passed test, which a filter that
    // matched nothing would not print.
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        << name.toStdString() << " as user " << kOrdinaryUser << ":\n"
        << output.toStdString();
    return true;
}
