// The listing's reading of stored filter fragments: the forms the form writes are taken, with
// their values; anything else lists nothing; the sort column is one of the listing's.
#include <gtest/gtest.h>

#include "database/procedures/stock_listing.h"

namespace {

using db::stock::parseWhereFragment;

const std::string kFilter =
    " and i.company_id = 1 and stock_item_flag in (#Y#,#N#) and item_type in (#S#,#C#)"
    " and stockadded_on >= #2024-01-01# and stockadded_on <= #2024-01-31#";

TEST(FragmentParse, AcceptsTheWrittenFormsAndRefusesEverythingElse) {
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {kFilter + " Order by Item_id Desc", true},
      {kFilter + " and jobnumber = 1002 and grade_abbreviation in (#AA#,#B#) and sclocation_id2 = 2"
                 "and item_id not in (select item_id2 from compounditem) Order by custname Asc", true},
      {" and i.company_id = 1 and item_barcode = #DM1#", true},
      {" and i.company_id = 1 and serial_number = #SN1# and sclocation_id2 = 2", true},
      {" and i.company_id = 1 and item_barcode in (#A#,\r\n#B#\r\n)", true},
      {" and i.company_id = 1 and item_barcode = #DM1# or 1=1", false},
      {" and i.company_id = 1 and item_barcode = #DM#1#", false},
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
    EXPECT_EQ(parseWhereFragment(c.text).has_value(), c.ok);
  }
}

TEST(FragmentParse, ReadsTheValuesOfTheFilterForm) {
  auto f = parseWhereFragment(
      " and i.company_id = 7 and stock_item_flag in (#Y#,#S#) and item_type in () and i.category_id in (select "
      "category_id from category where category_name = #Drives 'n' Co# and company_id = 7) and i.itemtemplate_id in "
      "(select itemtemplate_id from itemtemplate where itemtemplate_name =  #T1# and company_id = 7) and solddate >= "
      "#2024-02-01# and solddate <= #2024-02-29# and jobnumber = 55 Order by Barcode Asc");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->company, 7);
  EXPECT_EQ(f->statuses, (std::vector<std::string>{"Y", "S"}));
  EXPECT_TRUE(f->types.empty());
  EXPECT_EQ(f->category, "Drives 'n' Co");
  EXPECT_FALSE(f->subcategory);
  EXPECT_EQ(f->itemTemplate, "T1");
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

TEST(FragmentParse, SortColumnIsOneOfTheListingsOrItemId) {
  EXPECT_EQ(db::stock::sortColumn("CUSTNAME"), "custname");
  EXPECT_EQ(db::stock::sortColumn("Stock_item_Flag"), "Stock_item_Flag");
  for (const char* bad : {"", "1", "item_id; drop table item", "passwor", "i.item_id"})
    EXPECT_EQ(db::stock::sortColumn(bad), "Item_id") << bad;
}

}  // namespace
