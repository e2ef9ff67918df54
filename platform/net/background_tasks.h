// Work that runs beside the sessions (outgoing requests that take seconds): each task on a thread
// of its own, so tasks started together really run at once. Tasks never touch a session, form or
// dataset; they write into an object they share with whoever waits for them. The server joins
// every task at stop.
#pragma once

#include <functional>

namespace net {

// Starts `task` on a new thread. Threads of tasks that ended are joined on the way.
void startBackgroundTask(std::function<void()> task);

// Waits for every task started so far (server stop, tests). Tasks should have been asked to end.
void joinBackgroundTasks();

// Tasks started and not yet ended.
int runningBackgroundTasks();

}  // namespace net
