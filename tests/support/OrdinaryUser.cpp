/*
 * Decides whether the current test goes on in this process or runs again in a child process as
 * user 65534. A process that is not root gets the default outcome and continues with the body. As
 * root, the function makes a folder the child can write to, starts this same executable through
 * setpriv with a filter for the one test, and waits for it. A child that cannot be started gives a
 * skip reason, while one that runs and fails adds a failure to the calling test.
 */
#include "support/OrdinaryUser.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace OrdinaryUser {

#ifndef Q_OS_UNIX
// Elsewhere the test runs as whoever started it.
Outcome runCurrentTest()
{
    return {};
}
#else

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kChildTimeoutMs = 120000;

} // namespace

Outcome runCurrentTest()
{
    // The child comes through here too: its effective id is no longer 0, so it runs the body and
    // starts no further child.
    if (::geteuid() != 0)
        return {};

    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return {false, "runs as root, and setpriv (util-linux) is missing to run the test as an ordinary user"};

    // The child's own temporary and runtime folder, which nobody may write.
    QTemporaryDir home;
    if (!home.isValid() || ::chown(QFile::encodeName(home.path()).constData(), kNobody, kNobody) != 0
        || ::chmod(QFile::encodeName(home.path()).constData(), 0700) != 0)
        return {false, "runs as root, and no folder for the user nobody could be made"};

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Selects exactly one test, for example
    // --gtest_filter=ReadOnlyProgramFolderTest.AWritableFolderStillAsksForTheFolders.
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits root's environment, so these are replaced to keep its temporary files out
    // of folders that it may not write to.
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                          QStringLiteral("--clear-groups"), QStringLiteral("--"),
                          QCoreApplication::applicationFilePath(), filter});
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "the test as the user nobody did not end:\n" << child.readAll().toStdString();
        return {false, {}};
    }
    const std::string output = child.readAll().toStdString();
    // setpriv's own exit codes when the program cannot be started at all.
    if (child.exitStatus() == QProcess::NormalExit && (child.exitCode() == 126 || child.exitCode() == 127))
        return {false, "runs as root, and the test program cannot be run as the user nobody "
                       "(is its folder closed to other users?):\n" + output};
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the test as the user nobody failed:\n" << output;
    return {false, {}};
}

#endif

} // namespace OrdinaryUser
