// The drip feed's server pass: at start and then every few minutes, the drip-fed actions that are
// due are sent, in each database the server serves.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class DripFeedRunner {
 public:
  explicit DripFeedRunner(std::vector<std::string> databaseUris, int everyMinutes = 5);
  ~DripFeedRunner();   // stops and waits for a pass under way
  DripFeedRunner(const DripFeedRunner&) = delete;
  DripFeedRunner& operator=(const DripFeedRunner&) = delete;
  void stop();

 private:
  void run();
  std::vector<std::string> uris_;
  int everyMinutes_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false, ended_ = false;
};
