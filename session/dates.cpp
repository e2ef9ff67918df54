/*
 * Date texts for the forms: the same day a month earlier, clamped to the shorter month, and today
 * in local time.
 */
#include "session/dates.h"

#include <cstdio>
#include <ctime>

std::string monthBefore(const std::string& iso) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(iso.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return iso;
  // January steps back to December of the year before, so "2025-01-15" gives "2024-12-15"; the
  // leap test then uses that earlier year.
  if (--m == 0) {
    m = 12;
    --y;
  }
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int last = days[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > last) d = last;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string isoToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}
