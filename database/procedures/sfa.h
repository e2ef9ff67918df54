// What the server calls of the follow-up actions' procedures beside the sessions.
#pragma once

#include <string>

#include "platform/data/connection.h"

namespace db {

// Sends every drip-fed pending action due on or before `todayIso` ("YYYY-MM-DD"), each once: a
// row is claimed before its mail goes out, so a second pass (or one running at the same time)
// leaves it alone. A row whose sending fails stays pending. Returns how many were sent.
int runDripPass(data::Connection& conn, const std::string& todayIso);

// "YYYY-MM-DD" of today, local time.
std::string localTodayIso();

}  // namespace db
