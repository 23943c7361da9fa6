// The fonts read on a worker thread while the main thread already asks for
// them: the main thread waits for the reading and gets the same fonts as
// without it. The executable holds these tests alone and the first
// one must run first, so that no font has been asked for before it.
#include "platform/UiFonts.h"
#include "startup/FontPreload.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Where the database registered its fonts: each font it reads is logged, on
// the thread that reads it.
struct FontsRead
{
    QMutex mutex;
    int onMainThread = 0;
    int elsewhere = 0;
};
FontsRead* fontsRead = nullptr;
QtMessageHandler earlierHandler = nullptr;

void noteFontRead(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (fontsRead && qstrcmp(context.category, "qt.text.font.db") == 0
        && message.startsWith(QLatin1String("Adding font"))) {
        const QMutexLocker lock(&fontsRead->mutex);
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++fontsRead->onMainThread;
        else
            ++fontsRead->elsewhere;
        return;
    }
    if (earlierHandler)
        earlierHandler(type, context, message);
}

TEST(FontPreload, TheDatabaseIsReadOnItsOwnThreadAndTheWindowReadsItNoMore)
{
    FontsRead seen;
    fontsRead = &seen;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.db.debug=true"));
    earlierHandler = qInstallMessageHandler(noteFontRead);
    {
        FontPreload preload;
        preload.databaseMayBeRead();
    }
    const QFont font = UiFonts::legacyFont(9.75, true);
    EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    qInstallMessageHandler(earlierHandler);
    QLoggingCategory::setFilterRules(QString());
    fontsRead = nullptr;

    EXPECT_GT(seen.elsewhere, 0) << "the preload read no font";
    EXPECT_EQ(seen.onMainThread, 0) << "the main thread read the database itself";
}

TEST(FontPreload, FontsAskedForDuringTheReadingAreTheUsualOnes)
{
    QString family;
    int width = 0;
    {
        FontPreload preload;
        preload.databaseMayBeRead();
        const QFont font = UiFonts::legacyFont(9.75, true);
        family = QFontInfo(font).family();
        width = QFontMetrics(font).horizontalAdvance(QStringLiteral("ROTATE SCREEN"));
    }
    const QFont again = UiFonts::legacyFont(9.75, true);
    EXPECT_EQ(QFontInfo(again).family(), family);
    EXPECT_EQ(QFontMetrics(again).horizontalAdvance(QStringLiteral("ROTATE SCREEN")), width);
    EXPECT_GT(width, 0);
}

// Started before the application object, as the program does, and ended
// without one: an early end (a refused start, a failed window system) must
// not wait for a database that may never be read.
TEST(FontPreload, APreloadEndsWhenTheApplicationNeverCame)
{
    const auto started = std::chrono::steady_clock::now();
    {
        const FontPreload preload;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

} // namespace
