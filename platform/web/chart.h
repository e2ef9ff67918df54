// A pie chart drawn in the browser by Chart.js (served by the program, see chartAssetRoutes).
// The series lives here, on the server: handlers clear it, add slices and set title lines, and
// the browser draws whatever was last rendered. The browser can be asked for a picture of the
// chart: it posts the canvas as PNG and onChartImage receives the checked bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/http/server.h"
#include "platform/web/control.h"

namespace web {

struct ChartSlice {
  double value = 0;
  std::string label;
};

class Chart : public Control {
 public:
  Chart(Container* parent, std::string name);

  // ---- the series
  void clear();
  void addSlice(double value, std::string label);
  const std::vector<ChartSlice>& slices() const { return slices_; }
  // Slice colours, used in turn; empty: Chart.js's own.
  void setColors(std::vector<Color> colors);
  const std::vector<Color>& colors() const { return colors_; }

  // ---- the title, one or more lines
  void setTitle(std::string line) { setTitleLines({std::move(line)}); }
  void setTitleLines(std::vector<std::string> lines);
  const std::vector<std::string>& titleLines() const { return title_; }

  // Sends the chart as it is now to the browser.
  void refresh() { invalidate(); }

  // ---- the picture
  // Asks the browser for a PNG of the chart; onChartImage runs when it arrives.
  void requestImage();
  Handler<void(const std::string& pngBytes)> onChartImage;
  // Pictures above this size are refused, as is anything that is not a PNG.
  static constexpr size_t kMaxImageBytes = 8u << 20;
  // The PNG decoded from the browser's Base64 text; empty when it is not a PNG under the cap.
  static std::string decodePng(const std::string& base64);

  void render(Html& h) const override;
  void dispatch(const Event& ev) override;

 private:
  std::vector<ChartSlice> slices_;
  std::vector<Color> colors_;
  std::vector<std::string> title_;
};

// The routes that serve Chart.js and the script that draws charts, from the web root's
// node_modules/chart.js and platform/web/assets/.
void installChartRoutes(http::Server& server, const std::filesystem::path& webRoot);
// The page's script tag for charts (the library itself is loaded when a chart first shows).
const char* chartScriptTag();

}  // namespace web
