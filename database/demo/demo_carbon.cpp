/*
 * Inserts a stored carbon calculation for each of company 1's two templates named in the header.
 * Each has four scenario values, a sentence per scenario and the footprint chosen. Template names
 * are read back from itemtemplate, so those templates must exist first.
 */
#include "database/demo/demo_carbon.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoCarbon(data::Connection& conn) {
  // Returns the first column of the first row the lookup yields.
  const auto name = [&](int id) {
    return conn.select("SELECT itemtemplate_name FROM itemtemplate WHERE itemtemplate_id = :id", {{"id", id}}).rows.at(0).at(0);
  };
  // In both rows carbon_footprint equals the medium value (380 and 61), and the first row is
  // counted per unit (EA) while the second is per KG.
  insertAll(conn, "carbon_calculation",
            {"company_id", "itemtemplate_id", "uom", "description", "highval", "medval", "lowval", "recycleval",
             "highval_calc", "midval_calc", "lowval_calc", "recycleval_calc", "carbon_footprint", "created_on"},
            {{1, demo::kCarbonTemplate, "EA", name(demo::kCarbonTemplate), 610.0, 380.0, 290.0, 60.0,
              "Coal-heavy grid, high scrap and sea freight: about 610 kg CO2e per unit.",
              "1995-2010 US manufacturing, average grid: about 380 kg CO2e per unit.",
              "Current best practice, 2025 US grid: about 290 kg CO2e per unit.",
              "Recycled feedstock and renewable energy: about 60 kg CO2e per unit.", 380.0, "2026-10-01 10:00:00"},
             {1, demo::kCarbonTemplate2, "KG", name(demo::kCarbonTemplate2), 95.0, 61.0, 44.0, 9.0,
              "Pessimistic: 95 kg CO2e per kg.", "Realistic older methods: 61 kg CO2e per kg.",
              "Best practice: 44 kg CO2e per kg.", "Recycled: 9 kg CO2e per kg.", 61.0, "2026-10-02 11:30:00"}});
}

}  // namespace db
