#include "server/registrations.h"

#include "platform/web/application.h"
#include "server/framework_check_form.h"
#include "session/hub_form.h"
#include "session/main_module.h"

void registerApplicationClasses(const ServerSettings& settings) {
  // The framework's check form runs without the program's session module and database.
  if (settings.testForms) {
    web::registerMainForm<TFrameworkCheckForm>();
    return;
  }
  web::registerMainForm<TBrindlework>();
  web::registerMainModule<TUniMainModule>();
}
