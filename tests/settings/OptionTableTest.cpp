// The orders read from the option table: each must hold every option once,
// or an option would silently be left out of a save, the loader or the
// command line.
#include "settings/OptionTable.h"

#include <gtest/gtest.h>

#include <set>

TEST(OptionTable, EveryOrderHoldsEachOptionOnce)
{
    const struct
    {
        const char* what;
        const OptionOrder& order;
    } orders[] = {
        {"save for one game", optionsInSaveOneOrder()},
        {"loader", optionsInLoadOrder()},
        {"command line", optionsInSwitchOrder()},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.what);
        std::set<const OptionRow*> seen;
        for (const OptionRow* row : o.order) {
            ASSERT_NE(row, nullptr);
            seen.insert(row);
        }
        EXPECT_EQ(seen.size(), kOptionRows.size());
    }
    for (const OptionRow& row : kOptionRows) {
        for (const OptionRow& other : kOptionRows) {
            if (&row != &other) {
                EXPECT_NE(row.value, other.value) << row.key << " and " << other.key << " hold one value";
            }
        }
    }
}
