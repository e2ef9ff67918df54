// Demo contents of composite items: the parts listed inside the first tenant's desktops and
// servers, waiting to be taken into stock (see database/schema/stock_moves.sql).
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// The first desktop and server in stock hold this many listed parts each; later ones hold fewer.
inline constexpr int kPartsPerComposite = 4;
}  // namespace demo

void loadDemoContents(data::Connection& conn);

}  // namespace db
