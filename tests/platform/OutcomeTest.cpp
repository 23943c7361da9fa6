// The result form: which cause a system error number stands for, and the
// log line of a failure (what a reader of the log has to go on).
#include "platform/Outcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

TEST(Outcome, SystemErrorsMapToTheCausesCallersBranchOn)
{
    struct Case
    {
        int error;
        Outcome::Cause cause;
    };
    // Several numbers share one cause, such as ENOSPC and EFBIG for a full disk. EIO stands for
    // the errors that have no cause of their own and end as Other.
    const Case cases[] = {
        {ENOSPC, Outcome::Cause::DiskFull}, {EFBIG, Outcome::Cause::DiskFull},
#if defined(EDQUOT)
        {EDQUOT, Outcome::Cause::DiskFull},
#endif
        {ENOENT, Outcome::Cause::NoFolder}, {ENOTDIR, Outcome::Cause::NoFolder},
        {EACCES, Outcome::Cause::NotWritable}, {EPERM, Outcome::Cause::NotWritable},
        {EROFS, Outcome::Cause::NotWritable}, {EEXIST, Outcome::Cause::Exists},
        {EIO, Outcome::Cause::Other},
    };
    for (const Case& c : cases) {
        const Outcome failed = Outcome::fromSystemError(c.error, "words");
        EXPECT_TRUE(failed.failed()) << c.error;
        EXPECT_EQ(failed.cause(), c.cause) << c.error;
        // The number is kept beside the cause, since the cause alone no longer tells EACCES from
        // EPERM.
        EXPECT_EQ(failed.systemError(), c.error);
        // Rewording keeps what a caller branches on.
        const Outcome reworded = failed.reworded("other words");
        EXPECT_EQ(reworded.cause(), c.cause);
        EXPECT_EQ(reworded.systemError(), c.error);
        EXPECT_EQ(reworded.message(), "other words");
    }
}

TEST(Outcome, TheLogLineNamesCauseErrorAndMessage)
{
    EXPECT_EQ(Outcome::done().logText(), "done");
    EXPECT_EQ(Outcome::unchanged().logText(), "unchanged");
    EXPECT_EQ(Outcome::failed(Outcome::Cause::Damaged, "The archive is damaged.").logText(),
              "failed (damaged): The archive is damaged.");
    // Built from the constant and the system's own words, as both differ between systems. Where
    // ENOSPC is 28, as on Linux, the line begins "failed (disk full, error 28: ".
    EXPECT_EQ(Outcome::fromSystemError(ENOSPC, "No room.").logText(),
              "failed (disk full, error " + QString::number(ENOSPC) + ": " + Outcome::systemErrorText(ENOSPC)
                  + "): No room.");
    // Without a message the colon and space after the bracket go too.
    EXPECT_EQ(Outcome::failed(Outcome::Cause::Refused, {}).logText(), "failed (refused)");
}

TEST(Outcome, AValueComesOnlyWithSuccess)
{
    // A unique_ptr cannot be copied, so this also holds OutcomeOf to taking its value by move.
    const OutcomeOf<std::unique_ptr<int>> made(std::make_unique<int>(7));
    ASSERT_TRUE(made);
    // The first star reaches the pointer held, the second the int behind it; the ASSERT above
    // keeps both from being applied to a failure.
    EXPECT_EQ(**made, 7);
    EXPECT_EQ(made.outcome().status(), Outcome::Status::Done);

    const OutcomeOf<std::unique_ptr<int>> refused(Outcome::failed(Outcome::Cause::Exists, "taken"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.cause(), Outcome::Cause::Exists);
    EXPECT_EQ(refused.message(), "taken");
}
