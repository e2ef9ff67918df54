/*
 * Builds the four scenario prompts from fixed text pieces, wraps one in a chat-completions request
 * body, sends it and checks the reply's first choice. It then parses the estimate and explanation
 * out of the answer text. startCarbonRun ties these together: for each scenario it builds the
 * prompt on the calling thread and starts a background task. That task calls askAi with the run's
 * abort flag, fills its own ScenarioResult, and sets done last.
 */
#include "tools/carbon_request.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <vector>

#include "platform/net/background_tasks.h"
#include "platform/net/http_client.h"

namespace carbon {
namespace {

// Text pieces are copied verbatim. Uom and Desc pieces are placeholders whose text is ignored and
// replaced by join.
enum class Part { Text, Uom, Desc };
struct Piece {
  Part part;
  const char* text;
};

// High
const Piece kHigh[] = {
    {Part::Text, R"~(What is a realistic but pessimistic (high-end) estimate of the total cradle-to-gate carbon footprint for manufacturing 1 )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( of a standard-configuration )~"},
    {Part::Desc, ""},
    {Part::Text, R"~(, assuming production occurs in a coal-heavy industrial region of Asia (e.g. parts of China or India) using deliberately inefficient 1990s–early 2000s style manufacturing techniques: low automation, high scrap/waste rates (25–40% material loss), outdated equipment with poor energy efficiency, 100% fossil-fuel-based electricity (primarily coal at ~950–1100 g CO₂e/kWh), no meaningful recycling of process waste, and minimal environmental controls. )~"},
    {Part::Text, R"~(Then add the emissions from transporting that 1 )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( from the factory to a West Coast US port via a large container ship (using typical 2020s marine fuel, assuming a fully-loaded 40 ft container of similar-density items), plus an additional 1000 miles of rail transport inside the USA (using average US freight rail emissions factors). )~"},
    {Part::Text, R"~(Show every major step of your calculation clearly (bill of materials energy, assembly energy, facility overhead, transport legs, etc.). Use conservative/high-emission assumptions where ranges exist. )~"},
    {Part::Text, R"~(Make sure the final Value is at least 1.5–3× higher than a typical modern US manufacturing footprint for similar hardware (accounting for inefficiency, dirty grid, and transport). Do not anchor solely to current Dell-published averages—use pessimistic assumptions as instructed. )~"},
    {Part::Text, R"~(Format your final answer exactly like this: )~"},
    {Part::Text, R"~(Value: <integer number> kg CO₂e per )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( )~"},
    {Part::Text, R"~(Explanation: <your full step-by-step reasoning and sources/assumptions>)~"},
};
// Medium
const Piece kMedium[] = {
    {Part::Text, R"~(What is a realistic estimate of the cradle-to-gate carbon footprint for manufacturing 1 )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( of a standard-configuration )~"},
    {Part::Desc, ""},
    {Part::Text, R"~( in the United States, using manufacturing methods and technology typical of the 1995–2010 period: moderate automation, average (not best) energy efficiency for that era, mostly non-renewable grid electricity (average US mix of that period ~550–650 g CO₂e/kWh), higher material waste than today, but still within then-standard environmental regulations. )~"},
    {Part::Text, R"~(Do NOT include any international shipping — assume production occurs inside the continental United States. )~"},
    {Part::Text, R"~(Show your main calculation steps (key materials, energy per process step, facility overhead, etc.) and clearly state the main assumptions. )~"},
    {Part::Text, R"~(Ensure the Value is higher than a modern US footprint due to older technology, higher waste, and dirtier historical grid, but realistic (e.g. 20–80% higher than modern). )~"},
    {Part::Text, R"~(Format your final answer exactly like this: )~"},
    {Part::Text, R"~(Value: <integer number> kg CO₂e per )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( )~"},
    {Part::Text, R"~(Explanation: <your full step-by-step reasoning and sources/assumptions>)~"},
};
// Low
const Piece kLow[] = {
    {Part::Text, R"~(What is a realistic best-practice estimate of the cradle-to-gate carbon footprint for manufacturing 1 )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( of a standard-configuration )~"},
    {Part::Desc, ""},
    {Part::Text, R"~( in the United States in 2024–2026, using state-of-the-art manufacturing methods: high automation, excellent energy efficiency, modern equipment, optimized material usage with low scrap rates (<5–10%), average current US grid mix (~400–450 g CO₂e/kWh), significant in-process recycling where feasible, and compliance with current environmental standards. )~"},
    {Part::Text, R"~(Do NOT include any international shipping — assume production occurs inside the continental United States. )~"},
    {Part::Text, R"~(Show your main calculation steps and clearly state the key efficiency improvements over older methods. )~"},
    {Part::Text, R"~(This should be the lowest of the non-recycle scenarios. Use current best practices; aim for realistic embodied carbon in line with industry data (~20–70 kg CO₂e per kg for servers). )~"},
    {Part::Text, R"~(Format your final answer exactly like this: )~"},
    {Part::Text, R"~(Value: <integer number> kg CO₂e per )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( )~"},
    {Part::Text, R"~(Explanation: <your full step-by-step reasoning and sources/assumptions>)~"},
};
// Recycled
const Piece kRecycled[] = {
    {Part::Text, R"~(What is a realistic but optimistic (low-end) estimate of the cradle-to-gate carbon footprint for manufacturing 1 )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( of a )~"},
    {Part::Desc, ""},
    {Part::Text, R"~( in the United States, assuming: )~"},
    {Part::Text, R"~(• 90–100% of the primary materials are high-quality recycled/feedstock (secondary materials) rather than virgin mined/extracted resources )~"},
    {Part::Text, R"~(• All manufacturing energy comes from renewable sources (wind, solar, hydro) or very-low-carbon grid equivalent (<100 g CO₂e/kWh) )~"},
    {Part::Text, R"~(• State-of-the-art efficient processes with minimal waste )~"},
    {Part::Text, R"~(• Production occurs entirely within the continental United States (no international transport) )~"},
    {Part::Text, R"~(Include credit only for the avoided emissions of not using virgin materials where credible LCA data supports it, but do not assume unrealistic closed-loop perfection. )~"},
    {Part::Text, R"~(Show your main calculation steps, especially how much emission reduction comes from recycled content vs. clean energy. )~"},
    {Part::Text, R"~(Aim for 70–90% reduction vs. modern baseline due to recycled content and clean energy. )~"},
    {Part::Text, R"~(Format your final answer exactly like this: )~"},
    {Part::Text, R"~(Value: <integer number> kg CO₂e per )~"},
    {Part::Uom, ""},
    {Part::Text, R"~( )~"},
    {Part::Text, R"~(Explanation: <your full step-by-step reasoning and sources/assumptions>)~"},
};

// Concatenates the pieces in order, substituting uom for each Uom piece and desc for each Desc
// piece. For example, uom "KG" and desc "server" turn the start of kHigh into "…manufacturing 1 KG
// of a standard-configuration server, assuming…". Both are inserted as given, without escaping.
template <size_t N>
std::string join(const Piece (&pieces)[N], std::string_view uom, std::string_view desc) {
  std::string out;
  // Every branch yields a string_view, so each piece is appended without building a temporary
  // string.
  for (const Piece& p : pieces) out += p.part == Part::Uom ? uom : p.part == Part::Desc ? desc : std::string_view(p.text);
  return out;
}

// Space and every byte from 0 to 32 count as blank. The unsigned cast puts bytes above 127 at
// 128–255, so they are never blank.
bool blankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// The empty string is returned only for values outside the enum.
const char* scenarioName(Scenario s) {
  switch (s) {
    case Scenario::High: return "High";
    case Scenario::Medium: return "Medium";
    case Scenario::Low: return "Low";
    case Scenario::Recycled: return "Recycled";
  }
  return "";
}

// Values outside the enum give an empty prompt.
std::string prompt(Scenario s, std::string_view uom, std::string_view desc) {
  switch (s) {
    case Scenario::High: return join(kHigh, uom, desc);
    case Scenario::Medium: return join(kMedium, uom, desc);
    case Scenario::Low: return join(kLow, uom, desc);
    case Scenario::Recycled: return join(kRecycled, uom, desc);
  }
  return {};
}

std::string requestBody(std::string_view prompt) {
  nlohmann::ordered_json body;
  body["model"] = "grok-3";
  body["messages"] = nlohmann::ordered_json::array({{{"role", "user"}, {"content", std::string(prompt)}}});
  // Invalid UTF-8 in a description is replaced rather than refused.
  return body.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

// Each failure returns early with ok false and an error. Only a 200 reply whose
// choices[0].message.content is a string gives ok true. The abort pointer, when set, goes to the
// transfer so that cancelling a run can end it.
AiAnswer askAi(const AiService& service, const std::string& prompt, const std::atomic<bool>* abort) {
  AiAnswer out;
  net::HttpRequest req;
  req.url = service.url;
  req.headers = {{"Content-Type", "application/json"},
                 {"Accept", "application/json"},
                 {"Authorization", "Bearer " + service.key}};
  req.body = requestBody(prompt);
  req.timeout = service.timeout;
  req.abort = abort;
  const net::HttpResponse res = net::sendHttpRequest(req);
  // The transfer did not finish, for example when there is no connection, it timed out or it was
  // aborted; the transport's error text is passed on.
  if (!res.completed) {
    out.error = res.error;
    return out;
  }
  // Every status except 200, other 2xx codes included, is treated as a refusal. For example, 401
  // with status text "Unauthorized" gives "API Error: Unauthorized (401)".
  if (res.status != 200) {
    out.error = "API Error: " + res.statusText + " (" + std::to_string(res.status) + ")";
    return out;
  }
  // Parsing with exceptions off (third argument false) turns a malformed body into a discarded
  // value instead of throwing.
  const auto json = nlohmann::json::parse(res.body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    out.error = "the answer is no JSON object";
    return out;
  }
  // Each level is type-checked before it is accessed, so a reply of another shape gives an error
  // rather than an exception from the JSON library.
  const auto choices = json.find("choices");
  if (choices == json.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) {
    out.error = "the answer has no choices";
    return out;
  }
  const auto& first = (*choices)[0];
  const auto message = first.find("message");
  if (message == first.end() || !message->is_object() || !message->contains("content") ||
      !(*message)["content"].is_string()) {
    out.error = "the answer has no message content";
    return out;
  }
  out.ok = true;
  out.text = (*message)["content"].get<std::string>();
  return out;
}

// Only the first "Value: " counts, and 7 is that marker's length. For "Value: 1,234 kg CO₂e", rest
// becomes "1,234 kg CO₂e"; the digits 1, 2, 3 and 4 are read with the comma skipped, giving 1234,
// and the space stops the scan. "Value: about 50" gives none, because the first non-blank is no
// digit.
std::optional<long long> findValue(std::string_view answer) {
  const size_t at = answer.find("Value: ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = answer.substr(at + 7);
  rest = rest.substr(0, rest.find('\n'));   // the value's line, also when it is the last one
  while (!rest.empty() && blankOrControl(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && blankOrControl(rest.back())) rest.remove_suffix(1);
  long long value = 0;
  size_t digits = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // The check comes before multiplying: with value at most 2^50 (about 1.13e15), value*10+9
      // stays far below the long long limit. Numbers up to about 1.1e16 therefore parse, and a
      // longer run of digits gives no value at all.
      if (value > (1LL << 50)) return std::nullopt;   // no estimate is that large: no value
      value = value * 10 + (c - '0');
      ++digits;
    } else if (c == ',' && digits > 0 && i + 1 < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i + 1]))) {
      continue;   // a thousands separator
    } else {
      // Any other character ends the number, so "12.5" gives 12 and "-40" gives none.
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// Zero stands for both a missing value and a real 0.
long long ExtractValue(std::string_view answer) { return findValue(answer).value_or(0); }

// 13 is the length of "Explanation: "; without that marker the whole answer is returned.
std::string ExtractExplanation(std::string_view answer) {
  const size_t at = answer.find("Explanation: ");
  return std::string(at == std::string_view::npos ? answer : answer.substr(at + 13));
}

// True only once all four slots have set done; the acquire loads make their contents readable.
bool CarbonRun::allDone() const {
  for (const auto& r : results_)
    if (!r.done.load(std::memory_order_acquire)) return false;
  return true;
}

// Each task captures the run's shared_ptr, the service and its own prompt by value. The tasks
// therefore keep no reference to the caller's strings and keep the run alive after the form drops
// it.
std::shared_ptr<CarbonRun> startCarbonRun(int number, const AiService& service, const std::string& uom,
                                          const std::string& desc) {
  auto run = std::make_shared<CarbonRun>(number);
  for (Scenario s : kScenarios) {
    net::startBackgroundTask([run, s, service, text = prompt(s, uom, desc)] {
      ScenarioResult& r = run->result(s);
      // An exception thrown by the transfer or the parsing becomes the slot's error, so done is
      // still set and allDone can become true.
      try {
        const AiAnswer a = askAi(service, text, run->abortFlag());
        // The raw text is kept even when it holds no value; on a failed exchange it is empty.
        r.answer = a.text;
        if (!a.ok) {
          r.error = a.error;
        } else if (const auto v = findValue(a.text)) {
          r.ok = true;
          r.value = *v;
          r.explanation = ExtractExplanation(a.text);
        } else {
          r.error = "the answer holds no value";
        }
      } catch (const std::exception& e) {
        r.error = e.what();
      }
      // Stored last with release, so a reader that sees done true also sees every field written
      // above.
      r.done.store(true, std::memory_order_release);
    });
  }
  return run;
}

}  // namespace carbon
