/*
 * Loads the weight-audit demo for company 1. It creates scrap and lot templates, links two
 * existing templates to compounds, and stores the residual template in settings. It then inserts
 * four gaylord batches awaiting audit and stages two rows of an unfinished audit against the last
 * batch. Finally it builds the audit scrap pool: five residuals of audited batches are linked into
 * it through compounditem, four pieces are taken out of it, and its weight is set to what went in
 * minus what came out. The database numbers every row, so later rows are built from the ids each
 * insert returns.
 */
#include "database/demo/demo_audit.h"

#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

namespace {

using data::Value;

// Fields of one item row. The defaults give an in-stock ("Y") scrap ("S") piece added today, with
// no job, customer, parent or special flag. The loops fill barcode, name, template, category and
// subcategory by aggregate order, then set the other fields one by one.
struct Piece {
  std::string barcode, name;
  int64_t itemTemplate = 0, category = 0, subcategory = 0;
  const char* type = "S";
  const char* flag = "Y";
  int daysAgo = 0;
  double weight = 0, tare = 0;
  Value job = Value(), customer = Value(), parent = Value();
  const char* special = nullptr;
};

// Inserts one company 1 item at location 1 and sublocation 1, owned by the demo admin and weighed
// in LBS, and returns the new item_id. The stock date is daysAgo days before today. A null special
// becomes SQL NULL, so only pieces that set it store a value.
int64_t addPiece(data::Connection& conn, const Piece& p) {
  return conn.insert(
      "INSERT INTO item (company_id, item_barcode, item_name, category_id, subcategory_id, itemtemplate_id, item_type, "
      "stock_item_flag, sclocation_id, sclocation_id2, sc_sublocation_id, respperson_id, customer_id, jobnumber, "
      "stockadded_on, weight, uom, tareweight, parent_item_id, specialitem) VALUES (1, :b, :n, :cat, :sub, :t, :type, "
      ":flag, 1, 1, 1, :r, :cust, :job, :d, :w, 'LBS', :tare, :parent, :special)",
      {{"b", p.barcode}, {"n", p.name}, {"cat", p.category}, {"sub", p.subcategory}, {"t", p.itemTemplate},
       {"type", p.type}, {"flag", p.flag}, {"r", demo::kAdminId}, {"cust", p.customer}, {"job", p.job},
       {"d", isoDateFromToday(-p.daysAgo)}, {"w", p.weight}, {"tare", p.tare}, {"parent", p.parent},
       {"special", p.special ? Value(p.special) : Value()}},
      "item_id");
}

// Inserts a company 1 template with default activity 'S', label layout 1 and no tare, and returns
// its new id. The type argument is stored as category_type.
int64_t addTemplate(data::Connection& conn, int64_t category, int64_t subcategory, const char* name, const char* type,
                    double weight) {
  return conn.insert(
      "INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, "
      "defaultactivity, weight, uom, bclayout_id, tareweight) VALUES (1, :c, :s, :n, :t, 'S', :w, 'LBS', 1, 0)",
      {{"c", category}, {"s", subcategory}, {"n", name}, {"t", type}, {"w", weight}},
      "itemtemplate_id");
}

}  // namespace

void loadDemoAudit(data::Connection& conn) {
  // Scrap is kept as bulk lots (Storage / Bulk Lots), as the batches arrive.
  const int64_t scrap = 4, residualSub = 9, poolSub = 9;
  // This id is also written to settings below, which makes it the template for audit residuals.
  const int64_t residual = addTemplate(conn, scrap, residualSub, "Audit Residual Scrap", "S", 0);
  const int64_t poolTemplate = addTemplate(conn, scrap, poolSub, "Audit Scrap Pool", "R", 0);
  const int64_t cable = addTemplate(conn, scrap, residualSub, "Copper Cable Scrap", "S", 0);
  const int64_t plastic = addTemplate(conn, scrap, residualSub, "Mixed Plastic Scrap", "S", 0);
  const int64_t gaylord = addTemplate(conn, 4, 9, "Mixed Electronics Gaylord", "S", 0);
  // Phones audited several at a time go into a phone lot; drives into a drive pallet.
  const int64_t phoneLot = addTemplate(conn, 3, 6, "Phone Lot", "R", 0);
  // The phone lot's id is only known after its insert, so the link is made afterwards. Template
  // 9's link on the next line uses a fixed id instead.
  conn.execute("UPDATE itemtemplate SET linked_compound_id = :l WHERE itemtemplate_id = 7 AND company_id = 1",
               {{"l", phoneLot}});
  conn.execute("UPDATE itemtemplate SET linked_compound_id = 10 WHERE itemtemplate_id = 9 AND company_id = 1");
  conn.execute("UPDATE settings SET audit_residual_itemtemplate_id = :t WHERE company_id = 1", {{"t", residual}});

  // Batches waiting to be audited, from job 1001 of customer 1.
  const double batchWeights[] = {350.0, 420.5, 280.0, 510.0};
  // Keeps the batch ids so the staged audit rows can point at the last one, batches[3].
  std::vector<int64_t> batches;
  for (int i = 0; i < 4; ++i) {
    // For i = 0 the barcode is "DMG0000" + "1" = DMG00001, so the four batches run DMG00001 to
    // DMG00004 and are 2 to 5 days old.
    Piece b{"DMG0000" + std::to_string(i + 1), "Mixed Electronics Gaylord", gaylord, 4, 9};
    b.daysAgo = 2 + i;
    b.weight = batchWeights[i];
    b.tare = 45.0;
    b.job = 1001;
    b.customer = 1;
    batches.push_back(addPiece(conn, b));
  }
  // The last one was started and left: two laptops and a drive staged, not yet booked.
  const char* guid = "5B1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F";
  // Both staged rows share one guid, which groups them as one audit in progress. The laptop row
  // carries piececount 2 for the two laptops.
  insertAll(conn, "temp_audititem",
            {"company_id", "guid", "parent_item_id", "category_id", "subcategory_id", "itemtemplate_id", "item_name",
             "weight", "uom", "sc_sublocation_id", "respperson_id", "piececount"},
            {{1, guid, batches[3], 1, 1, 1, "Latitude 5420 Laptop", 7.0, "LBS", 1, demo::kAdminId, 2},
             {1, guid, batches[3], 4, 8, 9, "2.5in SATA Hard Drive", 0.2, "LBS", 1, demo::kAdminId, 1}});

  // The pool, and last month's movements: residuals of audited batches went in, pieces came out.
  Piece pool{"DM-AUDIT", "Audit Scrap Pool", poolTemplate, scrap, poolSub, "R"};
  pool.daysAgo = 60;
  const int64_t poolId = addPiece(conn, pool);
  // Running weight of the pool: each residual added in, each piece taken out subtracted.
  double holds = 0;
  const double residuals[] = {62.5, 38.0, 91.25, 24.0, 55.75};
  const int residualDays[] = {27, 21, 14, 8, 3};
  for (int i = 0; i < 5; ++i) {
    // Barcodes run DMG00010 to DMG00014, apart from the batches' DMG00001 to DMG00004. Each
    // audited batch is out of stock, dated a day before its residual, and weighs 300 + 20 * i lb.
    Piece audited{"DMG0001" + std::to_string(i), "Mixed Electronics Gaylord", gaylord, 4, 9};
    audited.flag = "N";
    audited.daysAgo = residualDays[i] + 1;
    audited.weight = 300.0 + 20 * i;
    audited.tare = 45.0;
    audited.job = 1002;
    audited.customer = 1;
    const int64_t parent = addPiece(conn, audited);
    // The residual is a child of its audited batch through parent. It is then joined to the pool
    // by a compounditem row, with the pool as item_id and the residual as item_id2.
    Piece r{"DMR0000" + std::to_string(i + 1), "Audit Residual Scrap", residual, scrap, residualSub};
    r.flag = "N";
    r.daysAgo = residualDays[i];
    r.weight = residuals[i];
    r.tare = 45.0;
    r.job = 1002;
    r.customer = 1;
    r.parent = parent;
    const int64_t id = addPiece(conn, r);
    conn.execute("INSERT INTO compounditem (company_id, item_id, item_id2) VALUES (1, :p, :m)", {{"p", poolId}, {"m", id}});
    holds += residuals[i];
  }
  // After the first loop, holds is 62.5 + 38 + 91.25 + 24 + 55.75 = 271.5.
  struct Out { int64_t tpl; const char* name; double weight; int daysAgo; const char* special; };
  const Out outs[] = {{cable, "Copper Cable Scrap", 18.5, 20, "Y"}, {plastic, "Mixed Plastic Scrap", 40.0, 12, "Y"},
                      {cable, "Copper Cable Scrap", 12.25, 5, "Y"}, {plastic, "Mixed Plastic Scrap", 9.0, 2, "N"}};
  int n = 0;
  // Pieces DMP00001 to DMP00004 name the pool as parent. Their weights total 18.5 + 40 + 12.25 + 9
  // = 79.75.
  for (const Out& o : outs) {
    Piece p{"DMP0000" + std::to_string(++n), o.name, o.tpl, scrap, residualSub};
    p.daysAgo = o.daysAgo;
    p.weight = o.weight;
    p.parent = poolId;
    p.special = o.special;
    p.job = 1002;   // what the pool holds came from that job's batches
    p.customer = 1;
    addPiece(conn, p);
    holds -= o.weight;
  }
  // The pool was inserted with weight 0 because its total is only known once both loops have run.
  // It ends at 271.5 - 79.75 = 191.75.
  conn.execute("UPDATE item SET weight = :w WHERE item_id = :i", {{"w", holds}, {"i", poolId}});
}

}  // namespace db
