/*
 * Gives every company 1 template a barcode and adds five part templates for desktops and servers.
 * It then lists parts inside each in-stock composite item of the company as rows of
 * containeditem_for_addstock. Part templates are found again by name, and each listed part takes
 * the weight of its template. Boxes are walked in item_id order, and the count of parts per box
 * cycles 4, 3, 2.
 */
#include "database/demo/demo_contents.h"

#include <string>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoContents(data::Connection& conn) {
  // Every template of the tenant carries a barcode for its parts' labels.
  conn.execute("UPDATE itemtemplate SET itemtemplate_barcode = 'TPL-' || CAST(itemtemplate_id AS VARCHAR(12)) "
               "WHERE company_id = :c",
               {{"c", demo::kCompanyId}});
  struct Part {
    int subcategory;
    const char* name;
    double weight;
  };
  // Parts of desktops (subcategory 2) and servers (3), in the category of computers.
  const Part parts[] = {{2, "DDR4 16GB Memory Module", 0.1}, {2, "Desktop Power Supply 500W", 3.0},
                        {3, "Xeon Silver Processor", 0.2},   {3, "Server Power Supply 750W", 4.5},
                        {3, "DDR4 32GB ECC Memory Module", 0.1}};
  for (const Part& p : parts) {
    const int64_t id = conn.insert(
        "INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, "
        "defaultactivity, manufacturer, weight, uom, target_value) VALUES (:c, 1, :s, :n, 'S', 'R', 'Dellmont', :w, 'LBS', 15)",
        {{"c", demo::kCompanyId}, {"s", p.subcategory}, {"n", p.name}, {"w", p.weight}}, "itemtemplate_id");
    // The id is only known once the insert returns, so the barcode needs a second statement.
    conn.execute("UPDATE itemtemplate SET itemtemplate_barcode = :b WHERE itemtemplate_id = :id",
                 {{"b", "TPL-" + std::to_string(id)}, {"id", id}});
  }
  // Returns the first id among company 1 templates with that exact name.
  auto templateOf = [&](const char* name) {
    return conn.select("SELECT itemtemplate_id FROM itemtemplate WHERE company_id = :c AND itemtemplate_name = :n",
                       {{"c", demo::kCompanyId}, {"n", name}}).rows.at(0).at(0);
  };
  const data::Value drive = templateOf("2.5in SATA Hard Drive");
  // The desktop list has the 16GB module twice, so a full desktop holds two modules. The drive is
  // last in both lists, so boxes with fewer parts lose it first.
  const data::Value desktopParts[] = {templateOf("DDR4 16GB Memory Module"), templateOf("DDR4 16GB Memory Module"),
                                      templateOf("Desktop Power Supply 500W"), drive};
  const data::Value serverParts[] = {templateOf("Xeon Silver Processor"), templateOf("DDR4 32GB ECC Memory Module"),
                                     templateOf("Server Power Supply 750W"), drive};
  std::vector<std::vector<data::Value>> rows;
  // The desktops and servers in stock, each holding its parts (fewer in later ones).
  auto boxes = conn.select("SELECT item_id, subcategory_id FROM item WHERE company_id = :c AND item_type = 'C' "
                           "AND stock_item_flag = 'Y' AND deleted <> 'Y' ORDER BY item_id",
                           {{"c", demo::kCompanyId}});
  int n = 0;
  for (const auto& box : boxes.rows) {
    // Subcategory 3 takes the server parts; any other subcategory takes the desktop parts.
    const bool server = box[1].asInt64() == 3;
    // For n = 0, 1, 2, 3 the count is 4, 3, 2 and then 4 again. Count never exceeds
    // kPartsPerComposite, which keeps i within the four-entry part lists.
    const int count = demo::kPartsPerComposite - n++ % 3;
    for (int i = 0; i < count; ++i) {
      const data::Value& tpl = (server ? serverParts : desktopParts)[i];
      // Each row's weight is read from its part's template, one query per row.
      rows.push_back({demo::kCompanyId, box[0], tpl, conn.select("SELECT weight FROM itemtemplate WHERE itemtemplate_id = :t",
                                                                 {{"t", tpl}}).rows.at(0).at(0), "LBS"});
    }
  }
  insertAll(conn, "containeditem_for_addstock", {"company_id", "item_id", "itemtemplate_id", "weight", "uom"}, rows);
}

}  // namespace db
