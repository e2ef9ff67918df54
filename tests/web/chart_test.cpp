// The pie chart: the series kept on the server, what the browser is sent, the picture request and
// the checks on the picture the browser posts back, and the routes serving the library.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/http/server.h"
#include "platform/web/chart.h"
#include "platform/web/server_module.h"
#include "tests/support/test_session.h"
#include "tests/support/tree_chart_actions.h"
#include "tests/web/test_forms.h"

using testsupport::TestSession;

namespace {

// Keeps every picture the chart hands to onChartImage, so tests can count how many reached the
// form.
class TChartForm : public web::Form {
 public:
  explicit TChartForm(web::Session& s) : Form(s, "TChartForm") {
    chart.onChartImage = [this](const std::string& png) { pictures.push_back(png); };
  }
  web::Chart& chart = make<web::Chart>("UniChart1");
  std::vector<std::string> pictures;
};

TestSession newSession() { return TestSession(TestSession::with<webtest::TTestModule, TChartForm>()); }

// The chart's configuration as the browser reads it from the rendered element.
nlohmann::json rendered(const web::Chart& c) { return nlohmann::json::parse(TestSession::attribute(c, "data-chart")); }

// Values are sent as numbers, so 120 becomes 120.0. Colours go as lowercase #rrggbb, so rgb(0, 0,
// 255) is "#0000ff". Labels go unchanged in the data attribute, yet the rendered HTML has no raw
// "<b>", so the label is escaped there.
TEST(Chart, SeriesTitleAndColoursAreKeptAndSent) {
  auto ts = newSession();
  auto& c = ts.form<TChartForm>().chart;
  EXPECT_TRUE(rendered(c)["values"].empty());
  c.addSlice(120, "Laptops");
  c.addSlice(0, "<b>\"Desk\"tops</b>");
  c.setColors({web::rgb(0, 0, 255), web::rgb(0, 255, 0)});
  c.setTitleLines({"Graph Showing Weights", "For Date Range"});
  auto cfg = rendered(c);
  EXPECT_EQ(cfg["values"], nlohmann::json({120.0, 0.0}));
  EXPECT_EQ(cfg["labels"][1], "<b>\"Desk\"tops</b>");
  EXPECT_EQ(cfg["colors"], nlohmann::json({"#0000ff", "#00ff00"}));
  EXPECT_EQ(cfg["title"].size(), 2u);
  EXPECT_EQ(TestSession::html(c).find("<b>"), std::string::npos);
  // clear() empties both the kept slices and what the browser is sent.
  c.clear();
  EXPECT_TRUE(c.slices().empty());
  EXPECT_TRUE(rendered(c)["labels"].empty());
}

TEST(Chart, PictureRequestAndTheCheckedAnswer) {
  auto ts = newSession();
  auto& f = ts.form<TChartForm>();
  // requestImage() only queues a script calling zchart.image with the chart's id. The picture
  // arrives later as a separate post, which sendChartImage plays.
  ts.run([&] { f.chart.requestImage(); });
  ASSERT_FALSE(ts.scripts().empty());
  EXPECT_NE(ts.scripts().back().find("zchart.image('" + f.chart.id() + "')"), std::string::npos);

  testsupport::sendChartImage(ts, f.chart, testsupport::tinyPngBase64());
  ASSERT_EQ(f.pictures.size(), 1u);
  // The handler gets decoded bytes, not base64: bytes 1 to 3 of a PNG read "PNG".
  EXPECT_EQ(f.pictures[0].substr(1, 3), "PNG");
  // Not a picture: a message, the handler does not run.
  testsupport::sendChartImage(ts, f.chart, "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
  // This input is refused with a message. pictures still holds one entry, so the handler did not
  // run.
  EXPECT_EQ(ts.lastMessage(), "The chart picture could not be read.");
  EXPECT_EQ(f.pictures.size(), 1u);
}

// decodePng returns an empty string for every refusal. A data URL is accepted only with the
// image/png type. A bad character, text after the padding, or input too short for a picture is
// refused.
TEST(Chart, DecodePngAcceptsOnlyPngsUnderTheCap) {
  std::string tiny = testsupport::tinyPngBase64();
  // Every 4 base64 characters decode to 3 bytes, so the kMaxImageBytes / 3 * 4 + 8 extra
  // characters alone decode to more than kMaxImageBytes.
  struct Case {
    std::string name, input;
    bool ok;
  } cases[] = {
      {"plain base64", tiny, true},
      {"canvas data url", "data:image/png;base64," + tiny, true},
      {"other data url", "data:image/gif;base64," + tiny, false},
      {"gif", "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7", false},
      {"empty", "", false},
      {"not base64", tiny.substr(0, 20) + "*" + tiny.substr(21), false},
      {"text after padding", tiny + "AAAA", false},
      {"signature only", "iVBORw0KGgo=", false},
      {"over the cap", tiny + std::string(web::Chart::kMaxImageBytes / 3 * 4 + 8, 'A'), false},
  };
  for (auto& c : cases) EXPECT_EQ(!web::Chart::decodePng(c.input).empty(), c.ok) << c.name;
}

// The routes are installed on a bare http::Server and driven through handle(), with no socket. The
// files come from the web root found from the current directory. Each must answer 200 with a
// javascript type and contain its marker text.
TEST(Chart, TheProgramServesTheLibraryAndTheDrawingScript) {
  auto root = web::findWebRoot(std::filesystem::current_path());
  ASSERT_FALSE(root.empty());
  http::Server server;
  web::installChartRoutes(server, root);
  for (auto [path, marker] : {std::pair{"/zorv/chart.umd.min.js", "Chart"}, {"/zorv/zchart.js", "zchart"}}) {
    http::Request req;
    req.method = "GET";
    req.path = path;
    http::Response res;
    server.handle(req, res);
    EXPECT_EQ(res.status, 200) << path;
    EXPECT_NE(res.contentType.find("javascript"), std::string::npos) << path;
    EXPECT_NE(res.body.find(marker), std::string::npos) << path;
  }
  // The script tag the pages include points at the same zchart.js route.
  EXPECT_NE(std::string(web::chartScriptTag()).find("/zorv/zchart.js"), std::string::npos);
}

}  // namespace
