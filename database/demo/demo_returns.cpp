/*
 * Turns the demo's sold items into sales, opens return authorisations on two of those sales, and
 * adds a commodities category with bale items. addSales must run before addRma, because addRma
 * finds an item's sale through the salestr rows that addSales writes. Inserts leave ids to the
 * database and read them back from conn.insert, so each generated id can feed the next row.
 */
#include "database/demo/demo_returns.h"

#include <cstdio>
#include <string>

#include "database/demo/demo.h"
#include "database/demo/bulk.h"

namespace db {

namespace {

using data::Value;

// One sale per sold item: to the item's customer (else the company's first), by the employee who
// booked it in, on its sold date, at its sold amount.
void addSales(data::Connection& conn) {
  // Only items flagged 'S' that have a sold date count. A missing customer falls back to the
  // company's lowest customer id, and a missing amount falls back to 0.
  auto sold = conn.select(
      "SELECT i.item_id, i.company_id, COALESCE(i.customer_id, (SELECT MIN(c.customer_id) FROM customer c "
      "WHERE c.company_id = i.company_id)), i.respperson_id, i.solddate, COALESCE(i.soldamount, 0) "
      "FROM item i WHERE i.stock_item_flag = 'S' AND i.solddate IS NOT NULL ORDER BY i.item_id");
  for (const auto& row : sold.rows) {
    // One sales header per item, with a guid built from the item id and a total equal to its
    // single line's value.
    const int64_t sale = conn.insert(
        "INSERT INTO sales (company_id, customer_id, respperson_id, sales_date, guid, totalvalue, totaltax) "
        "VALUES (:c, :cu, :r, :d, :g, :v, 0)",
        {{"c", row[1]}, {"cu", row[2]}, {"r", row[3]}, {"d", row[4]}, {"g", "DEMO-SALE-" + row[0].asString()},
         {"v", row[5]}},
        "sales_id");
    conn.execute("INSERT INTO salestr (sales_id, company_id, item_id, salestr_value, salestr_tax, uom) "
                 "VALUES (:s, :c, :i, :v, 0, 'Each')",
                 {{"s", sale}, {"c", row[1]}, {"i", row[0]}, {"v", row[5]}});
  }
}

void addRma(data::Connection& conn, const std::string& barcode, const char* reason, const char* notes) {
  // The LEFT JOIN keeps the sale line when the item has no employee, leaving the location null.
  auto line = conn.select(
      "SELECT st.salestr_id, st.sales_id, sa.customer_id, i.company_id, i.item_id, i.respperson_id, r.location "
      "FROM item i JOIN salestr st ON st.item_id = i.item_id AND st.company_id = i.company_id "
      "JOIN sales sa ON sa.sales_id = st.sales_id LEFT JOIN respperson r ON r.respperson_id = i.respperson_id "
      "WHERE i.item_barcode = :b",
      {{"b", barcode}});
  // An unknown or unsold barcode adds no return.
  if (line.rows.empty()) return;
  const auto& l = line.rows[0];
  const int64_t prid = conn.insert(
      "INSERT INTO purchasereturns (company_id, rmadate, sclocation_id, respperson_id, sales_id, customer_id, "
      "reason_return, status) VALUES (:c, :d, :loc, :r, :s, :cu, :reason, 'O')",
      {{"c", l[3]}, {"d", isoDateFromToday(-1)}, {"loc", l[6]}, {"r", l[5]}, {"s", l[1]}, {"cu", l[2]},
       {"reason", reason}},
      "prid");
  char number[16];
  // The number can only be built after the insert, because it embeds the generated prid
  // zero-padded to seven digits: prid 5 gives RMA0000005.
  std::snprintf(number, sizeof number, "%s%07lld", demo::kRmaNumberPrefix, static_cast<long long>(prid));
  conn.execute("UPDATE purchasereturns SET rmanumber = :n WHERE prid = :p", {{"n", number}, {"p", prid}});
  conn.execute("INSERT INTO purchasereturnstr (prid, company_id, item_id, salestr_id, notes) VALUES (:p, :c, :i, :st, :n)",
               {{"p", prid}, {"c", l[3]}, {"i", l[4]}, {"st", l[0]}, {"n", notes}});
}

// Bales of the company's first job, added over the last month.
void addCommodities(data::Connection& conn) {
  const int64_t category = conn.insert(
      "INSERT INTO category (company_id, category_name) VALUES (:c, :n)",
      {{"c", demo::kCompanyId}, {"n", demo::kCommoditiesCategory}}, "category_id");
  const int64_t sub = conn.insert(
      "INSERT INTO subcategory (company_id, category_id, subcategory_name) VALUES (:c, :cat, 'Metals')",
      {{"c", demo::kCompanyId}, {"cat", category}}, "subcategory_id");
  const int64_t tpl = conn.insert(
      "INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, "
      "defaultactivity, weight, uom) VALUES (:c, :cat, :sub, 'Copper Scrap Bale', 'S', 'S', 250, 'LBS')",
      {{"c", demo::kCompanyId}, {"cat", category}, {"sub", sub}}, "itemtemplate_id");
  // Bale n is dated 4n days back and weighs 200+10n, so with kCommodityItems at 6 the bales span 4
  // to 24 days back and 210 to 260 LBS.
  for (int n = 1; n <= demo::kCommodityItems; ++n) {
    char barcode[16];
    std::snprintf(barcode, sizeof barcode, "DMK%05d", n);
    // The INSERT ... SELECT takes the customer and job from company 1's lowest-id event. If there
    // is no event, the SELECT yields no row and no bale is added.
    conn.execute(
        "INSERT INTO item (company_id, item_barcode, item_name, category_id, subcategory_id, itemtemplate_id, "
        "item_type, stock_item_flag, sclocation_id, sclocation_id2, respperson_id, customer_id, jobnumber, stockadded_on, "
        "weight, uom, resalescrap) SELECT :c, :b, 'Copper Scrap Bale', :cat, :sub, :tpl, 'S', 'Y', :loc, :loc, :r, "
        "v.customer_id, v.vehicleschedule_id, :d, :w, 'LBS', 'S' FROM vehicleschedule v WHERE v.vehicleschedule_id = "
        "(SELECT MIN(vehicleschedule_id) FROM vehicleschedule WHERE company_id = :c)",
        {{"c", demo::kCompanyId}, {"b", barcode}, {"cat", category}, {"sub", sub}, {"tpl", tpl},
         {"loc", demo::kMainLocationId}, {"r", demo::kAdminId}, {"d", isoDateFromToday(-(n * 4))},
         {"w", 200.0 + 10 * n}});
  }
}

}  // namespace

void loadDemoReturns(data::Connection& conn) {
  addSales(conn);
  addRma(conn, demo::kRmaItemBarcode, "Does not power on", "Customer reports no display.");
  addRma(conn, "OT000016", "Wrong model shipped", "");
  addCommodities(conn);
}

}  // namespace db
