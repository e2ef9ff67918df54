#include "platform/net/background_tasks.h"

#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace net {
namespace {

struct Slot {
  std::thread thread;
  bool ended = false;
};

std::mutex mu;
std::list<Slot> slots;
int running = 0;

// Joins the threads of ended tasks; the caller holds `mu` (released around each join).
std::list<Slot> takeEnded() {
  std::list<Slot> ended;
  for (auto it = slots.begin(); it != slots.end();) {
    auto next = std::next(it);
    if (it->ended) ended.splice(ended.end(), slots, it);
    it = next;
  }
  return ended;
}

}  // namespace

void startBackgroundTask(std::function<void()> task) {
  std::list<Slot> ended;
  {
    std::lock_guard<std::mutex> lock(mu);
    ended = takeEnded();
    slots.emplace_back();
    Slot* slot = &slots.back();
    ++running;
    slot->thread = std::thread([slot, task = std::move(task)] {
      try {
        task();
      } catch (...) {
        // A task reports its own failures in its shared object; nothing may escape a thread.
      }
      std::lock_guard<std::mutex> lock(mu);
      slot->ended = true;
      --running;
    });
  }
  for (Slot& s : ended) s.thread.join();
}

void joinBackgroundTasks() {
  std::list<Slot> all;
  {
    std::lock_guard<std::mutex> lock(mu);
    all.splice(all.end(), slots);
  }
  for (Slot& s : all)
    if (s.thread.joinable()) s.thread.join();
}

int runningBackgroundTasks() {
  std::lock_guard<std::mutex> lock(mu);
  return running;
}

}  // namespace net
