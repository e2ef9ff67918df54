/*
 * Keeps a pie chart's slices, colours and title lines on the server, writes them as one JSON
 * attribute for the browser script to draw, and turns the browser's Base64 PNG answer back into
 * checked bytes. The setters call invalidate, so the next answer carries the new HTML.
 * requestImage sends a script that asks for the picture, and dispatch decodes the "image" ajax
 * event that comes back and passes the bytes to onChartImage. installChartRoutes registers the two
 * script files the page loads.
 */
#include "platform/web/chart.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/web/server_module.h"
#include "platform/web/session.h"

namespace web {

namespace {
// Compared with the first eight decoded bytes; any picture that does not start with it is refused.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Maps one standard Base64 character to its 6-bit value. Anything else gives -1, including '=',
// which decodePng counts itself before calling this.
int base64Digit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Chart::Chart(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void Chart::clear() {
  slices_.clear();
  invalidate();
}

void Chart::addSlice(double value, std::string label) {
  slices_.push_back({value, std::move(label)});
  invalidate();
}

void Chart::setColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  invalidate();
}

void Chart::setTitleLines(std::vector<std::string> lines) {
  // Identical lines leave the control clean, so no new HTML is sent.
  if (title_ == lines) return;
  title_ = std::move(lines);
  invalidate();
}

// Does nothing in the browser unless its chart script has defined zchart. The picture arrives
// later as an "image" ajax event that dispatch handles.
void Chart::requestImage() { session().runScript("window.zchart && zchart.image('" + id() + "');"); }

std::string Chart::decodePng(const std::string& text) {
  // A data URL's header is accepted too, as the canvas gives it.
  size_t start = 0;
  if (text.rfind("data:", 0) == 0) {
    size_t comma = text.find(',');
    if (comma == std::string::npos || text.substr(0, comma) != "data:image/png;base64") return {};
    start = comma + 1;
  }
  // Refuses oversized text before decoding anything. Every 4 characters give 3 bytes, and 3 bytes
  // of slack cover padding, so text that would decode to more than the cap plus 3 returns empty.
  if ((text.size() - start) / 4 * 3 > kMaxImageBytes + 3) return {};
  std::string out;
  out.reserve((text.size() - start) / 4 * 3);
  unsigned buf = 0;
  int bits = 0;
  size_t pad = 0;
  // Bits collect in buf six at a time, and a byte comes out whenever 8 or more are pending; "iVBO"
  // gives 24 bits and so 3 bytes. The left shift lets old high bits wrap away, because only the
  // pending low bits are read.
  for (size_t i = start; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      ++pad;
      continue;
    }
    int d = base64Digit(c);
    // A data character after any '=' means the padding was not at the end, so the whole text is
    // refused.
    if (d < 0 || pad > 0) return {};
    buf = (buf << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buf >> bits) & 0xFF));
    }
  }
  // The result must stay under the cap, hold at least 33 bytes and begin with the PNG signature.
  // Anything else gives empty, which dispatch reports as an unreadable picture.
  if (pad > 2 || out.size() > kMaxImageBytes || out.size() < 8 + 25 || out.compare(0, 8, kPngSignature, 8) != 0) return {};
  return out;
}

void Chart::render(Html& h) const {
  nlohmann::json cfg;
  cfg["labels"] = nlohmann::json::array();
  cfg["values"] = nlohmann::json::array();
  for (auto& s : slices_) {
    cfg["labels"].push_back(s.label);
    cfg["values"].push_back(s.value);
  }
  cfg["colors"] = nlohmann::json::array();
  for (auto& c : colors_) cfg["colors"].push_back(c.css());
  cfg["title"] = title_;
  openTag(h, "div", "z-chart");
  // The dump is compact, and invalid UTF-8 in labels or titles becomes replacement characters
  // instead of throwing.
  h.attr("data-chart", cfg.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  h.start();
  h.open("canvas").start().end("canvas");
  h.end("div");
}

void Chart::dispatch(const Event& ev) {
  if (ev.type == "ajax" && ev.param("_name") == "image") {
    // Parsing with exceptions off yields a discarded value on bad JSON, which fails the is_object
    // check below.
    auto args = nlohmann::json::parse(ev.param("_args"), nullptr, false);
    std::string png;
    if (args.is_object() && args.contains("png") && args["png"].is_string()) png = decodePng(args["png"].get<std::string>());
    // Missing, non-string or undecodable "png" arguments all end here, so onChartImage only ever
    // sees checked bytes.
    if (png.empty()) throw std::runtime_error("The chart picture could not be read.");
    if (onChartImage) onChartImage(png);
    return;
  }
  Control::dispatch(ev);
}

void installChartRoutes(http::Server& server, const std::filesystem::path& webRoot) {
  // Each file is read when its route is registered, and the handler receives it through a shared
  // pointer; webRoot is captured by reference only while this function runs.
  auto file = [&](const char* path) { return std::make_shared<const std::string>(readBrowserFile(webRoot / path)); };
  server.route("GET", "/zorv/chart.umd.min.js",
               browserFileHandler(file("node_modules/chart.js/dist/chart.umd.min.js"), "text/javascript; charset=utf-8"));
  server.route("GET", "/zorv/zchart.js",
               browserFileHandler(file("platform/web/assets/chart.js"), "text/javascript; charset=utf-8"));
}

const char* chartScriptTag() { return "<script src=\"/zorv/zchart.js\"></script>"; }

}  // namespace web
