#pragma once
// Permissions do not bind root, and CI runs as root. A test of what an
// ordinary user meets (a read-only folder, say) starts with
// MARQUEE_RUN_AS_ORDINARY_USER(): as an ordinary user the test goes on in this
// process; as root the same test runs again in a child process as the user
// nobody, whose failures become this test's, and the body is left out here.

#include <gtest/gtest.h>

#include <string>

namespace OrdinaryUser {

struct Outcome
{
    bool runHere = true;    // not root: go on with the test body
    std::string skipReason; // root, but no child could be run as nobody
};

Outcome runCurrentTest();

} // namespace OrdinaryUser

#define MARQUEE_RUN_AS_ORDINARY_USER()                                      \
    do {                                                                    \
        const OrdinaryUser::Outcome marqueeOutcome = OrdinaryUser::runCurrentTest(); \
        if (!marqueeOutcome.skipReason.empty())                             \
            GTEST_SKIP() << marqueeOutcome.skipReason;                      \
        if (!marqueeOutcome.runHere)                                        \
            return;                                                         \
    } while (false)
