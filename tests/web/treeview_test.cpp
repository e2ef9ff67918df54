// The tree view: building, the depth-first walk, ticks, selection and expansion from the browser,
// and what is sent to the browser.
#include <gtest/gtest.h>

#include "platform/web/treeview.h"
#include "tests/support/test_session.h"
#include "tests/support/tree_chart_actions.h"
#include "tests/web/test_forms.h"

using testsupport::TestSession;

namespace {

// A form that records tree events as text, in the order they fire; for example, expanding "a" adds
// "expand a".
class TTreeForm : public web::Form {
 public:
  explicit TTreeForm(web::Session& s) : Form(s, "TTreeForm") {
    tree.onChange = [this](web::TreeNode& n) { events.push_back("change " + n.text()); };
    tree.onExpand = [this](web::TreeNode& n) { events.push_back("expand " + n.text()); };
    tree.onCollapse = [this](web::TreeNode& n) { events.push_back("collapse " + n.text()); };
    // checked() is read when the handler runs, so it already shows the new tick state.
    tree.onCheck = [this](web::TreeNode& n) { events.push_back(std::string(n.checked() ? "tick " : "untick ") + n.text()); };
  }
  web::TreeView& tree = make<web::TreeView>("UniTreeView");
  std::vector<std::string> events;
};

// Every test gets a fresh session with the test module and this form.
TestSession newSession() { return TestSession(TestSession::with<webtest::TTestModule, TTreeForm>()); }

// a(1) { b(2) { d(4) }, c(3) }, e(5)
struct Sample {
  // These point at nodes held by the tree; add returns a reference to the node it created.
  web::TreeNode *a, *b, *c, *d, *e;
  explicit Sample(web::TreeView& t) {
    // A null parent makes a root node.
    a = &t.add(nullptr, "a", 1);
    b = &t.add(a, "b", 2);
    d = &t.add(b, "d", 4);
    c = &t.add(a, "c", 3);
    e = &t.add(nullptr, "e", 5);
  }
};

std::string walkText(const web::TreeView& t) {
  std::string out;
  // Each node adds text, level, a colon and its tag; d, two levels under a, gives "d2:4".
  t.walk([&](web::TreeNode& n) { out += n.text() + std::to_string(n.level()) + ":" + std::to_string(n.tag) + " "; });
  return out;
}

TEST(TreeView, WalkIsDepthFirstInShownOrderWithLevelsAndTags) {
  auto ts = newSession();
  auto& f = ts.form<TTreeForm>();
  Sample s(f.tree);
  // Levels count from 0 at the roots.
  EXPECT_EQ(walkText(f.tree), "a0:1 b1:2 d2:4 c1:3 e0:5 ");
  EXPECT_EQ(f.tree.count(), 5);
  EXPECT_EQ(s.d->parent(), s.b);
  EXPECT_EQ(f.tree.nodeById(s.c->id()), s.c);
  // An unknown id gives nullptr rather than throwing.
  EXPECT_EQ(f.tree.nodeById(999), nullptr);
  f.tree.clear();
  EXPECT_EQ(walkText(f.tree), "");
  EXPECT_EQ(f.tree.selected(), nullptr);
}

TEST(TreeView, TicksFromTheBrowserAreReadByTheWalkWithoutResendingTheTree) {
  auto ts = newSession();
  auto& f = ts.form<TTreeForm>();
  Sample s(f.tree);
  ts.run([] {});
  testsupport::tickNode(ts, f.tree, *s.d);   // inside a collapsed branch: still kept
  testsupport::tickNode(ts, f.tree, *s.e);
  // The answer to a tick holds no element with the tree's id, so the tree was not sent again.
  EXPECT_EQ(ts.lastAnswerHtml().find(f.tree.id() + "\""), std::string::npos);
  testsupport::tickNode(ts, f.tree, *s.a);
  testsupport::tickNode(ts, f.tree, *s.e, false);
  // checkedNodes follows the walk order, so a comes before d even though d was ticked first; e was
  // unticked again.
  std::vector<web::TreeNode*> ticked = f.tree.checkedNodes();
  ASSERT_EQ(ticked.size(), 2u);
  EXPECT_EQ(ticked[0], s.a);
  EXPECT_EQ(ticked[1], s.d);
  EXPECT_EQ(f.events, (std::vector<std::string>{"tick d", "tick e", "tick a", "untick e"}));
  // A forged node id changes nothing; ticking a ticked node reports nothing.
  ts.post({{"_c", f.tree.id()}, {"_e", "tick"}, {"_row", "77"}, {"_on", "1"}});
  testsupport::tickNode(ts, f.tree, *s.a);
  EXPECT_EQ(f.events.size(), 4u);
}

TEST(TreeView, SelectingExpandsAncestorsAndAutoExpandTheNode) {
  auto ts = newSession();
  auto& f = ts.form<TTreeForm>();
  Sample s(f.tree);
  f.tree.autoExpand = true;
  // Selecting b expands its ancestor a and, because autoExpand is set, b itself. The expand events
  // fire ancestors first, before the change event.
  testsupport::selectNode(ts, f.tree, *s.b);
  EXPECT_EQ(f.tree.selected(), s.b);
  EXPECT_TRUE(s.a->expanded());
  EXPECT_TRUE(s.b->expanded());
  EXPECT_EQ(f.events, (std::vector<std::string>{"expand a", "expand b", "change b"}));
  // The same node again is no change; a click beside every node selects nothing.
  testsupport::selectNode(ts, f.tree, *s.b);
  // A click post without a row selects nothing, and b stays selected.
  ts.post({{"_c", f.tree.id()}, {"_e", "click"}});
  EXPECT_EQ(f.events.size(), 3u);
  EXPECT_EQ(f.tree.selected(), s.b);
}

TEST(TreeView, ArrowsExpandAndCollapseAndCollapsedBranchesAreNotRendered) {
  auto ts = newSession();
  auto& f = ts.form<TTreeForm>();
  Sample s(f.tree);
  f.tree.setTitle("Continent <Level>");
  // Nodes start collapsed, so only the roots are rendered and b is not.
  std::string html = TestSession::html(f.tree);
  EXPECT_NE(html.find("Continent &lt;Level&gt;"), std::string::npos);
  EXPECT_NE(html.find(">a<"), std::string::npos);
  EXPECT_EQ(html.find(">b<"), std::string::npos);
  testsupport::toggleNode(ts, f.tree, *s.a);
  EXPECT_TRUE(s.a->expanded());
  html = TestSession::html(f.tree);
  EXPECT_NE(html.find(">b<"), std::string::npos);
  // Expanding a shows its children but not d, since b is still collapsed.
  EXPECT_EQ(html.find(">d<"), std::string::npos);
  testsupport::toggleNode(ts, f.tree, *s.a);
  EXPECT_FALSE(s.a->expanded());
  // A leaf has no arrow to toggle.
  testsupport::toggleNode(ts, f.tree, *s.e);
  EXPECT_EQ(f.events, (std::vector<std::string>{"expand a", "collapse a"}));
}

TEST(TreeView, NodeTextIsEscapedAndCheckBoxesCanBeLeftOut) {
  auto ts = newSession();
  auto& f = ts.form<TTreeForm>();
  f.tree.add(nullptr, "<img src=x onerror=alert(1)>", 1).setChecked(true);
  std::string html = TestSession::html(f.tree);
  // The node text is escaped, so no img tag reaches the page.
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_NE(html.find("checked"), std::string::npos);
  f.tree.checkBoxes = false;
  html = TestSession::html(f.tree);
  EXPECT_EQ(html.find("checkbox"), std::string::npos);
  // Without check boxes the browser cannot tick.
  testsupport::tickNode(ts, f.tree, *f.tree.roots()[0], false);
  EXPECT_TRUE(f.tree.roots()[0]->checked());
}

TEST(TreeView, ThousandsOfNodesBuildWalkAndRenderOnlyWhatIsOpen) {
  auto ts = newSession();
  auto& f = ts.form<TTreeForm>();
  web::TreeNode& root = f.tree.add(nullptr, "root", 0);
  for (int i = 0; i < 100; ++i) {
    auto& mid = f.tree.add(&root, "m" + std::to_string(i), i);
    // Only the last leaf (j = 49) under each middle node is ticked, giving 100 ticked nodes. The
    // last one's tag is 99 * 100 + 49 = 9949.
    for (int j = 0; j < 50; ++j) f.tree.add(&mid, "leaf", i * 100 + j).setChecked(j == 49);
  }
  EXPECT_EQ(f.tree.count(), 1 + 100 + 5000);
  auto ticked = f.tree.checkedNodes();
  ASSERT_EQ(ticked.size(), 100u);
  EXPECT_EQ(ticked.back()->tag, 9949);
  // Expanding only the root shows the middle nodes; the leaves stay hidden because every middle
  // node is still collapsed.
  root.setExpanded(true);
  std::string html = TestSession::html(f.tree);
  EXPECT_EQ(html.find(">leaf<"), std::string::npos);
  // fullExpand opens every node, so all 5000 leaves are rendered.
  f.tree.fullExpand();
  html = TestSession::html(f.tree);
  size_t leaves = 0;
  for (size_t p = html.find(">leaf<"); p != std::string::npos; p = html.find(">leaf<", p + 1)) ++leaves;
  EXPECT_EQ(leaves, 5000u);
}

}  // namespace
