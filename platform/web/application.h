// The program's registrations: which class is the session module and which form every new
// session shows first. The program registers both once at start, before the server runs.
#pragma once

#include <functional>
#include <memory>

#include "platform/web/session.h"

namespace web {

using MainModuleFactory = std::function<std::unique_ptr<MainModule>(Session&)>;
using MainFormGetter = std::function<Form&(Session&)>;

void registerMainModuleClass(MainModuleFactory factory);
void registerMainFormClass(MainFormGetter getter);
MainModuleFactory registeredMainModule();
MainFormGetter registeredMainForm();

template <class T>
void registerMainModule() {
  registerMainModuleClass([](Session& s) { return std::make_unique<T>(s); });
}
template <class T>
void registerMainForm() {
  registerMainFormClass([](Session& s) -> Form& { return s.form<T>(); });
}

}  // namespace web
