// Carbon estimates from an AI chat-completions service: the four manufacturing scenarios'
// prompts, the request that carries one, the reading of the answer, and a run that asks all four
// at once on background tasks.
//
// A run is shared by the form that waits for it and its four tasks (shared_ptr). Tasks write only
// into their own scenario's slot and then set its done flag (release); the form reads a slot only
// after seeing the flag (acquire). Cancelling a run aborts its transfers; a task of a cancelled
// run writes nothing the form will read.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace carbon {

enum class Scenario { High, Medium, Low, Recycled };
inline constexpr std::array<Scenario, 4> kScenarios = {Scenario::High, Scenario::Medium, Scenario::Low,
                                                       Scenario::Recycled};
const char* scenarioName(Scenario s);   // "High", "Medium", "Low", "Recycled"

// The prompt of a scenario for one unit of measure and item description.
std::string prompt(Scenario s, std::string_view uom, std::string_view desc);

// The request body: model and one user message, serialised as plain ASCII (\u escapes).
std::string requestBody(std::string_view prompt);

struct AiService {
  std::string url;   // the full chat-completions URL
  std::string key;
  std::chrono::milliseconds timeout{120000};
};

// One exchange. ok: `text` is the model's reply. Otherwise `error` says why there is none:
// the refusal "API Error: <status text> (<code>)", no connection, time-out, an answer that is no
// chat completion.
struct AiAnswer {
  bool ok = false;
  std::string text;
  std::string error;
};
AiAnswer askAi(const AiService& service, const std::string& prompt, const std::atomic<bool>* abort = nullptr);

// The estimate after "Value: ": digits up to the end of that line (thousands separators "1,234"
// allowed); none when the marker or the digits are missing.
std::optional<long long> findValue(std::string_view answer);
long long ExtractValue(std::string_view answer);   // 0 when none
// The text after "Explanation: ", else the whole answer.
std::string ExtractExplanation(std::string_view answer);

struct ScenarioResult {
  std::atomic<bool> done{false};   // set last, with release
  bool ok = false;
  std::string answer;              // the reply as it arrived (also when it holds no value)
  long long value = 0;
  std::string explanation;
  std::string error;               // why the scenario failed
};

class CarbonRun {
 public:
  explicit CarbonRun(int number) : number_(number) {}
  int number() const { return number_; }
  ScenarioResult& result(Scenario s) { return results_[static_cast<size_t>(s)]; }
  const ScenarioResult& result(Scenario s) const { return results_[static_cast<size_t>(s)]; }
  bool allDone() const;
  void cancel() { cancelled_.store(true, std::memory_order_release); }
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
  const std::atomic<bool>* abortFlag() const { return &cancelled_; }

 private:
  int number_;
  std::atomic<bool> cancelled_{false};
  std::array<ScenarioResult, 4> results_;
};

// Starts the four scenarios at once; returns at once.
std::shared_ptr<CarbonRun> startCarbonRun(int number, const AiService& service, const std::string& uom,
                                          const std::string& desc);

}  // namespace carbon
