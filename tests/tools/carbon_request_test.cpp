// The AI carbon request against a local stand-in for the service: what is sent (method, path,
// headers, an ASCII-only body, each scenario's prompt), how each kind of answer ends, the reading
// of values and explanations, and four scenarios that really run at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/background_tasks.h"
#include "tests/tools/fake_ai_server.h"
#include "tools/carbon_request.h"

namespace {

using namespace std::chrono_literals;
using carbon::Scenario;

// Waits (bounded) until every scenario of the run has ended.
bool waitDone(const carbon::CarbonRun& run, std::chrono::milliseconds limit = 15s) {
  // The deadline is fixed once, before polling. The loop then checks allDone every 5 ms and
  // returns false once `limit` has passed, so a run that never finishes fails the assertion
  // instead of hanging the test.
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!run.allDone()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

const std::string kDesc = "Server \"R740\" <b>2\u00d7</b> \u00c9dition \u2014 \u20ac";

// Each case pins the fixed opening of one scenario's prompt and the text that directly follows the
// description. A change to any scenario's wording, or to where the description is inserted, fails
// here.
TEST(CarbonRequest, EachScenarioSendsItsPromptAsAnAsciiChatRequest) {
  testsupport::FakeAiServer fake;
  const carbon::AiService service{fake.url(), "key-1", 5000ms};
  struct Case {
    Scenario scenario;
    const char* start;    // where the prompt starts
    const char* around;   // the pieces around the description
  };
  const Case cases[] = {
      {Scenario::High, "What is a realistic but pessimistic (high-end) estimate of the total cradle-to-gate carbon footprint for manufacturing 1 KG of a standard-configuration ",
       ", assuming production occurs in a coal-heavy industrial region of Asia"},
      {Scenario::Medium, "What is a realistic estimate of the cradle-to-gate carbon footprint for manufacturing 1 KG of a standard-configuration ",
       " in the United States, using manufacturing methods and technology typical of the 1995\u20132010 period"},
      {Scenario::Low, "What is a realistic best-practice estimate of the cradle-to-gate carbon footprint for manufacturing 1 KG of a standard-configuration ",
       " in the United States in 2024\u20132026, using state-of-the-art manufacturing methods"},
      {Scenario::Recycled, "What is a realistic but optimistic (low-end) estimate of the cradle-to-gate carbon footprint for manufacturing 1 KG of a ",
       " in the United States, assuming: \u2022 90\u2013100% of the primary materials"},
  };
  // Each prompt is sent through askAi to the fake server, and the last recorded request is
  // inspected. No handler is set, so the fake replies with its default completion and `a.ok` is
  // expected.
  for (const Case& c : cases) {
    SCOPED_TRACE(carbon::scenarioName(c.scenario));
    const std::string p = carbon::prompt(c.scenario, "KG", kDesc);
    // rfind(x, 0) only searches at position 0, so comparing with 0 is a starts-with test.
    EXPECT_EQ(p.rfind(std::string(c.start) + kDesc + c.around, 0), 0u);
    // Every scenario ends in the same answer format, with the unit ("KG" here) repeated after
    // "per". The value and explanation tests below read that format back.
    EXPECT_TRUE(p.ends_with("Format your final answer exactly like this: Value: <integer number> kg CO\u2082e per KG "
                            "Explanation: <your full step-by-step reasoning and sources/assumptions>"));
    const carbon::AiAnswer a = carbon::askAi(service, p);
    EXPECT_TRUE(a.ok) << a.error;
    const auto seen = fake.seen();
    ASSERT_FALSE(seen.empty());
    const auto& r = seen.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/chat/completions");
    EXPECT_EQ(r.contentType, "application/json");
    EXPECT_EQ(r.accept, "application/json");
    EXPECT_EQ(r.authorization, "Bearer key-1");
    EXPECT_EQ(r.prompt, p);
    for (unsigned char ch : r.body) EXPECT_LT(ch, 128) << "non-ASCII byte in the body";
    // This fixes the start of the body: the model field first, then a messages array whose first
    // entry is the user message carrying the prompt. The serializer's field order therefore
    // matters.
    EXPECT_EQ(r.body.rfind(R"({"model":"grok-3","messages":[{"role":"user","content":")", 0), 0u);
    EXPECT_NE(r.body.find("\\u2014"), std::string::npos);
  }
  // The high scenario names the unit twice more: transport and the answer format.
  const std::string high = carbon::prompt(Scenario::High, "EA", "X");
  // With unit "EA", the transport sentence must name the unit too. This shows the unit is
  // substituted in more than the opening sentence.
  EXPECT_NE(high.find("Then add the emissions from transporting that 1 EA from the factory"), std::string::npos);
}

TEST(CarbonRequest, EveryKindOfAnswerEndsWithAReplyOrAReason) {
  testsupport::FakeAiServer fake;
  struct Case {
    const char* name;
    testsupport::FakeAiServer::Handler handler;
    std::string url;   // "" : the fake server
    std::chrono::milliseconds timeout;
    bool ok;
    std::string error;   // its start
  };
  // status builds a handler that answers every request with one code and one JSON body. Each case
  // can then stand in for one kind of server reply.
  auto status = [](int code, std::string body) {
    return [code, body](const testsupport::SeenRequest&, httplib::Response& res) {
      res.status = code;
      res.set_content(body, "application/json");
    };
  };
  // The last field is only the expected start of a.error. An empty start matches any text, so the
  // refused connection leaves its wording open. For ok cases the empty start adds no check.
  const Case cases[] = {
      {"200", status(200, testsupport::FakeAiServer::completion("Value: 7\nExplanation: e")), "", 5000ms, true, ""},
      {"401", status(401, R"({"error":"bad key"})"), "", 5000ms, false, "API Error: Unauthorized (401)"},
      {"not JSON", status(200, "<html>oops</html>"), "", 5000ms, false, "the answer is no JSON object"},
      {"no choices", status(200, R"({"id":"x"})"), "", 5000ms, false, "the answer has no choices"},
      {"no content", status(200, R"({"choices":[{"message":{"role":"assistant"}}]})"), "", 5000ms, false,
       "the answer has no message content"},
      {"refused connection", nullptr, "http://127.0.0.1:1/v1/chat/completions", 5000ms, false, ""},
      {"time-out",
       [](const testsupport::SeenRequest&, httplib::Response& res) {
         // The handler sleeps 1500 ms against a 300 ms client time-out, so askAi must give up
         // first and report "no answer in time".
         std::this_thread::sleep_for(1500ms);
         res.set_content("{}", "application/json");
       },
       "", 300ms, false, "no answer in time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.setHandler(c.handler);
    // An empty url means the fake server. The refused case instead targets port 1 on the loopback
    // address, and its null handler resets the fake to its default reply.
    const carbon::AiService service{c.url.empty() ? fake.url() : c.url, "k", c.timeout};
    const carbon::AiAnswer a = carbon::askAi(service, "p");
    EXPECT_EQ(a.ok, c.ok);
    if (c.ok) EXPECT_EQ(a.text, "Value: 7\nExplanation: e");
    else EXPECT_FALSE(a.error.empty());
    // rfind(c.error, 0) == 0 holds whenever a.error starts with c.error. For "" it holds for any
    // text, so only the failure cases are really constrained here.
    EXPECT_EQ(a.error.rfind(c.error, 0), 0u) << a.error;
  }
}

TEST(CarbonRequest, ValuesAndExplanationsAreReadFromTheAnswer) {
  struct Case {
    const char* answer;
    long long value;
    const char* explanation;
  };
  // Digits after "Value:" are read with commas dropped. A trailing comma ("5,") is ignored, but a
  // leading comma or a word before the digits gives 0. Without an "Explanation:" marker the whole
  // answer is the explanation. Empty input gives 0 and "".
  const Case cases[] = {
      {"Value: 1234 kg CO\u2082e per KG\nExplanation: steps\nmore", 1234, "steps\nmore"},
      {"Value: 1,234 kg CO\u2082e per KG\nExplanation: e", 1234, "e"},        // thousands separator
      {"Value: 12,345,678 kg\n", 12345678, "Value: 12,345,678 kg\n"},
      {"Explanation: first\nValue: 88", 88, "first\nValue: 88"},              // value on the last line
      {"Value:  \t 56 \r\nExplanation: x", 56, "x"},                           // blanks and CR trimmed
      {"Value: about 40 kg\nExplanation: x", 0, "x"},                         // a word first
      {"Value: forty\n", 0, "Value: forty\n"},
      {"value: 12\nExplanation: x", 0, "x"},                                  // marker case matters
      {"no marker at all", 0, "no marker at all"},
      {"Value: ,5\n", 0, "Value: ,5\n"},
      {"Value: 5,\n", 5, "Value: 5,\n"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(carbon::ExtractValue(c.answer), c.value);
    EXPECT_EQ(carbon::ExtractExplanation(c.answer), c.explanation);
  }
  // ExtractValue maps "no value" to 0. findValue keeps the difference: nullopt for no digits, 0
  // for a real zero.
  EXPECT_FALSE(carbon::findValue("Value: none\n").has_value());
  EXPECT_EQ(carbon::findValue("Value: 0\n"), 0);   // a real zero is a value
}

TEST(CarbonRequest, TheFourScenariosRunAtOnce) {
  testsupport::FakeAiServer fake;
  // Each request is answered only once all four have arrived: requests sent one after the
  // other would each be refused after the wait.
  fake.holdUntil(4, 10s);
  auto run = carbon::startCarbonRun(1, {fake.url(), "k", 20000ms}, "EA", "Laptop");
  ASSERT_TRUE(waitDone(*run));
  for (Scenario s : carbon::kScenarios) {
    SCOPED_TRACE(carbon::scenarioName(s));
    const auto& r = run->result(s);
    EXPECT_TRUE(r.ok) << r.error;
    // 42 comes from the fake's default reply. Its explanation is "steps for " plus the first 20
    // prompt characters, and the check uses a shorter prefix that all four prompts share.
    EXPECT_EQ(r.value, 42);
    EXPECT_EQ(r.explanation.rfind("steps for What is a realis", 0), 0u);
  }
  // Exactly four requests means one per scenario and no retries.
  EXPECT_EQ(fake.seen().size(), 4u);
}

TEST(CarbonRequest, ACancelledRunEndsItsTransfersAtOnce) {
  testsupport::FakeAiServer fake;
  // Polling until four requests are seen makes cancel hit transfers that are in flight. The 60000
  // ms time-out leaves cancel as the only thing that can end them within 10 s.
  fake.holdUntil(5, 30s);   // never five: every request is held
  auto run = carbon::startCarbonRun(2, {fake.url(), "k", 60000ms}, "EA", "Laptop");
  while (fake.seen().size() < 4) std::this_thread::sleep_for(5ms);
  run->cancel();
  ASSERT_TRUE(waitDone(*run, 10s));   // the server would hold them for 30 s
  // Each scenario must report exactly "cancelled". Any other error would mean the transfer ended
  // some other way.
  for (Scenario s : carbon::kScenarios) EXPECT_EQ(run->result(s).error, "cancelled");
  // Joining the background tasks and then seeing none running shows the cancelled transfers do not
  // linger after the run ends.
  net::joinBackgroundTasks();
  EXPECT_EQ(net::runningBackgroundTasks(), 0);
}

}  // namespace
