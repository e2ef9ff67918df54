/*
 * Sends due drip-feed e-mails on a background task started by the constructor. Each pass of run()
 * visits every database URI, runs one drip pass for today and prints the count, then sleeps
 * everyMinutes_ minutes on cv_. stop() sets stop_ under mu_, wakes the sleep and waits for run()
 * to set ended_, so a pass already under way finishes first.
 */
#include "server/drip_feed.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "database/procedures/sfa.h"
#include "platform/data/connection.h"
#include "platform/net/background_tasks.h"

DripFeedRunner::DripFeedRunner(std::vector<std::string> databaseUris, int everyMinutes)
    : uris_(std::move(databaseUris)), everyMinutes_(everyMinutes) {
  net::startBackgroundTask([this] { run(); });
}

DripFeedRunner::~DripFeedRunner() { stop(); }

void DripFeedRunner::stop() {
  std::unique_lock lock(mu_);
  stop_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return ended_; });
}

void DripFeedRunner::run() {
  for (;;) {
    for (const std::string& uri : uris_) {
      // An embedded database that was never created is not made here.
      if (uri.rfind("sqlite:", 0) == 0 && !std::filesystem::exists(uri.substr(7))) continue;
      try {
        data::Connection conn(uri);
        // One connection per database per pass; a failure is printed and the loop moves on to the
        // next URI.
        const int sent = db::runDripPass(conn, db::localTodayIso());
        if (sent > 0) std::printf("Drip feed: %d e-mail(s) sent\n", sent);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "Drip feed: %s\n", e.what());
      }
      std::fflush(stdout);
    }
    std::unique_lock lock(mu_);
    // The predicate makes wait_for return true only once stop_ is set, which ends the loop; a
    // timeout starts the next pass.
    if (cv_.wait_for(lock, std::chrono::minutes(everyMinutes_), [this] { return stop_; })) break;
  }
  std::lock_guard lock(mu_);
  ended_ = true;
  cv_.notify_all();
}
