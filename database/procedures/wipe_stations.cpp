// Procedures of the wipe management console: what the wiping stations reported, read by company.
// A zero customer, employee or job means "any"; the sort column of the container list is taken
// from a fixed list, never from the caller's text.
#include <string>
#include <utility>
#include <vector>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;

// "AND x = :p" for each id parameter that is not zero.
std::string optionalFilters(data::ProcContext& ctx, const std::vector<std::pair<const char*, const char*>>& filters) {
  // Starts empty, so when every listed id is null or zero the query keeps only its company
  // condition. Example: respperson_id 0, customer_id 7 and jobno null give " AND s.customer_id =
  // :customer_id".
  std::string out;
  for (const auto& [param, column] : filters) {
    const data::Value v = ctx.in(param);
    // Null and zero both mean "any". Only the fixed column name and the parameter's own name go
    // into the SQL text, as a bind marker, never the caller's value.
    if (!v.isNull() && v.asInteger() != 0) out += std::string(" AND ") + column + " = :" + param;
  }
  return out;
}

// Lists the company's disk status rows. The optional id filters come after the company condition,
// and the sort clause comes last, because each filter begins with AND and needs the WHERE in front
// of it.
void fetchContainerStatus(data::ProcContext& ctx) {
  // Sortable columns by the grid's field names; the first is the tie-breaker.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"blanksweep_status_id", "s.blanksweep_status_id"}, {"customer_id", "s.customer_id"},
      {"percent_complete", "s.percent_complete"},           {"jobnumber", "s.jobnumber"},
      {"disk_serial", "s.disk_serial"},                     {"manufacturer", "s.manufacturer"},
      {"health", "s.health"},                               {"size", "s.disk_size"},
      {"sector_errors", "s.sector_errors"},                 {"model", "s.model"},
      {"wipe_method", "s.wipe_method"},                     {"host_serial", "s.host_serial"},
      {"created_on", "s.created_on"},                       {"status", "s.status"},
      {"logical_sector_size", "s.logical_sector_size"}};
  // The grid's names are kept through aliases: disk_size is read as size, and write_speed_mbps as
  // a quoted, mixed-case "write_speed_MBps".
  ctx.setRows(select(ctx,
      "SELECT s.percent_complete, s.jobnumber, s.disk_serial, s.manufacturer, s.health, s.disk_size AS size, "
      "s.sector_errors, s.model, s.wipe_method, s.host_serial, s.created_on, s.status, s.logical_sector_size, "
      "s.blanksweep_status_id, s.bs, s.dh, s.elapsed_time, s.smart_failure, s.firmware, s.rotation_rate, "
      "s.ata_version, s.sata_version, s.physical_sector_size, s.temperature, s.remaining_life, "
      "s.write_speed_mbps AS \"write_speed_MBps\", s.respperson_id, s.customer_id, s.mode, s.company_id "
      "FROM blanksweep_status s WHERE s.company_id = :company_id" +
      optionalFilters(ctx, {{"respperson_id", "s.respperson_id"}, {"customer_id", "s.customer_id"},
                            {"jobno", "s.jobnumber"}}) +
      orderByClause(order, ctx.inText("sortby"), ctx.inText("ascdesc"))));
}

// Same assembly as the container list, over the laptop status table. Only four columns can be
// sorted, and the jobno parameter filters l.jobnumber.
void fetchLaptopStatus(data::ProcContext& ctx) {
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"blanksweep_laptop_status_id", "l.blanksweep_laptop_status_id"}, {"customer_id", "l.customer_id"},
      {"jobnumber", "l.jobnumber"}, {"start_time", "l.start_time"}};
  // The quoted alias keeps the mixed-case "stageData" that the grid expects, rather than the
  // folded column name.
  ctx.setRows(select(ctx,
      "SELECT l.progress, l.stagedata AS \"stageData\", l.jobnumber, l.host_serial, l.host_type, l.host_model, "
      "l.start_time, l.end_time, l.duration, l.year_of_manufacture, l.num_of_drives, l.status, l.fullmemorytest, "
      "l.fullcputest, l.datawipe, l.keyboardtest, l.displaytest, l.job_unplug, l.skipwipe, l.leavehost, l.container, "
      "l.shred, l.srm_method, l.blanksweep_method, l.motherboard, l.ram_memory, l.processor, l.graphic_cards, "
      "l.sound_card, l.battery_present, l.wifi_card, l.rgb_display_test, l.keyboard_test, l.speaker_test, "
      "l.blanksweep_laptop_status_id, l.company_id, l.customer_id, l.respperson_id, l.logged_in_user, l.testint "
      "FROM blanksweep_laptop_status l WHERE l.company_id = :company_id" +
      optionalFilters(ctx, {{"respperson_id", "l.respperson_id"}, {"customer_id", "l.customer_id"},
                            {"jobno", "l.jobnumber"}}) +
      orderByClause(order, ctx.inText("sortby"), ctx.inText("ascdesc"))));
}

// Wiped drives come in a fixed order with no caller sort. Unlike the status lists, the employee id
// is not a filter here.
void fetchWipedDrives(data::ProcContext& ctx) {
  std::string sql =
      "SELECT d.serialno, d.manufacturer, d.badsectors, d.wipe_method, d.host_barcode, d.addedon, d.datawipe_id, "
      "d.jobno FROM datawipe d WHERE d.company_id = :company_id" +
      optionalFilters(ctx, {{"customer_id", "d.customer_id"}, {"jobno", "d.jobno"}});
  // The barcode is text, so an empty value rather than zero means "any".
  if (!ctx.inText("host_barcode").empty()) sql += " AND d.host_barcode = :host_barcode";
  // Newest first. datawipe_id breaks ties between drives added at the same moment, so their order
  // stays the same from call to call.
  ctx.setRows(select(ctx, sql + " ORDER BY d.addedon DESC, d.datawipe_id DESC"));
}

}  // namespace

// Registers three read procedures. The two status lists share one parameter list, so their callers
// pass the same six parameters.
void registerWipeStationProcedures(data::ProcedureCatalog& cat) {
  const std::vector<ProcParamDecl> statusParams = {intIn("company_id"), intIn("respperson_id"), intIn("customer_id"),
                                                   intIn("jobno"),      textIn("sortby", 50),  textIn("ascdesc", 1)};
  add(cat, "UNIGUI_usp_fetch_blanksweep_status", statusParams, fetchContainerStatus);
  add(cat, "UNIGUI_usp_fetch_blanksweep_laptop_status", statusParams, fetchLaptopStatus);
  // The wiped-drive list takes no employee or sort parameters, and declares its parameters in its
  // own order.
  add(cat, "UNIGUI_usp_fetch_hdd_details",
      {intIn("jobno"), textIn("host_barcode", 20), intIn("customer_id"), intIn("company_id")}, fetchWipedDrives);
}

}  // namespace db
