// The program's classes as the framework knows them, registered once at start in this order:
// the server module, the application forms, the main form (the hub: every new session shows it
// first) and the session module.
#pragma once

#include "server/settings.h"

void registerApplicationClasses(const ServerSettings& settings);
