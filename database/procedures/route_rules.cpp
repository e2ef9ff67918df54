/*
 * Turns one routedates rule into words and into concrete pickup days. pickupTypeName and
 * scheduleText render the rule from its raw Values with the ordinal and month tables. pickupDates
 * parses the range with isoDay, then either steps a week at a time for weekly rules or walks each
 * calendar month the range touches and asks nthWeekday, or the quarter or year arithmetic, for
 * that month's candidate day. Every candidate passes one range check in keep, and the results are
 * sorted, de-duplicated and formatted back to YYYY-MM-DD.
 */
#include "database/procedures/route_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>

#include "database/procedures/proc_util.h"

namespace db::proc {
namespace {

using data::Value;
using namespace std::chrono;

// Index 0 is empty so both tables can be indexed by the stored number directly.
const char* const kOrdinals[] = {"", "1st", "2nd", "3rd", "4th", "5th"};
const char* const kMonths[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                               "July", "August",  "September", "October", "November", "December"};

// A null or out-of-range number (outside 1..5) gives an empty text rather than an error.
std::string ordinal(const Value& v) {
  const int64_t n = v.isNull() ? 0 : v.asInt64();
  return n >= 1 && n <= 5 ? kOrdinals[n] : "";
}

std::string monthName(const Value& v) {
  const int64_t n = v.isNull() ? 0 : v.asInt64();
  return n >= 1 && n <= 12 ? kMonths[n] : "";
}


}  // namespace

std::string pickupTypeName(const std::string& type) {
  if (type == "W") return "Weekly";
  if (type == "M") return "Monthly";
  if (type == "Q") return "Quarterly";
  if (type == "Y") return "Yearly";
  if (type == "T") return "Twice Monthly";
  if (type == "E") return "Every Other Month";
  return "";
}

std::string scheduleText(const RouteRule& r) {
  // The type is compared as stored, case and blanks included, unlike pickupDates which trims and
  // upper-cases it; a rule of type "m" gets dates there but falls through to the one-time text
  // here.
  const std::string type = r.type.asString();
  auto on = [](const Value& occurrence, const Value& day) { return ordinal(occurrence) + " " + day.asString(); };
  if (type == "W") return "Every " + r.dayname.asString();
  if (type == "M") return on(r.dayno, r.dayname) + " of every month";
  // E.g. dayno 1 and dayno2 3, both Monday, give "1st Monday and 3rd Monday of every month".
  if (type == "T") return on(r.dayno, r.dayname) + " and " + on(r.dayno2, r.dayname2) + " of every month";
  if (type == "E") return on(r.dayno, r.dayname) + " of every other month from " + monthName(r.startmonth);
  if (type == "Y") return "Every year on " + r.mth.asString() + " " + r.dy.asString();
  if (type == "Q") {
    const std::array<std::pair<const Value*, const Value*>, 4> quarters = {
        {{&r.qno, &r.dayname}, {&r.qno2, &r.dayname2}, {&r.qno3, &r.dayname3}, {&r.qno4, &r.dayname4}}};
    std::string out;
    for (size_t q = 0; q < quarters.size(); ++q) {
      // Quarters without a day name are left out, and the separator goes only between shown ones,
      // so Q1 1/Monday and Q3 2/Friday give "Q1 1st Monday, Q3 2nd Friday".
      if (quarters[q].second->asString().empty()) continue;
      if (!out.empty()) out += ", ";
      out += "Q" + std::to_string(q + 1) + " " + on(*quarters[q].first, *quarters[q].second);
    }
    return out;
  }
  // Any other type, including an empty one, shows the one-time date when there is one.
  if (!r.onetimedate.isNull()) return "Once on " + r.onetimedate.asString();
  return "";
}


namespace {

// Unlike ordinal, a value asInt64 cannot read becomes 0 instead of throwing, so a bad stored field
// only makes the rule yield no date.
int64_t number(const Value& v) {
  if (v.isNull()) return 0;
  try {
    return v.asInt64();
  } catch (...) {
    return 0;
  }
}

// Monday..Sunday by English name (any case, blanks around ignored); nothing for another text.
std::optional<weekday> weekdayNamed(const Value& v) {
  // The order matches weekday's encoding with 0 for Sunday, so weekday(i) is the named day.
  static const char* const names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
  std::string t(data::trimmed(v.asString()));
  for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (unsigned i = 0; i < 7; ++i)
    if (t == names[i]) return weekday(i);
  return std::nullopt;
}

unsigned monthNamed(const Value& v) {
  std::string t(data::trimmed(v.asString()));
  // Compared case-insensitively against kMonths from 1, skipping the empty entry; 0 means no match
  // and never equals a real month.
  for (unsigned m = 1; m <= 12; ++m)
    if (data::iequals(t, kMonths[m])) return m;
  return 0;
}

std::optional<sys_days> dayOf(const std::string& iso) {
  const auto d = isoDay(iso);
  if (!d) return std::nullopt;
  const year_month_day ymd{year(std::stoi(d->substr(0, 4))), month(static_cast<unsigned>(std::stoi(d->substr(5, 2)))),
                           day(static_cast<unsigned>(std::stoi(d->substr(8, 2))))};
  return sys_days(ymd);
}

std::string isoOf(sys_days d) {
  const year_month_day ymd(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

// The n-th (1..5) given weekday of a month, when the month has one.
std::optional<sys_days> nthWeekday(year y, month m, const Value& dayName, const Value& n) {
  const auto wd = weekdayNamed(dayName);
  const int64_t k = number(n);
  if (!wd || k < 1 || k > 5) return std::nullopt;
  // Builds the k-th weekday of the month; ok() fails when the month has fewer, e.g. a 5th Friday
  // in a month with four, so nothing is kept.
  const year_month_weekday ymw{y, m, weekday_indexed(*wd, static_cast<unsigned>(k))};
  if (!ymw.ok()) return std::nullopt;
  return sys_days(ymw);
}

}  // namespace

std::vector<std::string> pickupDates(const RouteRule& r, const std::string& fromIso, const std::string& toIso) {
  std::vector<std::string> out;
  const auto from = dayOf(fromIso), to = dayOf(toIso);
  if (!from || !to || *from > *to) return out;
  std::string type(data::trimmed(r.type.asString()));
  // Only the first letter of the trimmed type counts, upper-cased, so "w" and "Weekly" both take
  // the weekly walk.
  const char letter = type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  std::vector<sys_days> found;
  auto keep = [&](std::optional<sys_days> d) {
    if (d && *d >= *from && *d <= *to) found.push_back(*d);
  };
  if (letter == 'W') {
    const auto wd = weekdayNamed(r.dayname);
    if (!wd) return out;
    // A weekday difference is always 0..6 days forward, so d starts at the first such weekday on
    // or after from; from a Wednesday, a Monday rule starts 5 days later.
    for (sys_days d = *from + (*wd - weekday(*from)); d <= *to; d += std::chrono::days(7)) keep(d);
  } else {
    // Walk the months (or years) the range touches.
    const year_month first = year_month_day(*from).year() / year_month_day(*from).month();
    const year_month last = year_month_day(*to).year() / year_month_day(*to).month();
    // Steps through every month from from's to to's, so 2024-01-20..2024-03-05 visits January,
    // February and March; days outside the range are dropped by keep.
    for (year_month ym = first; ym <= last; ym += months(1)) {
      const year y = ym.year();
      const month m = ym.month();
      const unsigned mi = static_cast<unsigned>(m);
      switch (letter) {
        case 'M':
          keep(nthWeekday(y, m, r.dayname, r.dayno));
          break;
        case 'T':
          keep(nthWeekday(y, m, r.dayname, r.dayno));
          keep(nthWeekday(y, m, r.dayname2, r.dayno2));
          break;
        case 'E': {
          const int64_t start = number(r.startmonth);
          // Keeps months an even distance from the start month: start 3 keeps March, May and so
          // on, and January too, since 1 - 3 + 12 = 10; February is skipped.
          if (start >= 1 && start <= 12 && (static_cast<int64_t>(mi) - start + 12) % 2 == 0)
            keep(nthWeekday(y, m, r.dayname, r.dayno));
          break;
        }
        case 'Q': {
          // The k-th given weekday counted from the first day of the quarter.
          if ((mi - 1) % 3 != 0) break;
          // Only the first month of each quarter (1, 4, 7, 10) gets here, and (mi - 1) / 3 picks
          // that quarter's day name and count.
          const std::array<std::pair<const Value*, const Value*>, 4> quarters = {
              {{&r.dayname, &r.qno}, {&r.dayname2, &r.qno2}, {&r.dayname3, &r.qno3}, {&r.dayname4, &r.qno4}}};
          const auto& [dayName, n] = quarters[(mi - 1) / 3];
          const auto wd = weekdayNamed(*dayName);
          const int64_t k = number(*n);
          if (!wd || k < 1 || k > 5) break;
          const sys_days start = sys_days(y / m / 1);
          // There is no ok() check as in nthWeekday: if the 1st is a Thursday and the day is
          // Monday, the first Monday is the 5th and k = 5 gives the 2nd of the next month, which
          // is kept when in range.
          keep(start + (*wd - weekday(start)) + days(7 * (k - 1)));
          break;
        }
        case 'Y': {
          if (monthNamed(r.mth) != mi) break;
          // dy is text; it is trimmed and rewrapped so number can read it, and whatever number
          // cannot read becomes 0 and fails the range check.
          const int64_t d = number(Value(std::string(data::trimmed(r.dy.asString()))));
          if (d < 1 || d > 31) break;
          const year_month_day ymd = y / m / day(static_cast<unsigned>(d));
          // ok() drops days such as 31 April or 29 February outside leap years.
          if (ymd.ok()) keep(sys_days(ymd));
          break;
        }
        default:
          // An unknown letter, an empty type included, gives no dates at all; one-time rules are
          // not expanded here.
          return out;
      }
    }
  }
  std::sort(found.begin(), found.end());
  // Two rules of a twice-monthly route naming the same day would yield it twice; unique keeps one.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (sys_days d : found) out.push_back(isoOf(d));
  return out;
}

}  // namespace db::proc
