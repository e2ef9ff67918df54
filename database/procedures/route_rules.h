// A route's pickup rule (a routedates row): its type in words, the rule in words, and the dates
// it gives between two days.
#pragma once

#include <string>
#include <vector>

#include "platform/data/value.h"

namespace db::proc {

struct RouteRule {
  data::Value type, dayname, dayno, qno, mth, dy, onetimedate, startmonth, dayno2, dayname2, qno2, dayname3, qno3,
      dayname4, qno4;
};

// "Weekly", "Monthly", "Quarterly", "Yearly", "Twice Monthly", "Every Other Month"; "" otherwise.
std::string pickupTypeName(const std::string& type);

// The rule in words, e.g. "2nd Tuesday of every month".
std::string scheduleText(const RouteRule& r);

// The pickup days ("YYYY-MM-DD", ascending) the rule gives from `from` to `to`, both included.
// A day the calendar lacks (a 5th Friday, 30 February) gives no pickup; an incomplete rule
// (no weekday, no start month) gives none.
std::vector<std::string> pickupDates(const RouteRule& r, const std::string& from, const std::string& to);

}  // namespace db::proc
