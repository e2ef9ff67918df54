// Demo carbon footprint calculations (see database/schema/carbon.sql).
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// Company 1's templates with a stored calculation.
inline constexpr int kCarbonTemplate = 1;
inline constexpr int kCarbonTemplate2 = 2;
}  // namespace demo

void loadDemoCarbon(data::Connection& conn);

}  // namespace db
