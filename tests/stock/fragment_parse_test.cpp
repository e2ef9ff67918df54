// The listing's reading of stored filter fragments: the forms the form writes are taken, with
// their values, including ordinary values typed with blanks or "#"; anything else is refused with a
// message; the sort column is one of the listing's.
#include <gtest/gtest.h>

#include <functional>

#include "database/procedures/stock_listing.h"

namespace {

using db::stock::parseWhereFragment;

// A complete filter the form writes: the company, status and type lists, and a stock-added date
// range, with each value between "#" marks instead of quotes. Cases append more conditions and an
// Order by clause to it.
const std::string kFilter =
    " and i.company_id = 1 and stock_item_flag in (#Y#,#N#) and item_type in (#S#,#C#)"
    " and stockadded_on >= #2024-01-01# and stockadded_on <= #2024-01-31#";

// Refused cases include text outside the "#" marks ("or 1=1"), an odd number of marks in a list, a
// second statement after ";", a subquery as the sort, status X, grade AAA and the date "tomorrow".
// The second accepted case joins "= 2" to "and" with no blank between them.
TEST(FragmentParse, AcceptsTheWrittenFormsAndRefusesEverythingElse) {
  struct Case {
    std::string text;
    bool ok;
  };
  // Each case pairs a fragment with whether it should be read at all.
  const Case cases[] = {
      {kFilter + " Order by Item_id Desc", true},
      {kFilter + " and jobnumber = 1002 and grade_abbreviation in (#AA#,#B#) and sclocation_id2 = 2"
                 "and item_id not in (select item_id2 from compounditem) Order by custname Asc", true},
      {" and i.company_id = 1 and item_barcode = #DM1#", true},
      {" and i.company_id = 1 and serial_number = #SN1# and sclocation_id2 = 2", true},
      {" and i.company_id = 1 and item_barcode in (#A#,\r\n#B#\r\n)", true},
      {" and i.company_id = 1 and item_barcode = #DM1# or 1=1", false},
      {" and i.company_id = 1 and item_barcode = #DM1# or #1#", true},   // one value "DM1# or #1", bound
      {" and i.company_id = 1 and item_barcode in (#A#B#)", false},
      {" and i.company_id = 1; delete from item", false},
      {kFilter + " and jobnumber = 12 or 1=1 Order by Item_id Desc", false},
      {kFilter + " Order by Item_id Desc; drop table item", false},
      {kFilter + " Order by (select 1) Desc", false},
      {" and i.company_id = 1 and stock_item_flag in (#Y#,#X#) and item_type in (#S#)"
       " and stockadded_on >= #2024-01-01# and stockadded_on <= #2024-01-31# Order by Item_id Desc", false},
      {kFilter + " and grade_abbreviation in (#AAA#) Order by Item_id Desc", false},
      {" and i.company_id = 1 and stock_item_flag in (#Y#) and item_type in (#S#)"
       " and stockadded_on >= #2024-01-01# and stockadded_on <= #tomorrow# Order by Item_id Desc", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Only acceptance is checked here; the values read are checked by the tests below.
    EXPECT_EQ(parseWhereFragment(c.text).has_value(), c.ok);
  }
}

// The fragment shows several forms at once: an empty type list, a category name holding
// apostrophes, two blanks after "=" before the template name, a sold-date range and a job number.
TEST(FragmentParse, ReadsTheValuesOfTheFilterForm) {
  auto f = parseWhereFragment(
      " and i.company_id = 7 and stock_item_flag in (#Y#,#S#) and item_type in () and i.category_id in (select "
      "category_id from category where category_name = #Drives 'n' Co# and company_id = 7) and i.itemtemplate_id in "
      "(select itemtemplate_id from itemtemplate where itemtemplate_name =  #T1# and company_id = 7) and solddate >= "
      "#2024-02-01# and solddate <= #2024-02-29# and jobnumber = 55 Order by Barcode Asc");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->company, 7);
  EXPECT_EQ(f->statuses, (std::vector<std::string>{"Y", "S"}));
  // "item_type in ()" is read as an empty list rather than refused.
  EXPECT_TRUE(f->types.empty());
  EXPECT_EQ(f->category, "Drives 'n' Co");
  // No subcategory lookup appears in the fragment, so the field holds no value.
  EXPECT_FALSE(f->subcategory);
  EXPECT_EQ(f->itemTemplate, "T1");
  // The date column comes from the range itself, so here it is solddate rather than stockadded_on.
  EXPECT_EQ(f->dateField, "solddate");
  EXPECT_EQ(f->to, "2024-02-29");
  EXPECT_EQ(f->job, 55);
  EXPECT_EQ(f->sortField, "Item_id");   // not a column of the listing
  EXPECT_FALSE(f->descending);
  // A lookup naming another company is refused.
  EXPECT_FALSE(parseWhereFragment(
      " and i.company_id = 7 and stock_item_flag in (#Y#) and item_type in (#S#) and i.category_id in (select "
      "category_id from category where category_name = #X# and company_id = 8) and stockadded_on >= #2024-02-01# "
      "and stockadded_on <= #2024-02-29# Order by Item_id Desc"));
}

// What the form writes for ordinary values, and the values the listing binds for it.
TEST(FragmentParse, OrdinaryValuesTheFormWritesAreRead) {
  // These two pieces are shared by the cases below, so each case changes only the part it tests.
  const std::string dates = " and stockadded_on >= #2024-01-01# and stockadded_on <= #2024-01-31#";
  const std::string head = " and i.company_id = 1 and stock_item_flag in (#Y#) and item_type in (#S#)";
  // Builds a lookup the way the form writes it. For example, lookup("category", "category", " = ",
  // "Phones #1") gives " and i.category_id in (select category_id from category where
  // category_name = #Phones #1# and company_id = 1)". The eq argument lets a case put two blanks
  // after "=".
  auto lookup = [](const std::string& col, const std::string& table, const std::string& eq, const std::string& v) {
    return " and i." + col + "_id in (select " + col + "_id from " + table + " where " + col + "_name" + eq + "#" + v +
           "# and company_id = 1)";
  };
  struct Case {
    std::string name, text;
    // The check runs only after the fragment has been read, on the filter it produced.
    std::function<void(const db::stock::StockFilter&)> check;
  };
  using F = db::stock::StockFilter;
  // Each case holds ordinary input, such as blanks around a job number, "#" inside names, emptied
  // dates and padded barcodes, and each must be read.
  const Case cases[] = {
      {"job with a blank after", head + dates + " and jobnumber = 1002  Order by Item_id Desc",
       [](const F& f) { EXPECT_EQ(f.job, 1002); }},
      {"job with a blank before", head + dates + " and jobnumber =  1002 Order by Item_id Desc",
       [](const F& f) { EXPECT_EQ(f.job, 1002); }},
      {"job with blanks then the member condition",
       head + dates + " and jobnumber =  1002 and item_id not in (select item_id2 from compounditem) Order by Item_id Asc",
       [](const F& f) {
         EXPECT_EQ(f.job, 1002);
         // The compound-item condition after the job number sets the members mode to OutsideOnly.
         EXPECT_EQ(f.members, F::Members::OutsideOnly);
       }},
      {"job with a blank then grades", head + dates + " and jobnumber = 7  and grade_abbreviation in (#B#) Order by Item_id Desc",
       [](const F& f) {
         EXPECT_EQ(f.job, 7);
         EXPECT_EQ(f.grades, std::vector<std::string>{"B"});
       }},
      {"# in every lookup name",
       head + lookup("category", "category", " = ", "Phones #1") + lookup("subcategory", "subcategory", " = ", "#2 Smart") +
           lookup("itemtemplate", "itemtemplate", " =  ", "Model #3#") + dates + " Order by Item_id Desc",
       [](const F& f) {
         EXPECT_EQ(f.category, "Phones #1");
         EXPECT_EQ(f.subcategory, "#2 Smart");
         // A name that begins or ends with "#" keeps those marks. Only the marks that open and
         // close the value are removed.
         EXPECT_EQ(f.itemTemplate, "Model #3#");
       }},
      {"emptied from date", head + " and stockadded_on >= ## and stockadded_on <= #2024-01-31# Order by Item_id Desc",
       [](const F& f) {
         // "##" gives an empty date, not a refusal, and the other end of the range is still read.
         EXPECT_EQ(f.from, "");
         EXPECT_EQ(f.to, "2024-01-31");
       }},
      {"both dates emptied", head + " and solddate >= ## and solddate <= ## Order by Item_id Desc",
       [](const F& f) {
         EXPECT_EQ(f.dateField, "solddate");
         EXPECT_TRUE(f.from.empty() && f.to.empty());
       }},
      {"barcode with a trailing blank", " and i.company_id = 1 and item_barcode = #DM000005 #",
       [](const F& f) { EXPECT_EQ(f.barcode, "DM000005"); }},
      {"serial with blanks and the location", " and i.company_id = 1 and serial_number = # SN1 # and sclocation_id2 = 2",
       [](const F& f) {
         // Blanks inside the "#" marks are trimmed from the value, and the location number after
         // it is still read.
         EXPECT_EQ(f.serial, "SN1");
         EXPECT_EQ(f.location, 2);
       }},
      {"serial holding #", " and i.company_id = 1 and serial_number = #SN#4#",
       [](const F& f) { EXPECT_EQ(f.serial, "SN#4"); }},
      {"scanned barcodes with blanks", " and i.company_id = 1 and item_barcode in (#A #,\r\n# B#\r\n)",
       [](const F& f) { EXPECT_EQ(f.barcodes, (std::vector<std::string>{"A", "B"})); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    // The second argument receives the reason when the fragment is refused. It is printed together
    // with the text, so a failure shows both.
    auto f = parseWhereFragment(c.text, &why);
    ASSERT_TRUE(f) << why << "\n" << c.text;
    c.check(*f);
  }
}

// The messages are compared as exact text. The job number message quotes the raw value, so "1 002"
// is refused even though blanks around the number are accepted. A month of 13 makes the date
// unreadable. A second statement gets only the general message.
TEST(FragmentParse, ARefusedFragmentSaysWhy) {
  const std::string filter = " and i.company_id = 1 and stock_item_flag in (#Y#) and item_type in (#S#)"
                             " and stockadded_on >= #2024-01-01# and stockadded_on <= #2024-01-31#";
  const std::pair<std::string, std::string> cases[] = {
      {filter + " and jobnumber = 100 or 1=1 Order by Item_id Desc", "The job number must be a whole number: \"100 or 1=1\""},
      {filter + " and jobnumber = 1 002 Order by Item_id Desc", "The job number must be a whole number: \"1 002\""},
      {filter + " and jobnumber = abc Order by Item_id Desc", "The job number must be a whole number: \"abc\""},
      {" and i.company_id = 1 and stock_item_flag in (#Y#) and item_type in (#S#) and stockadded_on >= #2024-13-01# "
       "and stockadded_on <= ## Order by Item_id Desc", "A date of the filter is not a date."},
      {" and i.company_id = 1 and item_barcode in (#A#B#)",
       "A scanned barcode could not be read (a barcode holding \"#\"?): nothing was listed."},
      {filter + " Order by Item_id Desc; drop table item",
       "The stock filter could not be read, so nothing was listed. Check the search and job boxes and refresh the grid."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::string why;
    EXPECT_FALSE(parseWhereFragment(text, &why));
    // The reason must match the expected message character for character.
    EXPECT_EQ(why, message);
  }
}

// A name is matched to a listing column without regard to case, and the listing's own spelling is
// returned: "CUSTNAME" gives "custname". Anything else falls back to "Item_id", including empty
// text, a prefix such as "passwor", and the qualified "i.item_id".
TEST(FragmentParse, SortColumnIsOneOfTheListingsOrItemId) {
  EXPECT_EQ(db::stock::sortColumn("CUSTNAME"), "custname");
  EXPECT_EQ(db::stock::sortColumn("Stock_item_Flag"), "Stock_item_Flag");
  for (const char* bad : {"", "1", "item_id; drop table item", "passwor", "i.item_id"})
    EXPECT_EQ(db::stock::sortColumn(bad), "Item_id") << bad;
}

}  // namespace
