// Floating panels: shown over their form, masking the rest of it while modal, dragged by the
// title with the new place kept; and list items that carry a record id.
#include <gtest/gtest.h>

#include "platform/web/floating_panel.h"
#include "tests/support/test_session.h"
#include "tests/web/test_forms.h"

using namespace webtest;
using testsupport::TestSession;
using testsupport::UserActionError;

namespace {

class TFloatForm : public web::Form {
 public:
  // The click handlers are bound in the constructor body, which runs only after every member
  // reference below has been initialised, so the lambdas never see an unmade control.
  explicit TFloatForm(web::Session& s) : Form(s, "TFloatForm") {
    btnOpen.onClick = [this] { UniPEdit.popup(); };
    btnOutside.onClick = [this] { ++outsideClicks; };
    btnClose.onClick = [this] { UniPEdit.hide(); };
  }
  web::Button& btnOpen = make<web::Button>("btnOpen", "Open");
  web::Button& btnOutside = make<web::Button>("btnOutside", "Outside");
  web::Edit& UniEOutside = make<web::Edit>("UniEOutside");
  // The title holds angle brackets so the render test can check that they reach the HTML escaped.
  web::FloatingPanel& UniPEdit = make<web::FloatingPanel>("UniPEdit", "Edit <Category>");
  // Made with UniPEdit as its parent, so it belongs to the panel and stays reachable while the
  // modal panel masks the rest of the form.
  web::Edit& UniEInside = make<web::Edit>(UniPEdit, "UniEInside");
  web::Button& btnClose = make<web::Button>(UniPEdit, "btnClose", "Close");
  // A second panel left at its defaults; the non-modal and collapse tests change it inside ts.run
  // before popping it up.
  web::FloatingPanel& UniPTools = make<web::FloatingPanel>("UniPTools", "Tools");
  // Only btnOutside's handler raises this, so it stays 0 for as long as the modal mask swallows
  // outside clicks.
  int outsideClicks = 0;
};

// Each test gets a fresh session and its TFloatForm, shown in SetUp through ts.run so that the
// show runs as a session event.
struct FloatingPanelTest : ::testing::Test {
  TestSession ts{TestSession::with<TTestModule, TTestMain>()};
  // Declared after ts on purpose: members initialise in declaration order, so the session exists
  // when the form is fetched.
  TFloatForm& f = ts.form<TFloatForm>();
  void SetUp() override {
    ts.run([&] { f.show(); });
  }
  // Posts the raw event a browser sends for the fold button, with _c naming the control by id and
  // _e the event; it checks nothing, so tests can also post it to panels that cannot fold.
  void collapse(web::FloatingPanel& p) { ts.post({{"_c", p.id()}, {"_e", "collapse"}}); }
  void moved(web::FloatingPanel& p, const std::string& left, const std::string& top) {
    // The new place travels as raw strings, so tests can send negative, huge or non-numeric values
    // and see how the panel clamps them.
    ts.post({{"_c", p.id()}, {"_e", "moved"}, {"_left", left}, {"_top", top}});
  }
};

TEST_F(FloatingPanelTest, HiddenUntilShownThenMasksItsFormWhileModal) {
  EXPECT_FALSE(f.UniPEdit.visible());
  // Before popup the panel is hidden, so typing into its edit is refused as an action a user could
  // not perform.
  EXPECT_THROW(ts.type(f.UniEInside, "x"), UserActionError);
  ts.click(f.btnOpen);
  EXPECT_TRUE(f.UniPEdit.visible());
  const std::string html = TestSession::html(f.UniPEdit);
  EXPECT_NE(html.find("z-fmodal"), std::string::npos);
  EXPECT_NE(html.find("z-fmask"), std::string::npos);
  EXPECT_NE(html.find("z-fcenter"), std::string::npos);   // no place of its own yet: centred
  EXPECT_NE(html.find("Edit &lt;Category&gt;"), std::string::npos);
  // Everything of the form outside the panel is masked; the panel's own controls are not.
  EXPECT_THROW(ts.click(f.btnOutside), UserActionError);
  EXPECT_THROW(ts.type(f.UniEOutside, "x"), UserActionError);
  ts.type(f.UniEInside, "typed");
  EXPECT_EQ(f.UniEInside.text(), "typed");
  // Closing through the panel's own button lifts the mask; the next outside click is the first to
  // reach its handler, hence the count of 1.
  ts.click(f.btnClose);
  EXPECT_FALSE(f.UniPEdit.visible());
  ts.click(f.btnOutside);
  EXPECT_EQ(f.outsideClicks, 1);
}

TEST_F(FloatingPanelTest, NonModalPanelsMaskNothing) {
  ts.run([&] {
    // Modal is switched off before popup, inside the same event, so the render that the popup
    // causes already leaves out the mask.
    f.UniPTools.setModal(false);
    f.UniPTools.popup();
  });
  EXPECT_EQ(TestSession::html(f.UniPTools).find("z-fmask"), std::string::npos);
  ts.click(f.btnOutside);
  EXPECT_EQ(f.outsideClicks, 1);
}

TEST_F(FloatingPanelTest, ADragKeepsThePlaceWithinBounds) {
  ts.click(f.btnOpen);
  // An open draggable panel asks the browser for "moved" events and renders a drag handle.
  EXPECT_NE(TestSession::html(f.UniPEdit).find("data-ev=\"moved\""), std::string::npos);
  EXPECT_NE(TestSession::html(f.UniPEdit).find("z-fdrag"), std::string::npos);
  const struct {
    const char* left;
    const char* top;
    int x, y;
  } cases[] = {{"120", "45", 120, 45}, {"-30", "7", 0, 7}, {"99999999", "abc", 10000, 0}};
  for (const auto& c : cases) {
    moved(f.UniPEdit, c.left, c.top);
    EXPECT_EQ(f.UniPEdit.left(), c.x) << c.left;
    EXPECT_EQ(f.UniPEdit.top(), c.y) << c.top;
  }
  // Moving back to 120/45 also checks the render: an explicit place gives a left:120px style and
  // drops the centring class.
  moved(f.UniPEdit, "120", "45");
  const std::string html = TestSession::html(f.UniPEdit);
  EXPECT_NE(html.find("left:120px"), std::string::npos) << html;
  EXPECT_EQ(html.find("z-fcenter"), std::string::npos);
  // A panel that is not draggable ignores a drag report and offers no handle.
  ts.run([&] { f.UniPEdit.setDraggable(false); });
  // This report is sent after setDraggable(false), so left must stay at the 120 set before.
  moved(f.UniPEdit, "300", "300");
  EXPECT_EQ(f.UniPEdit.left(), 120);
  EXPECT_EQ(TestSession::html(f.UniPEdit).find("z-fdrag"), std::string::npos);
}

TEST_F(FloatingPanelTest, ACollapsiblePanelFoldsToItsTitleAndSaysWhenItOpens) {
  int expanded = 0, collapsed = 0;
  ts.run([&] {
    f.UniPTools.setModal(false);
    f.UniPTools.setCollapsible(true);
    f.UniPTools.setCollapsed(true);
    f.UniPTools.onExpand = [&] { ++expanded; };
    f.UniPTools.onCollapse = [&] { ++collapsed; };
    f.UniPTools.popup();
  });
  // The panel counts as folded when its render carries the data-collapse attribute.
  auto folded = [&] { return TestSession::html(f.UniPTools).find("data-collapse") != std::string::npos; };
  ASSERT_TRUE(folded());
  web::Edit* inside = nullptr;
  // A child added while the panel is folded must not be rendered until the panel opens.
  ts.run([&] { inside = &f.make<web::Edit>(f.UniPTools, "UniEFolded"); });
  EXPECT_EQ(TestSession::html(f.UniPTools).find(inside->id()), std::string::npos);   // only the title shows
  const std::string collapse = "collapse";
  // The same "collapse" event toggles: from folded it expands, fires onExpand once and shows the
  // child.
  ts.post({{"_c", f.UniPTools.id()}, {"_e", collapse}});
  EXPECT_FALSE(f.UniPTools.collapsed());
  EXPECT_EQ(expanded, 1);
  EXPECT_NE(TestSession::html(f.UniPTools).find(inside->id()), std::string::npos);
  // Posted again, the event folds the panel and fires onCollapse once.
  ts.post({{"_c", f.UniPTools.id()}, {"_e", collapse}});
  EXPECT_TRUE(f.UniPTools.collapsed());
  EXPECT_EQ(collapsed, 1);
  // Setting the state it already has runs nothing; a panel that cannot fold ignores the event.
  ts.run([&] { f.UniPTools.setCollapsed(true); });
  EXPECT_EQ(collapsed, 1);
  // Turning collapsibility off also unfolds the panel; after that, collapse posts change nothing
  // and the fold attribute is gone.
  ts.run([&] { f.UniPTools.setCollapsible(false); });
  EXPECT_FALSE(f.UniPTools.collapsed());
  ts.post({{"_c", f.UniPTools.id()}, {"_e", collapse}});
  EXPECT_FALSE(f.UniPTools.collapsed());
  EXPECT_EQ(TestSession::html(f.UniPTools).find("data-collapse"), std::string::npos);
}

// Items get record ids through addItem; an item added without one, like "Plain", reports 0.
TEST(ComboBoxIds, ItemsCarryTheirRecordId) {
  TestSession ts{TestSession::with<TTestModule, TTestMain>()};
  auto& f = ts.form<TTestMain>();
  ts.run([&] {
    f.show();
    // The list is emptied first, so the three items below sit at indexes 0..2 with ids 42, 0 and
    // 7.
    f.UniCBFilterBy.setItems({});
    f.UniCBFilterBy.addItem("North depot", 42);
    f.UniCBFilterBy.addItem("Plain");
    f.UniCBFilterBy.addItem("South depot", 7);
  });
  // With nothing chosen selectedId gives 0, the same value as for an item without an id.
  EXPECT_EQ(f.UniCBFilterBy.selectedId(), 0);   // nothing chosen
  ts.choose(f.UniCBFilterBy, "South depot");
  EXPECT_EQ(f.UniCBFilterBy.selectedId(), 7);
  ts.choose(f.UniCBFilterBy, "Plain");
  EXPECT_EQ(f.UniCBFilterBy.selectedId(), 0);
  EXPECT_EQ(f.UniCBFilterBy.itemId(0), 42);
  // Index 99 is past the end, and itemId answers 0 rather than throwing.
  EXPECT_EQ(f.UniCBFilterBy.itemId(99), 0);
  // New items replace the ids with the texts.
  ts.run([&] { f.UniCBFilterBy.setItems({"a", "b"}); });
  EXPECT_EQ(f.UniCBFilterBy.itemId(0), 0);
}

}  // namespace

// UniPEdit starts out not collapsible; once that is switched on, folding hides its children from
// the render but keeps their values.
TEST_F(FloatingPanelTest, AFoldedPanelShowsOnlyItsTitleAndKeepsItsValues) {
  ts.click(f.btnOpen);
  ts.type(f.UniEInside, "kept");
  collapse(f.UniPEdit);   // not collapsible: the request changes nothing
  EXPECT_FALSE(f.UniPEdit.collapsed());
  ts.run([&] { f.UniPEdit.setCollapsible(true); });
  // Once collapsible, the panel renders its fold button class.
  EXPECT_NE(TestSession::html(f.UniPEdit).find("z-fcollapse"), std::string::npos);
  collapse(f.UniPEdit);
  EXPECT_TRUE(f.UniPEdit.collapsed());
  EXPECT_EQ(TestSession::html(f.UniPEdit).find(f.UniEInside.id()), std::string::npos);
  collapse(f.UniPEdit);
  EXPECT_FALSE(f.UniPEdit.collapsed());
  EXPECT_NE(TestSession::html(f.UniPEdit).find(f.UniEInside.id()), std::string::npos);
  // Text typed before folding survives a fold followed by an unfold.
  EXPECT_EQ(f.UniEInside.text(), "kept");
}

// A whole page in a frame: sandboxed with scripts but no origin of the application's, and the page
// only ever inside the attribute (quotes cannot end it).
TEST(HtmlFramePage, ShownInASandboxedFrame) {
  TestSession ts{TestSession::with<TTestModule, TTestMain>()};
  web::HtmlFrame* frame = nullptr;
  ts.run([&] {
    // The form is fetched inside the event through currentSession, so make<> runs while this
    // session is current.
    auto& f = web::currentSession().form<TFloatForm>();
    frame = &f.make<web::HtmlFrame>("UniHTMLFrame1");
    // A full page with quoted attributes and a script aimed at the parent document; none of it may
    // appear as raw markup in the frame's render.
    frame->setPage("<p title=\"x\" onclick='y'>a</p><script>parent.document.body.remove()</script>");
  });
  const std::string html = TestSession::html(*frame);
  EXPECT_NE(html.find("sandbox=\"allow-scripts\""), std::string::npos) << html;
  EXPECT_EQ(html.find("allow-same-origin"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("title=\"x\""), std::string::npos);
  // setHtml takes the frame out of page mode, and the fragment is then rendered as given.
  ts.run([&] { frame->setHtml("<b>fragment</b>"); });
  EXPECT_FALSE(frame->holdsPage());
  EXPECT_NE(TestSession::html(*frame).find("<b>fragment</b>"), std::string::npos);
}
