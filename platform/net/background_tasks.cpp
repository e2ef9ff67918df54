#include "platform/net/background_tasks.h"

#include <list>
#include <mutex>
#include <thread>

namespace net {
namespace {

struct Slot {
  std::thread thread;
  bool ended = false;
};

// The threads of the process's tasks. At exit it joins whatever is left, so a program that never
// called joinBackgroundTasks() still ends cleanly.
struct Registry {
  std::mutex mu;
  std::list<Slot> slots;
  int running = 0;

  ~Registry() { joinAll(); }

  // Slots of ended tasks, taken out of the list; the caller holds `mu`.
  std::list<Slot> takeEnded() {
    std::list<Slot> ended;
    for (auto it = slots.begin(); it != slots.end();) {
      auto next = std::next(it);
      if (it->ended) ended.splice(ended.end(), slots, it);
      it = next;
    }
    return ended;
  }

  void joinAll() {
    std::list<Slot> all;
    {
      std::lock_guard<std::mutex> lock(mu);
      all.splice(all.end(), slots);
    }
    for (Slot& s : all)
      if (s.thread.joinable()) s.thread.join();
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void startBackgroundTask(std::function<void()> task) {
  Registry& r = registry();
  std::list<Slot> ended;
  {
    std::lock_guard<std::mutex> lock(r.mu);
    ended = r.takeEnded();
    r.slots.emplace_back();
    Slot* slot = &r.slots.back();   // list nodes stay put when spliced
    ++r.running;
    slot->thread = std::thread([&r, slot, task = std::move(task)] {
      try {
        task();
      } catch (...) {
        // A task reports its own failures in its shared object; nothing may escape a thread.
      }
      std::lock_guard<std::mutex> lock(r.mu);
      slot->ended = true;
      --r.running;
    });
  }
  for (Slot& s : ended) s.thread.join();
}

void joinBackgroundTasks() { registry().joinAll(); }

int runningBackgroundTasks() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.running;
}

}  // namespace net
