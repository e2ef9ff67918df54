/*
 * Holds the registered main-module factory and main-form getter behind one mutex. The getters
 * return copies, so callers invoke them without the lock; before registration they return empty
 * functions.
 */
#include "platform/web/application.h"

#include <mutex>

namespace web {

namespace {
std::mutex mu;
MainModuleFactory mainModuleFactory;
MainFormGetter mainFormGetter;
}  // namespace

void registerMainModuleClass(MainModuleFactory factory) {
  std::lock_guard lock(mu);
  mainModuleFactory = std::move(factory);
}

void registerMainFormClass(MainFormGetter getter) {
  std::lock_guard lock(mu);
  mainFormGetter = std::move(getter);
}

MainModuleFactory registeredMainModule() {
  std::lock_guard lock(mu);
  return mainModuleFactory;
}

MainFormGetter registeredMainForm() {
  std::lock_guard lock(mu);
  return mainFormGetter;
}

}  // namespace web
