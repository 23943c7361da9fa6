// The first-paint line that start-up measurements wait for: written once,
// after the watched widget's first paint, and only when asked for.
#include "platform/FirstPaintReport.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the standard error stream receives while `run` runs.
template <typename Run>
std::string capturedStderr(Run run)
{
    std::fflush(stderr);
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    ::close(fds[0]);
    return text;
}

// Shows a label, watches it, and lets it paint twice.
void showAndRepaint()
{
    QLabel label(QStringLiteral("screenshot"));
    FirstPaintReport::watch(&label);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QTest::qWait(20);
    label.repaint();
    QTest::qWait(20);
    EXPECT_TRUE(label.findChildren<FirstPaintReport*>().isEmpty()) << "the report outlives its line";
}

} // namespace

TEST(FirstPaintReport, WritesOneLineAfterTheFirstPaintOnlyWhenAsked)
{
    qunsetenv("MARQUEE_REPORT_FIRST_PAINT");
    EXPECT_EQ(capturedStderr(showAndRepaint), "");

    qputenv("MARQUEE_REPORT_FIRST_PAINT", "1");
    const std::string reported = capturedStderr(showAndRepaint);
    qunsetenv("MARQUEE_REPORT_FIRST_PAINT");
    EXPECT_EQ(reported, "first-paint\n");
}
#endif
