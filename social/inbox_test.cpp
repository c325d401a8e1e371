// The inbox's date: month/day/four-digit year of the UTC day.

#include "social/inbox.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FormatMessageDate, CalendarDaysInUtc) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    for (const Case& c : {Case{0, "1/1/1970"}, Case{86399999, "1/1/1970"}, Case{86400000, "1/2/1970"},
                          Case{951782400000, "2/29/2000"}, Case{1798761599000, "12/31/2026"},
                          Case{-1, "12/31/1969"}, Case{4102444800000, "1/1/2100"}})
        EXPECT_EQ(Social::FormatMessageDate(c.ms), c.text) << c.ms;
    // Values far outside any real date still give a date, without overflow.
    EXPECT_FALSE(Social::FormatMessageDate(INT64_MAX).empty());
    EXPECT_FALSE(Social::FormatMessageDate(INT64_MIN).empty());
}

}  // namespace
