// Date texts as the forms hand them around ("YYYY-MM-DD").
#pragma once

#include <string>

// The same day one calendar month earlier; the day is clamped to the shorter month
// ("2026-03-31" -> "2026-02-28"). A text that is no date comes back unchanged.
std::string monthBefore(const std::string& iso);

// Today in local time.
std::string isoToday();
