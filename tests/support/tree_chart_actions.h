// What a user does to tree views and charts in a test session, posted as the browser posts it.
#pragma once

#include <string>

#include "platform/web/chart.h"
#include "platform/web/treeview.h"
#include "tests/support/test_session.h"

namespace testsupport {

// A click on the node's text: selects it.
inline void selectNode(TestSession& ts, web::TreeView& tree, const web::TreeNode& node) {
  ts.post({{"_c", tree.id()}, {"_e", "click"}, {"_row", std::to_string(node.id())}});
}

// A click on the node's check box.
inline void tickNode(TestSession& ts, web::TreeView& tree, const web::TreeNode& node, bool on = true) {
  ts.post({{"_c", tree.id()}, {"_e", "tick"}, {"_row", std::to_string(node.id())}, {"_on", on ? "1" : "0"}});
}

// A click on the node's expand / collapse arrow.
inline void toggleNode(TestSession& ts, web::TreeView& tree, const web::TreeNode& node) {
  ts.post({{"_c", tree.id()}, {"_e", "nav"}, {"_nav", std::to_string(node.id())}});
}

// The browser answering a picture request with this Base64 text.
inline void sendChartImage(TestSession& ts, web::Chart& chart, const std::string& base64) {
  ts.ajax(chart, "image", {{"png", base64}});
}

// A small valid PNG (1 x 1 pixel), as Base64.
inline const char* tinyPngBase64() {
  return "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
}

}  // namespace testsupport
