// Demo rows of the category set wizard: the instruction texts of its tabs for both companies, and
// a category set the wizard made, with a compound template its templates can be linked to, and
// the locations and details of the demo vehicles and roles the metadata tab keeps.
#pragma once

#include "platform/data/connection.h"

namespace db {

inline constexpr const char* kDemoWizardCategory = "Peripherals";
inline constexpr const char* kDemoWizardSubcategory = "Keyboards";
inline constexpr const char* kDemoWizardCompound = "Keyboard Lot";

// Called by loadDemoData once identities are in step (it inserts without ids).
void loadDemoWizard(data::Connection& conn);

}  // namespace db
