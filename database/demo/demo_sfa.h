// Demo e-mail texts and the follow-up actions that use them (see database/schema/sfa.sql).
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// Company 1's actions: 6 sends the thank-you template, 7 is an exception that cancels 4.
inline constexpr int kThankYouActionId = 6;
inline constexpr int kExceptionActionId = 7;
inline constexpr int kThankYouTemplateId = 1;
}  // namespace demo

void loadDemoSfa(data::Connection& conn);

}  // namespace db
