#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#ifndef _WIN32

// zlib is always there (the program links it), so it stands in for a library
// opened on first use.
TEST(SharedLibrary, OpensTheFirstNameThatLoadsAndTellsWhatIsMissing)
{
    using ZlibVersion = const char* (*)();
    struct Case
    {
        std::initializer_list<const char*> names;
        const char* function;
        bool complete;
        const char* failureNames; // a part of the failure's words
    };
    const Case cases[] = {
        {{"libz.so.1"}, "zlibVersion", true, ""},
        {{"libmarquee-no-such.so.9", "libz.so.1"}, "zlibVersion", true, ""},
        {{"libz.so.1"}, "marquee_no_such_function", false, "has no marquee_no_such_function"},
        {{"libmarquee-no-such.so.9"}, "zlibVersion", false, "libmarquee-no-such.so.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        SharedLibrary library(c.names);
        ZlibVersion version = nullptr;
        library.resolve(version, c.function);
        EXPECT_EQ(library.complete(), c.complete);
        EXPECT_EQ(version != nullptr, c.complete);
        if (c.complete) {
            EXPECT_STRNE(version(), "");
        }
        EXPECT_TRUE(library.failure().contains(QLatin1String(c.failureNames))) << qPrintable(library.failure());
    }
}

// One missing function makes the whole library unusable, whatever is found
// after it, and the first one missing is the one named.
TEST(SharedLibrary, TheFirstMissingFunctionIsTheOneNamed)
{
    SharedLibrary library({"libz.so.1"});
    void (*first)() = nullptr;
    void (*second)() = nullptr;
    const char* (*found)() = nullptr;
    library.resolve(first, "marquee_first_missing");
    library.resolve(second, "marquee_second_missing");
    library.resolve(found, "zlibVersion");
    EXPECT_FALSE(library.complete());
    EXPECT_NE(found, nullptr);
    EXPECT_TRUE(library.failure().endsWith(QLatin1String("has no marquee_first_missing"))) << qPrintable(library.failure());
}

#endif
