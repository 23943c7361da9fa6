// A thread kept off its starter's processor still runs its work, on the
// other processors it was allowed, and on the only one when there is no
// other.
#include "platform/ThreadPlacement.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

namespace {

#ifdef Q_OS_LINUX
cpu_set_t allowedHere()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed);
    return allowed;
}

struct Placement
{
    bool ran = false;
    int allowedToStarter = 0;
    int allowedToStarted = 0;
    // The starter's processor, when it stayed on one through the call (-1 when it moved).
    int startersProcessor = -1;
    bool startedMayRunOnStartersProcessor = true;
};

// Starts a thread the way the program does, from a starter allowed only the
// processors given (all when empty), and notes where it may run.
Placement placeFrom(int starterProcessors)
{
    Placement seen;
    std::thread starter([&] {
        cpu_set_t allowed = allowedHere();
        if (starterProcessors > 0) {
            cpu_set_t fewer;
            CPU_ZERO(&fewer);
            for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < starterProcessors; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &fewer);
                    ++kept;
                }
            }
            ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof fewer, &fewer), 0);
            allowed = fewer;
        }
        seen.allowedToStarter = CPU_COUNT(&allowed);
        std::atomic<bool> go = false;
        cpu_set_t started;
        std::thread worker([&] {
            go.wait(false);
            started = allowedHere();
            seen.ran = true;
        });
        const int before = sched_getcpu();
        Modulo2::keepOffThisProcessor(worker);
        const int after = sched_getcpu();
        go = true;
        go.notify_one();
        worker.join();
        seen.allowedToStarted = CPU_COUNT(&started);
        if (before == after) {
            seen.startersProcessor = before;
            seen.startedMayRunOnStartersProcessor = CPU_ISSET(before, &started);
        }
    });
    starter.join();
    return seen;
}
#endif

TEST(ThreadPlacement, TheStartedThreadRunsOffItsStartersProcessorWhereThereIsAnother)
{
#ifdef Q_OS_LINUX
    const cpu_set_t allowed = allowedHere();
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "one processor: nowhere else to run";
    for (const int starterProcessors : {0, 2}) {
        SCOPED_TRACE(starterProcessors == 0 ? "starter on every processor" : "starter on two processors");
        const Placement seen = placeFrom(starterProcessors);
        EXPECT_TRUE(seen.ran);
        EXPECT_EQ(seen.allowedToStarted, seen.allowedToStarter - 1);
        if (seen.startersProcessor >= 0) {
            EXPECT_FALSE(seen.startedMayRunOnStartersProcessor);
        }
    }
#else
    GTEST_SKIP() << "the system places threads";
#endif
}

TEST(ThreadPlacement, AThreadWithOneProcessorToRunOnKeepsIt)
{
#ifdef Q_OS_LINUX
    const Placement seen = placeFrom(1);
    EXPECT_TRUE(seen.ran);
    EXPECT_EQ(seen.allowedToStarter, 1);
    EXPECT_EQ(seen.allowedToStarted, 1);
    if (seen.startersProcessor >= 0) {
        EXPECT_TRUE(seen.startedMayRunOnStartersProcessor);
    }
#else
    std::thread worker([] {});
    Modulo2::keepOffThisProcessor(worker);
    worker.join();
#endif
}

} // namespace
