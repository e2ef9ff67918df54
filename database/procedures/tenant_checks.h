// Checks and small tools shared by the procedures of the customer workbench and the session:
// who owns a row, optional ids, binds beyond the declared parameters, LIKE patterns and the
// fixed ORDER BY choices of the sortable lists.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/procedures.h"

namespace db::proc {

// The company of an employee; raises DatabaseError when there is no such employee.
int64_t companyOfEmployee(data::Connection& conn, const data::Value& respId);

// The procedure's company_id parameter; raises "No company given." when it is missing or not
// positive.
data::Value requireCompany(data::ProcContext& ctx);
// The company of the employee the parameter `employeeParam` names.
data::Value companyOf(data::ProcContext& ctx, const char* employeeParam);

// Raises DatabaseError "<what> <id> does not belong to this company." unless the row of `table`
// whose `key` is `id` has company_id `company`. `table` and `key` are names fixed in the code.
void requireOwned(data::Connection& conn, const char* what, const char* table, const char* key,
                  const data::Value& id, const data::Value& company);

// " AND <column> = <company>" when the connection works for one company (a logged-in session's),
// "" when it has no tenant scope. Lists that receive only a customer id keep to the session's
// company this way: a customer id alone may name another tenant's customer.
std::string sessionCompanyCondition(const data::Connection& conn, const char* column);

// Registers a listing that receives only a customer id: `sql` ends in an ORDER BY, and the
// session's company condition on `companyColumn` (the customer's company) goes before it.
void addCustomerListing(data::ProcedureCatalog& cat, std::string name, std::vector<data::ProcParamDecl> params,
                        const std::string& sql, const char* companyColumn);

// The parameter's value, or null when it is null or 0: pickers pass 0 for "nothing chosen".
data::Value optionalId(data::ProcContext& ctx, std::string_view name);

// Category, subcategory and template ids (each optional) of `company` that fit together: the
// subcategory lies in the category and the template in the subcategory.
void requireCatalogue(data::Connection& conn, const data::Value& company, const data::Value& category,
                      const data::Value& subcategory, const data::Value& itemTemplate);

// Runs a select whose marks are bound from `extra` first, then from the procedure's parameters.
data::RowSet selectWith(data::ProcContext& ctx, std::string_view sql, const data::Binds& extra);

// A LIKE pattern (used with ESCAPE '\') matching `text` literally, with "%" before and/or after.
std::string likePattern(std::string_view text, bool anyBefore, bool anyAfter);

// The ORDER BY clause of a sortable list: the column the caller names is looked up (ignoring
// case) among `columns`, pairs of (name the caller sends, SQL the clause uses); an unknown name
// falls back to the first pair. "D" sorts descending. Nothing of the caller's text reaches the SQL.
std::string orderByClause(const std::vector<std::pair<std::string, std::string>>& columns,
                          std::string_view requested, std::string_view ascDesc);

// "YYYY-MM-DD" checked as a calendar date; raises DatabaseError naming `what` otherwise.
std::string requireIsoDate(std::string_view text, const char* what);
// One e-mail address: something before a single "@", a dotted host after it, no blanks or
// separators (so never a list of addresses).
bool oneEmailAddress(std::string_view s);
// The day after an ISO date.
std::string nextIsoDate(std::string_view isoDate);

}  // namespace db::proc
