// Data-aware controls over a database table: what the user types reaches the database, pending
// edits are saved when their form closes or the session ends, field sizes limit typed text, and
// controls inside a disabled or hidden container take nothing from the browser.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/data/dataset.h"
#include "tests/support/test_session.h"
#include "tests/support/testdb.h"

using testsupport::TestSession;

namespace {

// title is varchar(20) and kind varchar(10), the sizes the length tests expect as maxlength; body
// is text with no size. Each customer has one memo, so moving the master changes the detail row.
void createTables(data::Connection& c) {
  c.executeScript(
      "create table cust (cust_id integer primary key, cust_name varchar(40));"
      "create table memo_t (memo_id integer primary key, cust_id integer, title varchar(20), body text, page text,"
      " flag char(1), due date, kind varchar(10), loc integer);"
      "insert into cust (cust_id, cust_name) values (1, 'Acme'), (2, 'Brightline');"
      "insert into memo_t (memo_id, cust_id, title, body, page, flag, due, kind, loc) values"
      " (1, 1, 'First', 'old body', '<p>old</p>', 'N', '2026-01-02', 'Bin', 1),"
      " (2, 2, 'Second', 'other body', '', 'N', '2026-01-03', 'Bin', 1);");
}

// The typing test calls this once per case, and each case expects the seeded values in its own
// database.
testsupport::TestDatabase database() { return testsupport::TestDatabase("web-data-aware-1", createTables); }

// A customer with its memo rows as a detail, every data-aware control kind on the detail.
class TMemoForm : public web::Form {
 public:
  // The memo table is the detail of the customer table on cust_id. The in-memory locations table
  // supplies the lookup list. The lookup combo and the plain edit both write the same loc field.
  explicit TMemoForm(web::Session& s) : Form(s, "TMemoForm") {
    UniTableCust.setTableName("cust");
    UniTableCust.keyFields = "cust_id";
    UniTableCust.orderFields = "cust_id";
    UniTableMemo.setTableName("memo_t");
    UniTableMemo.keyFields = "memo_id";
    UniTableMemo.setMaster(&UniTableCust, "cust_id", "cust_id");
    UniMTLocations.addFieldDef("loc_id", data::FieldType::Integer);
    UniMTLocations.addFieldDef("loc_name", data::FieldType::String, 20);
    data::RowSet locs;
    locs.rows = {{data::Value(1), data::Value("North")}, {data::Value(2), data::Value("South")}};
    UniMTLocations.setRows(locs);

    UniDBETitle.setFieldLabel("Title");
    UniDBETitle.setDataSource(&UniDSMemo, "title");
    UniDBMBody.setDataSource(&UniDSMemo, "body");
    UniDBHMPage.setDataSource(&UniDSMemo, "page");
    UniDBCBFlag.setDataSource(&UniDSMemo, "flag");
    UniDBDTPDue.setDataSource(&UniDSMemo, "due");
    UniDBCBKind.setDataSource(&UniDSMemo, "kind");
    UniDBLCBLoc.setListSource(&UniDSLocations, "loc_id", "loc_name");
    UniDBLCBLoc.setDataSource(&UniDSMemo, "loc");
    UniDBELoc.setDataSource(&UniDSMemo, "loc");
    UniDBGMemo.setDataSource(&UniDSMemo);
    UniDBGMemo.editing = true;
    UniDBGMemo.addColumn("title", "Title");
    UniDBGMemo.addColumn("kind", "Kind");
    UniDBNav.setDataSource(&UniDSMemo);
  }
  // The customer table is opened before the memo table, which is its detail and is filtered by the
  // customer's current row.
  void openOn(const std::string& uri) {
    conn.setUri(uri);
    UniTableCust.open();
    UniTableMemo.open();
    UniMTLocations.open();
  }

  // Declared before the tables and data sources that take its address, since members are built in
  // declaration order.
  data::Connection conn;
  data::Table UniTableCust{&conn}, UniTableMemo{&conn};
  data::MemTable UniMTLocations;
  data::DataSource UniDSCust{&UniTableCust}, UniDSMemo{&UniTableMemo}, UniDSLocations{&UniMTLocations};
  web::Panel& UniPMemo = make<web::Panel>("UniPMemo");
  web::DBEdit& UniDBETitle = make<web::DBEdit>(UniPMemo, "UniDBETitle");
  web::DBMemo& UniDBMBody = make<web::DBMemo>(UniPMemo, "UniDBMBody");
  web::DBHtmlMemo& UniDBHMPage = make<web::DBHtmlMemo>(UniPMemo, "UniDBHMPage");
  web::DBCheckBox& UniDBCBFlag = make<web::DBCheckBox>(UniPMemo, "UniDBCBFlag", "Flag");
  web::DBDatePicker& UniDBDTPDue = make<web::DBDatePicker>(UniPMemo, "UniDBDTPDue");
  web::DBComboBox& UniDBCBKind = make<web::DBComboBox>(UniPMemo, "UniDBCBKind", std::vector<std::string>{"Bin", "Box"});
  web::DBLookupComboBox& UniDBLCBLoc = make<web::DBLookupComboBox>(UniPMemo, "UniDBLCBLoc");
  web::DBEdit& UniDBELoc = make<web::DBEdit>(UniPMemo, "UniDBELoc");
  web::DBGrid& UniDBGMemo = make<web::DBGrid>(UniPMemo, "UniDBGMemo");
  web::DBNavigator& UniDBNav = make<web::DBNavigator>("UniDBNav");
};

// The session's main form is TMemoForm itself rather than the registered forms. The datasets are
// opened inside run(), so that happens as a session call.
std::unique_ptr<TestSession> openOn(const std::string& uri) {
  testsupport::TestSessionOptions o;
  o.mainForm = [](web::Session& s) -> web::Form& { return s.form<TMemoForm>(); };
  o.useRegistered = false;
  auto ts = std::make_unique<TestSession>(o);
  ts->run([&] { ts->session().form<TMemoForm>().openOn(uri); });
  return ts;
}

// A separate connection reads the row, so it sees only what was written to the database, not the
// form's unsaved buffer.
std::string storedIn(const std::string& uri, const std::string& column, int memoId = 1) {
  data::Connection c(uri);
  return c.select("select " + column + " from memo_t where memo_id = :id", {{"id", memoId}}).rows.at(0).at(0).asString();
}

class DataAwareTest : public ::testing::Test {
 protected:
  std::unique_ptr<TestSession> open() { return openOn(db_.uri()); }
  static TMemoForm& form(TestSession& ts) { return ts.form<TMemoForm>(); }
  std::string stored(const std::string& column, int memoId = 1) { return storedIn(db_.uri(), column, memoId); }

  testsupport::TestDatabase db_ = database();
};

// ---------------------------------------------------------------- typing reaches the database

TEST_F(DataAwareTest, TypingIntoEveryKindInBrowseStateReachesTheDatabase) {
  struct Case {
    const char* kind;
    std::function<void(TestSession&, TMemoForm&)> act;
    const char* column;
    const char* expected;
  };
  // Memo line ends \r\n are stored as \n, and a ticked check box stores "Y". The lookup combo
  // stores the key "2", not the shown "South", and its empty entry leaves the field empty. Grid
  // cell row 1, column 0 is the title column.
  const Case cases[] = {
      {"edit", [](TestSession& ts, TMemoForm& f) { ts.type(f.UniDBETitle, "Renamed"); }, "title", "Renamed"},
      {"memo", [](TestSession& ts, TMemoForm& f) { ts.type(f.UniDBMBody, "line one\r\nline two"); }, "body", "line one\nline two"},
      {"html memo", [](TestSession& ts, TMemoForm& f) { ts.type(f.UniDBHMPage, "<b>bold</b>"); }, "page", "<b>bold</b>"},
      {"check box", [](TestSession& ts, TMemoForm& f) { ts.check(f.UniDBCBFlag, true); }, "flag", "Y"},
      {"date picker", [](TestSession& ts, TMemoForm& f) { ts.type(f.UniDBDTPDue, "2026-07-15"); }, "due", "2026-07-15"},
      {"combo box", [](TestSession& ts, TMemoForm& f) { ts.type(f.UniDBCBKind, "Box"); }, "kind", "Box"},
      {"lookup combo", [](TestSession& ts, TMemoForm& f) { ts.choose(f.UniDBLCBLoc, "2"); }, "loc", "2"},
      {"lookup combo, empty entry", [](TestSession& ts, TMemoForm& f) { ts.choose(f.UniDBLCBLoc, ""); }, "loc", ""},
      {"grid cell", [](TestSession& ts, TMemoForm& f) { ts.editCell(f.UniDBGMemo, 1, 0, "From grid"); }, "title", "From grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto db = database();
    auto ts = openOn(db.uri());
    auto& f = form(*ts);
    // Every case starts in browse state, so the typed value is what switches the dataset to edit.
    ASSERT_EQ(f.UniTableMemo.state(), data::DatasetState::Browse);
    c.act(*ts, f);
    EXPECT_EQ(ts->lastMessage(), "");
    // The first edit is the one that puts the dataset in edit state: it must not be lost there.
    EXPECT_EQ(f.UniTableMemo.field(c.column).asString(), c.expected);
    // Posted through the navigator only while the edit is still pending. Either way the separate
    // connection must then read the typed value.
    if (f.UniTableMemo.state() != data::DatasetState::Browse) ts->click(f.UniDBNav, web::NavButton::Post);
    EXPECT_EQ(storedIn(db.uri(), c.column), c.expected);
  }
}

TEST_F(DataAwareTest, TheControlKeepsShowingTheTypedValueAfterTheFirstEdit) {
  auto ts = open();
  auto& f = form(*ts);
  ts->type(f.UniDBMBody, "typed");
  ts->type(f.UniDBDTPDue, "2026-09-30");
  EXPECT_EQ(f.UniDBMBody.text(), "typed");
  EXPECT_EQ(f.UniDBDTPDue.value(), "2026-09-30");
  EXPECT_NE(TestSession::html(f.UniDBMBody).find("typed"), std::string::npos);
  // A number field keeps the number: the box shows it as the field holds it.
  ts->type(f.UniDBELoc, "0002");
  // "0002" is parsed into the integer 2, and the box then shows the field's own text "2", not what
  // was typed.
  EXPECT_EQ(f.UniTableMemo.field("loc").asInteger(), 2);
  EXPECT_EQ(f.UniDBELoc.text(), "2");
  // ... and the browser is sent the box again with that form of the value.
  EXPECT_NE(ts->lastAnswerHtml().find("id=\"" + f.UniDBELoc.id() + "-i\" name=\"" + f.UniDBELoc.id() + "\" type=\"text\" value=\"2\""),
            std::string::npos);
}

// ---------------------------------------------------------------- pending edits

TEST_F(DataAwareTest, APendingDetailEditIsSavedWhenTheFormCloses) {
  auto ts = open();
  auto& f = form(*ts);
  ts->type(f.UniDBMBody, "typed before closing");
  // The typed text is still pending, so only the close can have written it.
  ASSERT_EQ(f.UniTableMemo.state(), data::DatasetState::Edit);
  ts->closeForm(f);
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(stored("body"), "typed before closing");
}

TEST_F(DataAwareTest, APendingEditIsSavedWhenTheSessionEnds) {
  {
    // The session ends when ts goes out of scope at the closing brace, and the pending title is
    // saved then.
    auto ts = open();
    ts->type(form(*ts).UniDBETitle, "Left open");
  }
  EXPECT_EQ(stored("title"), "Left open");
}

TEST_F(DataAwareTest, AFailedPostIsShownAndTheEditAndTheFormStay) {
  auto ts = open();
  auto& f = form(*ts);
  ts->type(f.UniDBMBody, "kept after a failure");
  // Another user removes the row meanwhile: the update finds nothing to change.
  data::Connection other(db_.uri());
  // Deleting through another connection makes the form's update touch no row, which is treated as
  // a failed save.
  other.execute("delete from memo_t where memo_id = 1");
  ts->closeForm(f);
  EXPECT_NE(ts->lastMessage().find("could not be saved"), std::string::npos) << ts->lastMessage();
  // After the failure the form stays open, the dataset stays in edit state and the typed body
  // stays in the field.
  EXPECT_TRUE(f.showing());
  EXPECT_EQ(f.UniTableMemo.state(), data::DatasetState::Edit);
  EXPECT_EQ(f.UniTableMemo.field("body").asString(), "kept after a failure");
  // Once the row is back the same close saves the edit.
  other.execute("insert into memo_t (memo_id, cust_id, title, body, page, flag, due, kind, loc)"
                " values (1, 1, 'First', 'old body', '<p>old</p>', 'N', '2026-01-02', 'Bin', 1)");
  // Drops what the session recorded, so the empty message checked next belongs to the second close
  // only.
  ts->clear();
  ts->closeForm(f);
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_FALSE(f.showing());
  EXPECT_EQ(stored("body"), "kept after a failure");
}

TEST_F(DataAwareTest, MovingTheMasterSavesTheDetailEdit) {
  auto ts = open();
  auto& f = form(*ts);
  ts->type(f.UniDBETitle, "Before moving");
  // Moving to customer 2 first writes memo 1's pending title, then shows that customer's memo 2.
  ts->run([&] { f.UniTableCust.next(); });
  EXPECT_EQ(f.UniTableMemo.field("memo_id").asInteger(), 2);
  EXPECT_EQ(stored("title"), "Before moving");
}

// ---------------------------------------------------------------- field sizes

TEST_F(DataAwareTest, TextFieldsLimitTypingToTheirSize) {
  auto ts = open();
  auto& f = form(*ts);
  // maxlength follows the field size: 20 for title, in the edit and in the grid column, and 10 for
  // kind.
  const std::pair<const web::Control*, const char*> limited[] = {
      {&f.UniDBETitle, "maxlength=\"20\""}, {&f.UniDBCBKind, "maxlength=\"10\""}, {&f.UniDBGMemo, "maxlength=\"20\""}};
  for (auto& [c, attr] : limited) EXPECT_NE(TestSession::html(*c).find(attr), std::string::npos) << c->name();
  // body is text, so its memo gets no maxlength.
  EXPECT_EQ(TestSession::html(f.UniDBMBody).find("maxlength"), std::string::npos);   // text: no limit
}

TEST_F(DataAwareTest, LongerTextIsRefusedWithAMessageAndNothingIsCut) {
  struct Case {
    const char* kind;
    std::function<void(TestSession&, TMemoForm&)> act;
  };
  // 21 characters, one over the title's 20.
  const std::string tooLong(21, 'x');
  // 21 characters, 42 bytes: the limit counts characters.
  const std::string wide = [] {
    std::string s;
    for (int i = 0; i < 21; ++i) s += "\xC3\xA9";
    return s;
  }();
  const Case cases[] = {
      {"edit", [&](TestSession& ts, TMemoForm& f) { ts.type(f.UniDBETitle, tooLong); }},
      {"edit, accented", [&](TestSession& ts, TMemoForm& f) { ts.type(f.UniDBETitle, wide); }},
      {"grid cell", [&](TestSession& ts, TMemoForm& f) { ts.editCell(f.UniDBGMemo, 1, 0, tooLong); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto ts = open();
    auto& f = form(*ts);
    c.act(*ts, f);
    // The whole value is refused with a message and the field keeps "First". Closing the form then
    // saves nothing, so no shortened text reaches the database.
    EXPECT_NE(ts->lastMessage().find("takes at most 20 characters"), std::string::npos) << ts->lastMessage();
    EXPECT_EQ(f.UniTableMemo.field("title").asString(), "First");
    ts->closeForm(f);
    EXPECT_EQ(stored("title"), "First");
  }
  // Exactly the size is taken whole.
  auto ts = open();
  // Exactly 20 characters are within the limit and stored whole.
  ts->type(form(*ts).UniDBETitle, std::string(20, 'y'));
  ts->closeForm(form(*ts));
  EXPECT_EQ(stored("title"), std::string(20, 'y'));
}

// ---------------------------------------------------------------- containers

class TContainerForm : public web::Form {
 public:
  // Each button appends its name and ";", so a test can tell which handlers ran and how often.
  explicit TContainerForm(web::Session& s) : Form(s, "TContainerForm") {
    for (web::Button* b : {&btnInPanel, &btnInGroup, &btnInPage, &btnDeep})
      b->onClick = [this, b] { clicked += b->name() + ";"; };
    UniTimer.onTimer = [this] { ++ticks; };
  }
  web::Panel& UniPOuter = make<web::Panel>("UniPOuter");
  web::Button& btnInPanel = make<web::Button>(UniPOuter, "btnInPanel", "Go");
  web::Edit& UniEInPanel = make<web::Edit>(UniPOuter, "UniEInPanel");
  web::Panel& UniPInner = make<web::Panel>(UniPOuter, "UniPInner");
  web::Button& btnDeep = make<web::Button>(UniPInner, "btnDeep", "Deep");
  web::Timer& UniTimer = make<web::Timer>(UniPOuter, "UniTimer", 1000, true);
  web::GroupBox& UniGroup = make<web::GroupBox>("UniGroup", "Group");
  web::Button& btnInGroup = make<web::Button>(UniGroup, "btnInGroup", "Go");
  web::PageControl& UniPC = make<web::PageControl>("UniPC");
  web::TabSheet& UniTS = make<web::TabSheet>(UniPC, "UniTS", "Page");
  web::Button& btnInPage = make<web::Button>(UniTS, "btnInPage", "Go");
  std::string clicked;
  int ticks = 0;
};

// Each case first clicks normally to show the handler works. It then disables or hides the
// container, posts the click raw, and expects no handler to run. Re-enabling must clear the inert
// mark again.
TEST(Containers, ControlsInsideADisabledOrHiddenContainerRunNothing) {
  testsupport::TestSessionOptions o;
  o.mainForm = [](web::Session& s) -> web::Form& { return s.form<TContainerForm>(); };
  o.useRegistered = false;
  TestSession ts(o);
  auto& f = ts.form<TContainerForm>();
  struct Case {
    const char* what;
    web::Container* container;
    web::Button* button;
    bool hide;   // hidden instead of disabled
  };
  // "panel, two levels up" disables UniPOuter for btnDeep, which sits in UniPInner inside it.
  // "page control" disables the control holding the tab sheet, not the sheet itself.
  const Case cases[] = {
      {"panel", &f.UniPOuter, &f.btnInPanel, false},  {"panel, two levels up", &f.UniPOuter, &f.btnDeep, false},
      {"group box", &f.UniGroup, &f.btnInGroup, false}, {"page", &f.UniTS, &f.btnInPage, false},
      {"page control", &f.UniPC, &f.btnInPage, false}, {"hidden panel", &f.UniPOuter, &f.btnInPanel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.clicked.clear();
    ts.click(*c.button);
    EXPECT_EQ(f.clicked, c.button->name() + ";");
    ts.run([&] { c.hide ? c.container->setVisible(false) : c.container->setEnabled(false); });
    f.clicked.clear();
    // A raw post of control id and event, as a browser ignoring the disabled state would send it,
    // rather than ts.click.
    ts.post({{"_c", c.button->id()}, {"_e", "click"}});
    EXPECT_EQ(f.clicked, "");
    if (!c.hide) {
      // A disabled container is rendered with the inert attribute; a hidden one is not checked for
      // it.
      EXPECT_NE(TestSession::html(*c.container).find(" inert"), std::string::npos);
    }
    ts.run([&] { c.hide ? c.container->setVisible(true) : c.container->setEnabled(true); });
    EXPECT_EQ(TestSession::html(*c.container).find(" inert"), std::string::npos);
  }
  // Values posted for an input inside a disabled container are not taken either.
  ts.run([&] { f.UniPOuter.setEnabled(false); });
  // The value posted for the edit is dropped while its panel is disabled, so its text stays empty.
  ts.post({{"_c", "page"}, {f.UniEInPanel.id(), "forged"}});
  EXPECT_EQ(f.UniEInPanel.text(), "");
  // A timer is not part of the layout: its own flag alone decides.
  ts.post({{"_c", f.UniTimer.id()}, {"_e", "timer"}});
  // The timer sits inside the disabled UniPOuter yet still ticks once.
  EXPECT_EQ(f.ticks, 1);
}

}  // namespace
