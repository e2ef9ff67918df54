/*
 * Checks that monthBefore steps a date string back one month, clamping the day to the shorter
 * month's last day (leap years included), and returns a non-date unchanged.
 */
#include <gtest/gtest.h>

#include "session/dates.h"

TEST(Dates, MonthBeforeClampsTheDayToTheShorterMonth) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"2026-12-12", "2026-11-12"}, {"2026-01-15", "2025-12-15"}, {"2026-03-31", "2026-02-28"},
      {"2024-03-31", "2024-02-29"}, {"2026-05-31", "2026-04-30"}, {"not a date", "not a date"},
  };
  for (const auto& c : cases) EXPECT_EQ(monthBefore(c.in), c.out) << c.in;
}
