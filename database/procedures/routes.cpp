// Procedures of route maintenance: the company's routes, each route's pickup rule, the customers
// on a route, new routes and moving customers between routes.
//
// A route is addressed by its name. Every procedure takes the caller's company (the form passes
// the session's) and touches only that company's routes, rules and customers.
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/route_rules.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::Value;

// A null company stops each procedure that calls this before any SQL runs.
Value requireCompany(data::ProcContext& ctx) {
  const Value company = optionalId(ctx, "company_id");
  if (company.isNull()) throw data::DatabaseError("No company given.");
  return company;
}

// The id of the company's route of that name; raises DatabaseError when it has none.
Value routeId(data::ProcContext& ctx, const Value& company, const std::string& paramName) {
  // The name is trimmed before the lookup, so " North " finds the route North, and the error
  // message shows the trimmed name.
  const std::string name = std::string(data::trimmed(ctx.inText(paramName)));
  // MIN always returns one row, null when nothing matches, so the null test catches a missing
  // route; with duplicate names the lowest id wins.
  data::RowSet rs = ctx.conn.select(
      "SELECT MIN(route_id) FROM routes WHERE company_id = :company AND route_name = :name",
      {{"company", company}, {"name", name}});
  if (rs.rows.empty() || rs.rows[0][0].isNull())
    throw data::DatabaseError("There is no route named \"" + name + "\".");
  return rs.rows[0][0];
}

void fetchRoutesOfCompany(data::ProcContext& ctx) {
  // Maps the sort names the form sends to SQL columns for orderByClause; vehiclecapacity is always
  // NULL in this select, so it is mapped to r.route_id.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"sclocation_name", "l.sclocation_name"}, {"route_name", "r.route_name"}, {"vehicle", "v.vehicle_name"},
      {"vehiclecapacity", "r.route_id"},        {"startdate", "r.startdate"},   {"frequency", "r.frequency"}};
  const Value location = optionalId(ctx, "sclocation_id");
  // The location filter is added only when an id is given, though the bind is passed either way;
  // route name and id are appended after the chosen sort so ties come out in a fixed order.
  ctx.setRows(selectWith(ctx,
      std::string("SELECT r.sclocation_id, l.sclocation_name, r.route_name, v.vehicle_name AS vehicle, "
                  "CAST(NULL AS INTEGER) AS vehiclecapacity, r.startdate, r.frequency, r.route_id "
                  "FROM routes r "
                  "LEFT JOIN sclocation l ON l.sclocation_id = r.sclocation_id AND l.company_id = r.company_id "
                  "LEFT JOIN vehicle v ON v.vehicle_id = r.vehicle_id AND v.company_id = r.company_id "
                  "WHERE r.company_id = :company_id") +
          (location.isNull() ? "" : " AND r.sclocation_id = :location") +
          orderByClause(order, ctx.inText("sortby"), ctx.inText("ascdesc")) + ", r.route_name, r.route_id",
      {{"location", location}}));
}

void fetchRouteRule(data::ProcContext& ctx) {
  // Route_name is matched after trimming and exactly; rows come lowest id first.
  ctx.setRows(selectWith(ctx,
      "SELECT routedates_id, sclocation_id, route_name, pickup_type, dayname, dayno, qno, mth, dy, onetimedate, "
      "updated, startmonth, dayno2, dayname2, qno2, dayno3, dayname3, qno3, dayno4, dayname4, qno4 "
      "FROM routedates WHERE company_id = :company_id AND route_name = :name "
      "AND sclocation_id = :sclocation_id ORDER BY routedates_id",
      {{"name", std::string(data::trimmed(ctx.inText("Route_name")))}}));
}

// Writes a route's pickup rule: a new row when routedates_id is null, else that row of the
// company. The route must be one of the company's.
void updateRouteRule(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  // Called only for its check: the name must be one of the company's routes, or DatabaseError is
  // raised before anything is written.
  routeId(ctx, company, "route_name");
  const Value id = optionalId(ctx, "routedates_id");
  // An existing row id must belong to the company before it may be overwritten.
  if (!id.isNull()) requireOwned(ctx.conn, "Route rule", "routedates", "routedates_id", id, company);
  // These strings are both parameter names and column names, each bound under its own name, so a
  // new column needs a parameter of the same name.
  static const char* const columns[] = {"sclocation_id", "route_name", "pickup_type", "dayname", "dayno", "qno",
                                        "mth", "dy", "onetimedate", "updated", "startmonth", "dayno2", "dayname2",
                                        "qno2", "dayno3", "dayname3", "qno3", "dayno4", "dayname4", "qno4"};
  data::Binds binds = {{"company", company}};
  std::string names, marks, sets;
  for (const char* c : columns) {
    Value v = ctx.in(c);
    // Stored trimmed so it matches the trimmed names routeId and fetchRouteRule look up and the
    // route_name joins.
    if (std::string(c) == "route_name") v = Value(std::string(data::trimmed(v.asString())));
    // Only the first letter is kept: "Weekly" is stored as "W", the form pickupTypeName and
    // scheduleText compare against.
    if (std::string(c) == "pickup_type") v = Value(std::string(data::trimmed(v.asString())).substr(0, 1));
    binds.emplace_back(c, v);
    names += std::string(", ") + c;
    marks += std::string(", :") + c;
    // After the first two columns, names is ", sclocation_id, route_name", marks is ",
    // :sclocation_id, :route_name" and sets is "sclocation_id = :sclocation_id, route_name =
    // :route_name"; the leading commas follow company_id in the insert.
    sets += std::string(sets.empty() ? "" : ", ") + c + " = :" + c;
  }
  if (id.isNull()) {
    ctx.conn.execute("INSERT INTO routedates (company_id" + names + ") VALUES (:company" + marks + ")", binds);
  } else {
    binds.emplace_back("id", id);
    // company_id is in the WHERE as well, so the update touches no other company's row.
    ctx.conn.execute("UPDATE routedates SET " + sets + " WHERE routedates_id = :id AND company_id = :company", binds);
  }
}

// Rows follow the route's pickup order; n_latlng, Lat and Long are NULL columns that give the
// result its expected shape.
void fetchRouteCustomers(data::ProcContext& ctx) {
  ctx.setRows(selectWith(ctx,
      "SELECT c.n_company, c.customer_name, c.n_add1, c.n_add2, c.n_city, c.n_state, c.n_zip, "
      "CAST(NULL AS VARCHAR(40)) AS n_latlng, CAST(NULL AS DOUBLE PRECISION) AS \"Lat\", "
      "CAST(NULL AS DOUBLE PRECISION) AS \"Long\", c.n_phone, c.mobile AS \"MOBILE\", c.n_email AS \"N_EMAIL\", "
      "c.customer_id, rc.pickup_order "
      "FROM route_customer rc "
      "JOIN routes r ON r.route_id = rc.route_id AND r.company_id = rc.company_id "
      "JOIN customer c ON c.customer_id = rc.customer_id AND c.company_id = rc.company_id "
      "WHERE r.company_id = :company_id AND r.route_name = :name AND r.sclocation_id = :sclocation_id "
      "ORDER BY rc.pickup_order, c.n_company, c.customer_id",
      {{"name", std::string(data::trimmed(ctx.inText("route_name")))}}));
}

void addRoute(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const std::string name(data::trimmed(ctx.inText("route_name")));
  // Checked after trimming, so a name of blanks is refused.
  if (name.empty()) throw data::DatabaseError("Route Name cannot be empty");
  // Location and vehicle must both belong to the company before the insert.
  requireOwned(ctx.conn, "Location", "sclocation", "sclocation_id", ctx.in("sclocation_id"), company);
  requireOwned(ctx.conn, "Vehicle", "vehicle", "vehicle_id", ctx.in("vehicle_id"), company);
  // startdate goes through requireIsoDate with its field label for the message; frequency is
  // stored as given.
  ctx.conn.execute(
      "INSERT INTO routes (company_id, sclocation_id, route_name, vehicle_id, frequency, startdate) "
      "VALUES (:company, :location, :name, :vehicle, :frequency, :startdate)",
      {{"company", company}, {"location", ctx.in("sclocation_id")}, {"name", name}, {"vehicle", ctx.in("vehicle_id")},
       {"frequency", ctx.in("frequency")}, {"startdate", requireIsoDate(ctx.inText("startdate"), "Start date")}});
}

void addCustomerToRoute(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value route = routeId(ctx, company, "route_name");
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", ctx.in("customer_id"), company);
  const data::Binds binds = {{"company", company}, {"route", route}, {"customer", ctx.in("customer_id")}};
  // A customer already on the route is left as is, without an error.
  if (!ctx.conn.select("SELECT 1 FROM route_customer WHERE route_id = :route AND customer_id = :customer "
                       "AND company_id = :company", binds).rows.empty())
    return;   // already on the route
  // The new member goes last: one more than the route's highest pickup order, or 1 on an empty
  // route, worked out in the same statement as the insert.
  ctx.conn.execute(
      "INSERT INTO route_customer (company_id, route_id, customer_id, pickup_order) "
      "SELECT :company, :route, :customer, COALESCE(MAX(pickup_order), 0) + 1 FROM route_customer "
      "WHERE route_id = :route AND company_id = :company",
      binds);
}

void removeCustomerFromRoute(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value route = routeId(ctx, company, "route_name");
  // A customer who is not on the route matches no row, and nothing is raised.
  ctx.conn.execute("DELETE FROM route_customer WHERE route_id = :route AND customer_id = :customer "
                   "AND company_id = :company",
                   {{"company", company}, {"route", route}, {"customer", ctx.in("customer_id")}});
}

void moveCustomerToRoute(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value from = routeId(ctx, company, "old_route_name");
  const Value to = routeId(ctx, company, "new_route_name");
  // Two names that resolve to one route id mean nothing to move.
  if (from.asInt64() == to.asInt64()) return;
  const data::Binds binds = {{"company", company}, {"from", from}, {"to", to}, {"customer", ctx.in("customer_id")}};
  // The customer must be on the old route; the message shows the old name as sent, untrimmed.
  if (ctx.conn.select("SELECT 1 FROM route_customer WHERE route_id = :from AND customer_id = :customer "
                      "AND company_id = :company", binds).rows.empty())
    throw data::DatabaseError("The customer is not on route \"" + ctx.inText("old_route_name") + "\".");
  // Already on the target route: leaving the old one is all that is left to do.
  if (!ctx.conn.select("SELECT 1 FROM route_customer WHERE route_id = :to AND customer_id = :customer "
                       "AND company_id = :company", binds).rows.empty()) {
    ctx.conn.execute("DELETE FROM route_customer WHERE route_id = :from AND customer_id = :customer "
                     "AND company_id = :company", binds);
    return;
  }
  // The row itself moves: its route_id changes and its pickup_order becomes the target's highest
  // plus one, so the customer joins at the end; the subquery reads only the target route, which
  // the row is not yet part of.
  ctx.conn.execute(
      "UPDATE route_customer SET route_id = :to, pickup_order = (SELECT COALESCE(MAX(o.pickup_order), 0) + 1 "
      "FROM route_customer o WHERE o.route_id = :to AND o.company_id = :company) "
      "WHERE route_id = :from AND customer_id = :customer AND company_id = :company",
      binds);
}

// ------------------------------------------------------------------ scheduling

const char* const kRuleColumns =
    "rd.pickup_type, rd.dayname, rd.dayno, rd.qno, rd.mth, rd.dy, rd.onetimedate, rd.startmonth, rd.dayno2, "
    "rd.dayname2, rd.qno2, rd.dayname3, rd.qno3, rd.dayname4, rd.qno4";

// The 15 rule values start at index first, in kRuleColumns order, which is also RouteRule's member
// order; fetchRouteDetails passes 12 because twelve columns precede them.
RouteRule ruleAt(const std::vector<Value>& row, size_t first) {
  auto v = [&](size_t i) { return row[first + i]; };
  return {v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11), v(12), v(13), v(14)};
}

// The routes of a location with their pickup type and rule in words.
void routeFrequency(data::ProcContext& ctx) {
  // The LEFT JOIN keeps routes without a rule, whose rule columns are then null; a route with
  // several rule rows appears once per row.
  data::RowSet found = selectWith(ctx,
      std::string("SELECT r.route_name, ") + kRuleColumns +
          " FROM routes r LEFT JOIN routedates rd ON rd.company_id = r.company_id AND rd.route_name = r.route_name "
          "AND rd.sclocation_id = r.sclocation_id "
          "WHERE r.company_id = :company_id AND r.sclocation_id = :sclocation_id ORDER BY r.route_name",
      {});
  data::RowSet out;
  // row[0] is the route name and the rule starts at index 1.
  out.columns = {{"route_name", FieldType::String, 100}, {"Frequency", FieldType::String, 17},
                 {"RouteFrequency", FieldType::String, 118}};
  for (const auto& row : found.rows) {
    const RouteRule r = ruleAt(row, 1);
    // The type is trimmed before naming, so " W" still reads Weekly, while scheduleText gets the
    // rule as stored.
    out.rows.push_back({row[0], pickupTypeName(std::string(data::trimmed(r.type.asString()))), scheduleText(r)});
  }
  ctx.setRows(std::move(out));
}

// Every pickup of the location's routes (or of one route) from..to: one row per member and day
// its route's rule gives, in the order asked for.
void fetchRouteDetails(data::ProcContext& ctx) {
  // A blank routename means every route of the location; otherwise only that name, matched after
  // trimming.
  const std::string route(data::trimmed(ctx.inText("routename")));
  // The inner join on routedates leaves out routes without a rule, and the join on route_customer
  // leaves out routes with no members.
  data::RowSet found = selectWith(ctx,
      std::string("SELECT c.customer_id, r.route_name, rc.pickup_order, c.n_company, c.n_add1, c.n_add2, c.n_city, "
                  "c.n_state, c.n_zip, v.vehicle_name, c.n_phone, c.mobile, ") +
          kRuleColumns +
          ", c.latitude, c.longitude, c.pickup_instruction"
          " FROM routes r "
          "JOIN routedates rd ON rd.company_id = r.company_id AND rd.route_name = r.route_name "
          "AND rd.sclocation_id = r.sclocation_id "
          "JOIN route_customer rc ON rc.route_id = r.route_id AND rc.company_id = r.company_id "
          "JOIN customer c ON c.customer_id = rc.customer_id AND c.company_id = rc.company_id "
          "LEFT JOIN vehicle v ON v.vehicle_id = r.vehicle_id AND v.company_id = r.company_id "
          "WHERE r.company_id = :company_id AND r.sclocation_id = :sclocation_id" +
          (route.empty() ? "" : " AND r.route_name = :route"),
      {{"route", route}});
  // Either date missing or invalid leaves the result empty, with only its columns.
  const auto from = isoDay(ctx.inText("fromdate")), to = isoDay(ctx.inText("todate"));
  using data::FieldType;
  data::RowSet out;
  out.columns = {{"customer_id", FieldType::Integer, 0},   {"scheduledate", FieldType::String, 10},
                 {"route_name", FieldType::String, 100},   {"pickup_order", FieldType::Integer, 0},
                 {"n_company", FieldType::String, 100},    {"n_add1", FieldType::String, 100},
                 {"n_add2", FieldType::String, 100},       {"n_City", FieldType::String, 60},
                 {"n_state", FieldType::String, 30},       {"n_zip", FieldType::String, 15},
                 {"Lat", FieldType::Float, 0},             {"long", FieldType::Float, 0},
                 {"vehicle_name", FieldType::String, 50},  {"vehicleschedule_notes", FieldType::String, 200},
                 {"triptype", FieldType::String, 6},       {"Frequency", FieldType::String, 17},
                 {"DayofWeek", FieldType::String, 10},     {"Phone", FieldType::String, 25},
                 {"Mobile", FieldType::String, 25},        {"PickupNotes", FieldType::String, 200},
                 {"lat_1", FieldType::Float, 0},           {"lng", FieldType::Float, 0},
                 {"n_latlng", FieldType::String, 40}};
  static const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // A day whose pickup order was changed on the route map keeps that order; other days follow
  // the route's.
  std::map<std::tuple<std::string, std::string, int64_t>, Value> dayOrders;
  if (from && to) {
    data::RowSet orders = ctx.conn.select(
        "SELECT route_name, schdate, customer_id, pickup_order FROM vehicleschedule_pickup_order "
        "WHERE company_id = :company AND schdate >= :from AND schdate <= :to",
        {{"company", ctx.in("company_id")}, {"from", *from}, {"to", *to}});
    // The key is the lower-cased route name, the day (first ten characters of schdate) and the
    // customer, so the lookup below matches regardless of name case or a stored time of day.
    for (const auto& o : orders.rows)
      dayOrders[{data::lower(o[0].asString()), o[1].asString().substr(0, 10), o[2].asInt64()}] = o[3];
  }
  if (from && to) {
    for (const auto& row : found.rows) {
      // row[12..26] holds the rule; latitude, longitude and pickup instruction follow at 27, 28
      // and 29.
      const RouteRule r = ruleAt(row, 12);
      const std::string frequency = pickupTypeName(std::string(data::trimmed(r.type.asString())));
      // Each member gives one row per day its route's rule yields in the range.
      for (const std::string& day : pickupDates(r, *from, *to)) {
        const std::chrono::year_month_day ymd{
            std::chrono::year(std::stoi(day.substr(0, 4))), std::chrono::month(std::stoul(day.substr(5, 2))),
            std::chrono::day(std::stoul(day.substr(8, 2)))};
        // c_encoding is 0 for Sunday, matching the order of weekdays.
        const std::string dayName = weekdays[std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding()];
        const auto dayOrder = dayOrders.find({data::lower(row[1].asString()), day, row[0].asInt64()});
        // A stored day order wins over the route's pickup order.
        const Value& order = dayOrder == dayOrders.end() ? row[2] : dayOrder->second;
        const Value &lat = row[27], &lng = row[28];
        // "lat,lng" only when both coordinates are present; the same two values also fill the
        // Lat/long and lat_1/lng columns.
        const Value latlng = lat.isNull() || lng.isNull() ? Value() : Value(lat.asString() + "," + lng.asString());
        // Values follow the order of out.columns; vehicleschedule_notes is always null and
        // triptype always "Pickup".
        out.rows.push_back({row[0], day, row[1], order, row[3], row[4], row[5], row[6], row[7], row[8], lat, lng,
                            row[9], Value(), "Pickup", frequency, dayName, row[10], row[11], row[29], lat, lng,
                            latlng});
      }
    }
  }
  // The sort column by name among the result's; an unknown name sorts by date. Ties keep the
  // date, route and pickup order.
  size_t key = 1;
  const std::string sortby = ctx.inText("sortby");
  for (size_t i = 0; i < out.columns.size(); ++i)
    if (data::iequals(out.columns[i].name, sortby)) key = i;
  // Only "D", in any case, sorts descending; anything else, empty included, sorts ascending.
  const bool desc = data::iequals(ctx.inText("ascdesc"), "D");
  auto less = [](const Value& a, const Value& b) {
    // Nulls sort before any value (false < true), and two nulls are equal.
    if (a.isNull() || b.isNull()) return !a.isNull() < !b.isNull();
    // Integers compare as numbers, so 10 sorts after 9; other values compare as text, which orders
    // YYYY-MM-DD days correctly.
    if (a.holdsInt() && b.holdsInt()) return a.asInt64() < b.asInt64();
    return a.asString() < b.asString();
  };
  std::stable_sort(out.rows.begin(), out.rows.end(), [&](const std::vector<Value>& a, const std::vector<Value>& b) {
    if (less(a[key], b[key])) return !desc;
    if (less(b[key], a[key])) return desc;
    // Ties fall back to date, route, pickup order and customer id, always ascending whatever desc
    // says.
    for (size_t k : {size_t(1), size_t(2), size_t(3), size_t(0)}) {
      if (less(a[k], b[k])) return true;
      if (less(b[k], a[k])) return false;
    }
    return false;
  });
  ctx.setRows(std::move(out));
}

// ------------------------------------------------------------------ route map

// The day's pickup order of a route: the stored rows of members still on the route in their
// order, then the members without a row in the route's order, numbered 1..n. Rows of customers
// who left the route are dropped. Returns the route's customers with their order and row ids.
void fetchCustomerForRoute(data::ProcContext& ctx) {
  using data::FieldType;
  // The columns are set first, so the early return below still gives the expected shape.
  data::RowSet out;
  out.columns = {{"customer_id", FieldType::Integer, 0}, {"n_company", FieldType::String, 100},
                 {"pickup_order", FieldType::Integer, 0}, {"vehicleschedule_pickup_order_id", FieldType::Integer, 0}};
  const Value company = requireCompany(ctx);
  // A schdate with a time after the day is cut to the day by isoDay.
  const auto day = isoDay(ctx.inText("schdate"));
  // No route chosen (all routes) or no pickup day: there is no single order to show.
  if (data::trimmed(ctx.inText("route_name")).empty() || !day) {
    ctx.setRows(std::move(out));
    return;
  }
  const Value route = routeId(ctx, company, "route_name");
  // routeId found this route, so the row exists; its stored name is what
  // vehicleschedule_pickup_order rows key on.
  const Value name = ctx.conn.select("SELECT route_name FROM routes WHERE route_id = :route", {{"route", route}}).rows[0][0];
  // One bind set is passed to the three queries below.
  const data::Binds binds = {{"company", company}, {"route", route}, {"name", name}, {"day", *day}};
  data::RowSet members = ctx.conn.select(
      "SELECT rc.customer_id FROM route_customer rc "
      "JOIN customer c ON c.customer_id = rc.customer_id AND c.company_id = rc.company_id "
      "WHERE rc.route_id = :route AND rc.company_id = :company ORDER BY rc.pickup_order, c.n_company, c.customer_id",
      binds);
  data::RowSet stored = ctx.conn.select(
      "SELECT vehicleschedule_pickup_order_id, customer_id, pickup_order FROM vehicleschedule_pickup_order "
      "WHERE company_id = :company AND route_name = :name AND schdate = :day "
      "ORDER BY pickup_order, vehicleschedule_pickup_order_id",
      binds);
  // onRoute is the route's current members; placed is who has already been given a number in this
  // pass.
  std::set<int64_t> onRoute, placed;
  for (const auto& m : members.rows) onRoute.insert(m[0].asInt64());
  int64_t next = 0;
  for (const auto& r : stored.rows) {
    const int64_t customer = r[1].asInt64();
    // Rows of customers no longer on the route, and second rows for one customer, are deleted;
    // stored rows A, B, A with both as members keep the first A and B.
    if (!onRoute.count(customer) || !placed.insert(customer).second) {
      ctx.conn.execute("DELETE FROM vehicleschedule_pickup_order WHERE vehicleschedule_pickup_order_id = :id",
                       {{"id", r[0]}});
      continue;
    }
    ++next;
    // Kept rows are renumbered 1..k in stored order, writing only where the number differs, so 1,
    // 3, 7 become 1, 2, 3.
    if (r[2].isNull() || r[2].asInt64() != next)
      ctx.conn.execute("UPDATE vehicleschedule_pickup_order SET pickup_order = :n WHERE vehicleschedule_pickup_order_id = :id",
                       {{"n", next}, {"id", r[0]}});
  }
  // Members without a row are added after the stored ones in route order, numbered k+1 on; two
  // stored and one new gives the new one 3.
  for (const auto& m : members.rows) {
    if (placed.count(m[0].asInt64())) continue;
    ctx.conn.execute(
        "INSERT INTO vehicleschedule_pickup_order (company_id, route_name, schdate, customer_id, pickup_order) "
        "VALUES (:company, :name, :day, :customer, :n)",
        {{"company", company}, {"name", name}, {"day", *day}, {"customer", m[0]}, {"n", ++next}});
  }
  // Read back from the table so the ids of rows inserted above are returned as well.
  data::RowSet rows = ctx.conn.select(
      "SELECT o.customer_id, c.n_company, o.pickup_order, o.vehicleschedule_pickup_order_id "
      "FROM vehicleschedule_pickup_order o "
      "JOIN customer c ON c.customer_id = o.customer_id AND c.company_id = o.company_id "
      "WHERE o.company_id = :company AND o.route_name = :name AND o.schdate = :day "
      "ORDER BY o.pickup_order, o.vehicleschedule_pickup_order_id",
      binds);
  out.rows = std::move(rows.rows);
  ctx.setRows(std::move(out));
}

// Moves one row of a day's pickup order to a new place (1..n) and renumbers the others.
void updatePickupOrder(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  // A null id raises the same message as a row that is not found.
  const Value id = optionalId(ctx, "vehicleschedule_pickup_order_id");
  if (id.isNull()) throw data::DatabaseError("Pickup order row not found.");
  // The row must be the company's; its route name and day then select the whole day's list.
  data::RowSet row = ctx.conn.select(
      "SELECT route_name, schdate FROM vehicleschedule_pickup_order "
      "WHERE vehicleschedule_pickup_order_id = :id AND company_id = :company",
      {{"id", id}, {"company", company}});
  if (row.rows.empty()) throw data::DatabaseError("Pickup order row not found.");
  data::RowSet day = ctx.conn.select(
      "SELECT vehicleschedule_pickup_order_id, pickup_order FROM vehicleschedule_pickup_order "
      "WHERE company_id = :company AND route_name = :name AND schdate = :day "
      "ORDER BY pickup_order, vehicleschedule_pickup_order_id",
      {{"company", company}, {"name", row.rows[0][0]}, {"day", row.rows[0][1]}});
  const int64_t count = static_cast<int64_t>(day.rows.size());
  const Value wanted = ctx.in("newsortorder");
  // Valid places are 1..count of that day's rows; with 4 rows, 5 is refused with "1 to 4".
  if (wanted.isNull() || wanted.asInt64() < 1 || wanted.asInt64() > count)
    throw data::DatabaseError("This can only be in the range 1 to " + std::to_string(count));
  std::vector<std::vector<Value>> order = std::move(day.rows);
  // The row is in this list, since it was read above with the same company, route name and day.
  auto self = std::find_if(order.begin(), order.end(), [&](const auto& r) { return r[0].asInt64() == id.asInt64(); });
  std::vector<Value> moved = *self;
  order.erase(self);
  // Removing then inserting at wanted - 1 moves A from place 1 to 3 in A, B, C, D, giving B, C, A,
  // D.
  order.insert(order.begin() + (wanted.asInt64() - 1), std::move(moved));
  // Every row whose number differs from its new place is rewritten, which also closes gaps and
  // fills null numbers.
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i][1].isNull() || order[i][1].asInt64() != static_cast<int64_t>(i + 1))
      ctx.conn.execute("UPDATE vehicleschedule_pickup_order SET pickup_order = :n WHERE vehicleschedule_pickup_order_id = :id",
                       {{"n", static_cast<int64_t>(i + 1)}, {"id", order[i][0]}});
}

}  // namespace

// Each procedure is registered under the name callers use with its parameter list; a final true
// sets the procedure's writes flag.
void registerRouteProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_usp_fetch_routes_company",
      {intIn("company_id"), textIn("sortby", 50), textIn("ascdesc", 1), intIn("sclocation_id")}, fetchRoutesOfCompany);
  add(cat, "GetRouteDatesByRouteAndLocationGrok", {textIn("Route_name", 100), intIn("sclocation_id"), intIn("company_id")},
      fetchRouteRule);
  add(cat, "UniGui_UpdateRouteDates",
      {intIn("routedates_id"), intIn("sclocation_id"), textIn("route_name", 100), textIn("pickup_type", 50),
       textIn("dayname", 10), intIn("dayno"), intIn("qno"), textIn("mth", 20), textIn("dy", 10), dateIn("onetimedate"),
       textIn("updated", 50), intIn("startmonth"), intIn("dayno2"), textIn("dayname2", 10), intIn("qno2"),
       intIn("dayno3"), textIn("dayname3", 10), intIn("qno3"), intIn("dayno4"), textIn("dayname4", 10), intIn("qno4"),
       intIn("company_id")},
      updateRouteRule, true);
  add(cat, "UNIGUI_usp_fetch_route_customers", {textIn("route_name", 100), intIn("sclocation_id"), intIn("company_id")},
      fetchRouteCustomers);
  add(cat, "UNIGUI_add_routes",
      {intIn("sclocation_id"), textIn("route_name", 100), textIn("startdate", 10), intIn("frequency"),
       intIn("vehicle_id"), intIn("company_id")},
      addRoute, true);
  add(cat, "UNIGUI_add_customer_route", {textIn("route_name", 100), intIn("customer_id"), intIn("company_id")},
      addCustomerToRoute, true);
  add(cat, "UNIGUI_remove_customer_from_route", {textIn("route_name", 100), intIn("customer_id"), intIn("company_id")},
      removeCustomerFromRoute, true);
  add(cat, "UNIGUI_mod_customer_route",
      {textIn("old_route_name", 100), textIn("new_route_name", 100), intIn("customer_id"), intIn("company_id")},
      moveCustomerToRoute, true);
  add(cat, "UNIGUI_Route_Frequency", {intIn("sclocation_id"), intIn("company_id")}, routeFrequency);
  add(cat, "UNIGUI_usp_fetch_route_details",
      {intIn("sclocation_id"), dateIn("fromdate"), dateIn("todate"), textIn("routename", 100), textIn("sortby", 50),
       textIn("ascdesc", 1), intIn("company_id")},
      fetchRouteDetails);
  // Marked as writing because its body inserts, updates and deletes day-order rows besides
  // returning them.
  add(cat, "UNIGUI_usp_fetch_customer_for_route", {textIn("route_name", 100), textIn("schdate", 10), intIn("company_id")},
      fetchCustomerForRoute, true);
  add(cat, "UNIGUI_usp_update_vehicleschedule_pickup_order",
      {intIn("vehicleschedule_pickup_order_id"), intIn("newsortorder"), intIn("company_id")}, updatePickupOrder, true);
  // Both listings bind :sclocation_id and :company_id from the parameters of the same names
  // through bindsFor.
  addListing(cat, "UNIGUI_usp_fetch_loggedin_location", {intIn("sclocation_id"), intIn("company_id")},
             "SELECT sclocation_id, sclocation_name, sclocation_address, sclocation_city, sclocation_state, "
             "sclocation_zip, latitude AS \"Lat\", longitude AS \"Lng\" FROM sclocation "
             "WHERE sclocation_id = :sclocation_id AND company_id = :company_id");
  addListing(cat, "UNIGUI_SCLocation_latLong", {intIn("sclocation_id"), intIn("company_id")},
             "SELECT latitude AS lat, longitude AS lng FROM sclocation "
             "WHERE sclocation_id = :sclocation_id AND company_id = :company_id");
}

}  // namespace db
