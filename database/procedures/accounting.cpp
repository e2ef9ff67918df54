// Procedures of the accounting module: the listings of the accounting main form, the sales
// voucher with its postings, and the chart of accounts with its saves.
//
// Amounts arrive as decimal text (or as values read back from NUMERIC columns) and are handled as
// integer cents (database/money.h). A voucher and its postings are written in one transaction,
// its number is drawn inside that transaction, and its debits must equal its credits before it
// commits. Every id a caller names is checked against the caller's company before anything is
// written.
#include <cstdio>
#include <string>
#include <vector>

#include "database/money.h"
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

// The message addSales raises when any of its four ids is null.
constexpr const char* kRequiredFields =
    "Please select values for all required fields (Account, Location, Vendor, Payment Terms).";
// Retries of a voucher whose number another connection took in the meantime.
constexpr int kVoucherAttempts = 50;

// Copies the trimmed view into an owned string, so callers hold no view into the parameter's text.
std::string trimmedText(data::ProcContext& ctx, std::string_view name) {
  return std::string(data::trimmed(ctx.inText(name)));
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "é" is two bytes but one
// character. The name limits of 50 and 75 characters are checked with this count.
size_t charCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A null or non-positive company stops the procedure before any query runs. The returned Value is
// a fresh 64-bit integer, whatever type the parameter arrived as.
Value requireCompany(data::ProcContext& ctx) {
  const Value& c = ctx.in("company_id");
  if (c.isNull() || c.asInt64() <= 0) throw DatabaseError("No company given.");
  return Value(static_cast<long long>(c.asInt64()));
}

// "Y" / "N" of a flag parameter; empty counts as "N".
std::string flag(data::ProcContext& ctx, std::string_view name, const char* what) {
  // Only Y, N, y or n (after trimming) are accepted, and lower case is stored as upper case. "Yes"
  // raises an error naming the field.
  const std::string v = trimmedText(ctx, name);
  if (v.empty() || v == "N" || v == "n") return "N";
  if (v == "Y" || v == "y") return "Y";
  throw DatabaseError(std::string(what) + " is \"Y\" or \"N\", not \"" + v + "\".");
}

// Amount columns of a listing as two-decimal text ("600.00", not 600), as a ledger shows them.
data::RowSet withMoneyText(data::RowSet rs, std::initializer_list<const char*> columns) {
  // Each named column is matched to the result's columns ignoring case and retyped as text of size
  // 20. Every non-null cell goes through centsOf and formatCents: an integer 600 becomes "600.00"
  // and a floating 12.5 becomes "12.50". Null cells stay null. A text cell that is no amount
  // raises an error naming the column.
  for (const char* name : columns)
    for (size_t c = 0; c < rs.columns.size(); ++c) {
      if (!data::iequals(rs.columns[c].name, name)) continue;
      rs.columns[c].type = data::FieldType::String;
      rs.columns[c].size = 20;
      for (auto& row : rs.rows)
        if (!row[c].isNull()) row[c] = Value(money::formatCents(money::centsOf(row[c], name)));
    }
  return rs;
}

// ------------------------------------------------------------------ the chart of accounts

// The chart list's columns: what a caller may sort by, and the SQL each sorts on.
const std::vector<std::pair<std::string, std::string>>& chartSortColumns() {
  // Pairs of a caller-visible column name and the SQL expression it sorts on. "balancetype" sorts
  // on the stored C/D letter rather than the Credit/Debit text.
  static const std::vector<std::pair<std::string, std::string>> cols = {
      {"chartofaccounts_id", "a.chartofaccounts_id"}, {"CategoryID", "a.account_category_id"},
      {"CategoryName", "c.account_category"},        {"SubcategoryID", "a.account_subcategory_id"},
      {"SubCategory", "s.account_subcategory"},      {"ChartofAccounts", "a.account_description"},
      {"AccountType", "t.name"},                     {"Abbreviation", "a.account_type"},
      {"Detailed_Description", "a.detailed_description"}, {"salesaccountforims", "a.salesaccountforims"},
      {"taxaccount", "a.taxaccount"},                {"discountaccount", "a.discountaccount"},
      {"opbal", "a.opbal"},                          {"balancetype", "a.opbaltype"}};
  return cols;
}

// The statement ends in its WHERE so that callers append the ORDER BY. The inner join on coatypes
// leaves out any account whose type letter has no coatypes row. The category and subcategory joins
// also match the company, so another company's row with the same id never supplies a name.
constexpr const char* kChartSelect =
    "SELECT a.chartofaccounts_id, a.account_category_id AS \"CategoryID\", c.account_category AS \"CategoryName\", "
    "a.account_subcategory_id AS \"SubcategoryID\", s.account_subcategory AS \"SubCategory\", "
    "a.account_description AS \"ChartofAccounts\", t.name AS \"AccountType\", a.account_type AS \"Abbreviation\", "
    "a.detailed_description AS \"Detailed_Description\", a.salesaccountforims, a.taxaccount, a.discountaccount, "
    "a.opbal, CASE WHEN a.opbaltype = 'C' THEN 'Credit' ELSE 'Debit' END AS balancetype "
    "FROM chartofaccounts a "
    "JOIN coatypes t ON t.abbreviation = a.account_type "
    "LEFT JOIN account_category c ON c.account_category_id = a.account_category_id AND c.company_id = a.company_id "
    "LEFT JOIN account_subcategory s ON s.account_subcategory_id = a.account_subcategory_id "
    "AND s.company_id = a.company_id "
    "WHERE a.company_id = :company_id";

void fetchChartSorted(data::ProcContext& ctx) {
  // Only a column of the list sorts, only "D" sorts descending: nothing of the caller's text
  // reaches the statement.
  const std::string dir = trimmedText(ctx, "asddesc") == "D" ? "D" : "";
  // opbal is turned into two-decimal text after the rows are read.
  ctx.setRows(withMoneyText(select(ctx, std::string(kChartSelect) +
                                            orderByClause(chartSortColumns(), trimmedText(ctx, "sortby"), dir)),
                            {"opbal"}));
}

void fetchChartForMainForm(data::ProcContext& ctx) {
  // The id comes last in the ORDER BY, so accounts with equal type, category and description keep
  // a fixed order.
  ctx.setRows(withMoneyText(
      select(ctx, std::string(kChartSelect) +
                      " ORDER BY t.coatypes_id, c.account_category, a.account_description, a.chartofaccounts_id"),
      {"opbal"}));
}

std::string requireAccountType(data::Connection& conn, const std::string& letter, const char* message) {
  // The type must be exactly one byte and must exist in coatypes; the caller supplies the message
  // for both failures.
  if (letter.size() != 1 || conn.select("SELECT 1 FROM coatypes WHERE abbreviation = :a", {{"a", letter}}).rows.empty())
    throw DatabaseError(message);
  return letter;
}

// A null category_id inserts a new category. Otherwise the category must belong to the company and
// pass the type guard below before it is updated. The name is trimmed and must have 1 to 50
// characters.
void addModCategory(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const std::string type = requireAccountType(ctx.conn, trimmedText(ctx, "AccountType"), "You must Select an Account Type");
  const std::string name = trimmedText(ctx, "CategoryDesc");
  if (name.empty()) throw DatabaseError("You must Provide a Category Name");
  if (charCount(name) > 50) throw DatabaseError("A category name has at most 50 characters.");
  const Value id = optionalId(ctx, "category_id");
  if (id.isNull()) {
    ctx.conn.execute("INSERT INTO account_category (account_type, account_category, company_id) VALUES (:t, :n, :c)",
                     {{"t", type}, {"n", name}, {"c", company}});
    return;
  }
  requireOwned(ctx.conn, "Category", "account_category", "account_category_id", id, company);
  // The accounts of a category are of its type: the type stays while any account uses it.
  if (!ctx.conn.select("SELECT 1 FROM chartofaccounts WHERE account_category_id = :id AND company_id = :c "
                       "AND account_type <> :t",
                       {{"id", id}, {"c", company}, {"t", type}}).rows.empty())
    throw DatabaseError("The category has accounts of its present type; its type cannot change.");
  // The company condition repeats the ownership rule in the statement itself.
  ctx.conn.execute("UPDATE account_category SET account_type = :t, account_category = :n "
                   "WHERE account_category_id = :id AND company_id = :c",
                   {{"t", type}, {"n", name}, {"id", id}, {"c", company}});
}

// The category is required and must belong to the company. The optional coaid names an account of
// the company, which is then moved into the saved subcategory. The name follows the same 1 to 50
// character rule as a category.
void addModSubCategory(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value category = optionalId(ctx, "categoryid");
  if (category.isNull()) throw DatabaseError("A subcategory needs a category.");
  requireOwned(ctx.conn, "Category", "account_category", "account_category_id", category, company);
  const std::string name = trimmedText(ctx, "subcategorydesc");
  if (name.empty()) throw DatabaseError("You must Provide a Subcategory Name");
  if (charCount(name) > 50) throw DatabaseError("A subcategory name has at most 50 characters.");
  const Value account = optionalId(ctx, "coaid");
  if (!account.isNull()) requireOwned(ctx.conn, "Account", "chartofaccounts", "chartofaccounts_id", account, company);

  // Not const: an insert replaces the null id with the new row's id, so the account update below
  // can use it.
  Value id = optionalId(ctx, "subcategory_id");
  if (id.isNull()) {
    id = Value(static_cast<long long>(ctx.conn.insert(
        "INSERT INTO account_subcategory (account_category_id, account_subcategory, company_id) VALUES (:cat, :n, :c)",
        {{"cat", category}, {"n", name}, {"c", company}}, "account_subcategory_id")));
  } else {
    // On update, both the subcategory's name and its category may change.
    requireOwned(ctx.conn, "Subcategory", "account_subcategory", "account_subcategory_id", id, company);
    ctx.conn.execute("UPDATE account_subcategory SET account_subcategory = :n, account_category_id = :cat "
                     "WHERE account_subcategory_id = :id AND company_id = :c",
                     {{"n", name}, {"cat", category}, {"id", id}, {"c", company}});
  }
  // Saved from an account's row: that account now sits in the sub-category (when it is in the
  // sub-category's category).
  if (!account.isNull())
    ctx.conn.execute("UPDATE chartofaccounts SET account_subcategory_id = :s WHERE chartofaccounts_id = :a "
                     "AND company_id = :c AND account_category_id = :cat",
                     {{"s", id}, {"a", account}, {"c", company}, {"cat", category}});
}

// Checks run in order before anything is written: account type, then the category is owned and of
// that type, then the optional subcategory is owned and in that category, then the description,
// balance, balance type and month. The three flags are read while the binds are built. An insert
// or update follows.
void addModChartOfAccounts(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const std::string type = requireAccountType(ctx.conn, trimmedText(ctx, "acctype"), "An account needs an account type.");
  const Value category = optionalId(ctx, "catid");
  if (category.isNull()) throw DatabaseError("An account needs a category.");
  requireOwned(ctx.conn, "Category", "account_category", "account_category_id", category, company);
  // Ownership was already checked, so this test only needs to match the type.
  if (ctx.conn.select("SELECT 1 FROM account_category WHERE account_category_id = :id AND account_type = :t",
                      {{"id", category}, {"t", type}}).rows.empty())
    throw DatabaseError("Category " + category.asString() + " is not a category of account type " + type + ".");
  const Value sub = optionalId(ctx, "subcatid");
  if (!sub.isNull()) {
    requireOwned(ctx.conn, "Subcategory", "account_subcategory", "account_subcategory_id", sub, company);
    if (ctx.conn.select("SELECT 1 FROM account_subcategory WHERE account_subcategory_id = :s AND account_category_id = :c",
                        {{"s", sub}, {"c", category}}).rows.empty())
      throw DatabaseError("Subcategory " + sub.asString() + " is not in category " + category.asString() + ".");
  }
  const std::string desc = trimmedText(ctx, "desc");
  if (desc.empty()) throw DatabaseError("An account needs a short description.");
  if (charCount(desc) > 75) throw DatabaseError("A short description has at most 75 characters.");
  // A null opening balance gives 0 cents, so it is saved as 0.00.
  const int64_t opbal = money::centsOf(ctx.in("opbal"), "The opening balance");
  if (opbal < 0) throw DatabaseError("The opening balance cannot be negative: tick Credit or Debit instead.");
  std::string balType = trimmedText(ctx, "opbaltype");
  // An empty balance type means debit.
  if (balType.empty()) balType = "D";
  if (balType != "C" && balType != "D") throw DatabaseError("The balance type is \"C\" or \"D\".");
  // A null month counts as January.
  const int64_t month = ctx.isNull("opbalmonth") ? 1 : ctx.inInt("opbalmonth");
  if (month < 1 || month > 12) throw DatabaseError("The opening balance month is 1 to 12.");
  // The year is bound as passed, null included.
  const Value year = ctx.in("opbalyear");

  // One bind list serves both the insert and the update. opbal is bound as formatted text, so the
  // NUMERIC column receives the exact decimal.
  data::Binds binds = {{"type", type},
                       {"cat", category},
                       {"sub", sub},
                       {"desc", desc},
                       {"det", Value(ctx.inText("detdesc"))},
                       {"opbal", money::formatCents(opbal)},
                       {"baltype", balType},
                       {"month", Value(static_cast<long long>(month))},
                       {"year", year},
                       {"ims", flag(ctx, "imsaccount", "Link to ZORV")},
                       {"tax", flag(ctx, "taxaccount", "Tax account")},
                       {"disc", flag(ctx, "discountaccount", "Discount account")},
                       {"c", company}};
  // A null id inserts a new account and takes its id. A given id must belong to the company, and
  // the update then binds it as :id.
  Value id = optionalId(ctx, "chartofaccounts_id");
  if (id.isNull()) {
    id = Value(static_cast<long long>(ctx.conn.insert(
        "INSERT INTO chartofaccounts (company_id, account_type, account_category_id, account_subcategory_id, "
        "account_description, detailed_description, opbal, opbaltype, opbalmonth, opbalyear, salesaccountforims, "
        "taxaccount, discountaccount) VALUES (:c, :type, :cat, :sub, :desc, :det, :opbal, :baltype, :month, :year, "
        ":ims, :tax, :disc)",
        binds, "chartofaccounts_id")));
  } else {
    requireOwned(ctx.conn, "Account", "chartofaccounts", "chartofaccounts_id", id, company);
    binds.emplace_back("id", id);
    ctx.conn.execute(
        "UPDATE chartofaccounts SET account_type = :type, account_category_id = :cat, account_subcategory_id = :sub, "
        "account_description = :desc, detailed_description = :det, opbal = :opbal, opbaltype = :baltype, "
        "opbalmonth = :month, opbalyear = :year, salesaccountforims = :ims, taxaccount = :tax, "
        "discountaccount = :disc WHERE chartofaccounts_id = :id AND company_id = :c",
        binds);
  }
  // The saved account's id is returned, whether it is new or existing.
  ctx.setOut("account_id", id);
}

// ------------------------------------------------------------------ vouchers

// First day of the month and of the month after, as ISO dates.
std::pair<std::string, std::string> monthRange(data::ProcContext& ctx) {
  // A null month or year becomes 0 and fails the check. The year limit of 9998 keeps the following
  // year at four digits. Month 12 of year Y gives Y-12-01 and (Y+1)-01-01.
  const int64_t month = ctx.isNull("currmonth") ? 0 : ctx.inInt("currmonth");
  const int64_t year = ctx.isNull("curryear") ? 0 : ctx.inInt("curryear");
  if (month < 1 || month > 12 || year < 1900 || year > 9998) throw DatabaseError("No valid month and year given.");
  char from[16], to[16];
  std::snprintf(from, sizeof from, "%04d-%02d-01", static_cast<int>(year), static_cast<int>(month));
  std::snprintf(to, sizeof to, "%04d-%02d-01", static_cast<int>(month == 12 ? year + 1 : year),
                static_cast<int>(month == 12 ? 1 : month + 1));
  return {from, to};
}

// The range is half open, from the first day up to but not including the next month's first day,
// so a time on the last day still falls inside. "AR" lists sales and "AP" purchases, newest number
// first, with the five amount columns as two-decimal text.
void fetchVouchers(data::ProcContext& ctx, const char* code) {
  auto [from, to] = monthRange(ctx);
  ctx.setRows(withMoneyText(selectWith(ctx,
      "SELECT t.voucher_no AS \"Voucher No\", t.trandate AS \"Date\", a.account_description AS \"Account\", "
      "cu.n_company AS \"Customer\", l.sclocation_name AS \"Location\", p.terms_description AS \"Payment Terms\", "
      "t.qty AS \"Qty\", t.price AS \"Price\", t.amount AS \"Amount\", t.disctype AS \"Disc Type\", "
      "t.discamount AS \"Discount\", t.applytax AS \"Apply Tax\", t.taxamount AS \"Tax\", "
      "t.netamount AS \"Net Amount\", t.remarks AS \"Remarks\" "
      "FROM account_transaction t "
      "LEFT JOIN chartofaccounts a ON a.chartofaccounts_id = t.chartofaccounts_id AND a.company_id = t.company_id "
      "LEFT JOIN customer cu ON cu.customer_id = t.customer_id AND cu.company_id = t.company_id "
      "LEFT JOIN sclocation l ON l.sclocation_id = t.sclocation_id AND l.company_id = t.company_id "
      "LEFT JOIN account_invoice_paymentterms p ON p.invoice_paymentterms_id = t.invoice_paymentterms_id "
      "AND p.company_id = t.company_id "
      "WHERE t.company_id = :company_id AND t.transaction_code = :code AND t.trandate >= :from AND t.trandate < :to "
      "ORDER BY t.voucher_no DESC",
      {{"code", code}, {"from", from}, {"to", to}}),
      {"Price", "Amount", "Discount", "Tax", "Net Amount"}));
}

// One posting of a voucher. In addSales exactly one of debit and credit is set.
struct Line {
  Value account;
  int64_t debit = 0, credit = 0;
};

// The company's account flagged by `flagColumn` ("Y"), the lowest id when several are.
Value flaggedAccount(data::Connection& conn, const Value& company, const char* flagColumn, const char* missing) {
  // flagColumn is joined into the SQL text. Every caller here passes one of the literal column
  // names discountaccount or taxaccount.
  auto r = conn.select(std::string("SELECT chartofaccounts_id FROM chartofaccounts WHERE company_id = :c AND ") +
                           flagColumn + " = 'Y' ORDER BY chartofaccounts_id",
                       {{"c", company}});
  if (r.rows.empty()) throw DatabaseError(missing);
  return r.rows[0][0];
}

// A null amount counts as 0.
int64_t nonNegativeCents(data::ProcContext& ctx, const char* name, const char* what) {
  const int64_t c = money::centsOf(ctx.in(name), what);
  if (c < 0) throw DatabaseError(std::string(what) + " cannot be negative.");
  return c;
}

// Recognises a unique-index violation by the PostgreSQL ("duplicate key") or SQLite ("UNIQUE
// constraint") message text.
bool duplicateKey(const DatabaseError& e) {
  const std::string m = e.what();
  return m.find("duplicate key") != std::string::npos || m.find("UNIQUE constraint") != std::string::npos;
}

// Validates everything before the transaction: the four ids and their ownership, the sales flag,
// the date, the amounts and the tax and discount rules. It then builds the postings and checks
// their balance. Only then does it write the voucher and postings, retrying on a taken number.
void addSales(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  const Value account = optionalId(ctx, "account_id"), location = optionalId(ctx, "sclocation_id"),
              vendor = optionalId(ctx, "vendorid"), terms = optionalId(ctx, "pt");
  if (account.isNull() || location.isNull() || vendor.isNull() || terms.isNull()) throw DatabaseError(kRequiredFields);
  requireOwned(conn, "Account", "chartofaccounts", "chartofaccounts_id", account, company);
  // Ownership is checked just above, so only the sales flag is tested here.
  if (conn.select("SELECT 1 FROM chartofaccounts WHERE chartofaccounts_id = :a AND salesaccountforims = 'Y'",
                  {{"a", account}}).rows.empty())
    throw DatabaseError("Account " + account.asString() + " is not a sales account.");
  requireOwned(conn, "Location", "sclocation", "sclocation_id", location, company);
  // The vendor id names a customer row of the company.
  requireOwned(conn, "Customer", "customer", "customer_id", vendor, company);
  requireOwned(conn, "Payment terms", "account_invoice_paymentterms", "invoice_paymentterms_id", terms, company);

  const std::string trandate = ctx.inText("trandate");
  // The first ten characters must be an ISO date. The full text, which may carry a time, is what
  // gets stored.
  if (trandate.size() < 10) throw DatabaseError("A sale needs a date.");
  requireIsoDate(std::string_view(trandate).substr(0, 10), "The sale date");

  const int64_t amount = nonNegativeCents(ctx, "amount", "The amount");
  const int64_t tax = nonNegativeCents(ctx, "taxamount", "The tax amount");
  const int64_t price = nonNegativeCents(ctx, "price", "The price");
  const int64_t discValue = nonNegativeCents(ctx, "discamt", "The discount");
  // A null quantity is 0.
  const int64_t qty = ctx.isNull("qty") ? 0 : ctx.inInt("qty");
  if (qty < 0) throw DatabaseError("The quantity cannot be negative.");

  const std::string applyTax = trimmedText(ctx, "applytax");
  if (!applyTax.empty() && applyTax != "Y" && applyTax != "N") throw DatabaseError("Apply Tax is \"Y\" or \"N\".");
  // Empty Apply Tax is allowed only when no tax is charged.
  if (tax > 0 && applyTax != "Y") throw DatabaseError("A tax amount is only charged with Apply Tax \"Y\".");
  const std::string discType = trimmedText(ctx, "disctype");
  if (!discType.empty() && discType != "A" && discType != "P")
    throw DatabaseError("The discount type is \"A\" (amount) or \"P\" (percent).");
  if (discValue > 0 && discType.empty())
    throw DatabaseError("Choose whether the discount is an amount (\"A\") or a percent (\"P\").");
  // A percent arrives as a two-decimal number like an amount: 33.33 % is 3333 hundredths.
  const int64_t discount = discType == "P" ? money::percentOf(amount, discValue) : discValue;
  // For example, an amount of 100.00 (10000 cents) with a "P" discount of 33.33 (3333) gives a
  // 3333-cent discount; an "A" discount of 150.00 would exceed the amount and stop here.
  if (discount > amount) throw DatabaseError("The discount cannot be more than the amount.");
  // For example, 10000 - 3333 + 500 tax = 7167 cents receivable.
  const int64_t receivable = amount - discount + tax;
  if (receivable > money::kMaxCents) throw DatabaseError("The amount is too large.");

  // Only a settings row with a receivable account set counts.
  auto r = conn.select("SELECT receivable_account_id FROM settings WHERE company_id = :c AND receivable_account_id IS NOT NULL",
                       {{"c", company}});
  if (r.rows.empty()) throw DatabaseError("No receivable account is set up for this company.");
  const Value receivableAccount = r.rows[0][0];
  requireOwned(conn, "Receivable account", "chartofaccounts", "chartofaccounts_id", receivableAccount, company);

  // The receivable and the discount are debits; the sales amount and the tax are credits. With the
  // example figures, debits are 7167 + 3333 = 10500 and credits are 10000 + 500 = 10500. Zero
  // discount or tax adds no posting.
  std::vector<Line> lines{{receivableAccount, receivable, 0}};
  if (discount > 0)
    lines.push_back({flaggedAccount(conn, company, "discountaccount",
                                    "No discount account (\"Discount Account?\") is set up for this company."),
                     discount, 0});
  lines.push_back({account, 0, amount});
  if (tax > 0)
    lines.push_back({flaggedAccount(conn, company, "taxaccount", "No tax account (\"Tax Account?\") is set up for this company."),
                     0, tax});
  int64_t debits = 0, credits = 0;
  for (const Line& l : lines) {
    debits += l.debit;
    credits += l.credit;
  }
  // Checked before any write, so an unbalanced voucher leaves nothing behind.
  if (debits != credits) throw DatabaseError("The voucher does not balance: nothing was saved.");

  // Built once. Each attempt copies the list before adding its own number, so :no is never bound
  // twice.
  data::Binds binds = {{"c", company},
                       {"date", trandate},
                       {"account", account},
                       {"location", location},
                       {"customer", vendor},
                       {"terms", terms},
                       {"qty", Value(static_cast<long long>(qty))},
                       {"price", money::formatCents(price)},
                       {"amount", money::formatCents(amount)},
                       {"applytax", applyTax.empty() ? Value() : Value(applyTax)},
                       {"tax", money::formatCents(tax)},
                       {"disctype", discType.empty() ? Value() : Value(discType)},
                       {"discvalue", money::formatCents(discValue)},
                       {"discount", money::formatCents(discount)},
                       {"net", money::formatCents(receivable)},
                       {"remarks", Value(ctx.inText("remarks"))},
                       {"guid", Value(ctx.inText("guid"))}};
  // The number is the company's highest "AR" number plus one, read inside the transaction that
  // writes it. Two connections can still read the same highest number; the unique index lets
  // one of them fail, and that one reads again.
  for (int attempt = 1;; ++attempt) {
    // Each attempt runs in a fresh transaction, so the number is read and used together.
    conn.begin();
    try {
      // MAX over no rows is NULL, so a company's first "AR" voucher is number 1.
      const int64_t number = conn.select("SELECT COALESCE(MAX(voucher_no), 0) + 1 FROM account_transaction "
                                         "WHERE transaction_code = 'AR' AND company_id = :c",
                                         {{"c", company}}).rows[0][0].asInt64();
      data::Binds b = binds;
      b.emplace_back("no", Value(static_cast<long long>(number)));
      // The postings below carry the header id this insert returns.
      const int64_t id = conn.insert(
          "INSERT INTO account_transaction (company_id, transaction_code, voucher_no, trandate, chartofaccounts_id, "
          "sclocation_id, customer_id, invoice_paymentterms_id, qty, price, amount, applytax, taxamount, disctype, "
          "discvalue, discamount, netamount, remarks, guid) VALUES (:c, 'AR', :no, :date, :account, :location, "
          ":customer, :terms, :qty, :price, :amount, :applytax, :tax, :disctype, :discvalue, :discount, :net, "
          ":remarks, :guid)",
          b, "account_transaction_id");
      for (const Line& l : lines)
        conn.execute("INSERT INTO account_posting (account_transaction_id, company_id, chartofaccounts_id, debit, credit) "
                     "VALUES (:t, :c, :a, :d, :cr)",
                     {{"t", Value(static_cast<long long>(id))}, {"c", company}, {"a", l.account},
                      {"d", money::formatCents(l.debit)}, {"cr", money::formatCents(l.credit)}});
      // The number is handed back only after the commit.
      conn.commit();
      ctx.setOut("voucherno", Value(static_cast<long long>(number)));
      return;
    } catch (const DatabaseError& e) {
      // The rollback removes the header and any postings of the failed attempt. A duplicate number
      // is retried up to 50 attempts in all; any other error, or the last duplicate, is rethrown.
      conn.rollback();
      if (!duplicateKey(e) || attempt >= kVoucherAttempts) throw;
    }
  }
}

}  // namespace

void registerAccountingProcedures(data::ProcedureCatalog& cat) {
  // The input declaration every amount parameter shares; moneyIn copies it under a new name.
  const ProcParamDecl money = {"", data::FieldType::BCD, 0, ParamDirection::Input};
  auto moneyIn = [&](std::string name) {
    ProcParamDecl d = money;
    d.name = std::move(name);
    return d;
  };

  add(cat, "account_usp_fetch_chartofaccounts_list", {intIn("company_id")}, fetchChartForMainForm);
  addListing(cat, "account_Usp_Fetch_salesaccounts_forims", {intIn("company_id")},
             "SELECT account_description, chartofaccounts_id FROM chartofaccounts "
             "WHERE company_id = :company_id AND salesaccountforims = 'Y' ORDER BY account_description, chartofaccounts_id");
  // The company name falls back to the customer's name, and only active customers are listed.
  // ORDER BY 1 sorts on that first output column, with the id as the tie-breaker.
  addListing(cat, "account_usp_fetch_ims_supplier", {intIn("company_id")},
             "SELECT COALESCE(n_company, customer_name) AS n_company, customer_id FROM customer "
             "WHERE company_id = :company_id AND active = 'Y' ORDER BY 1, customer_id");
  // Sales and purchase lists differ only in the transaction code they pass to fetchVouchers.
  add(cat, "account_usp_fetch_sales_list", {intIn("company_id"), intIn("currmonth"), intIn("curryear")},
      [](data::ProcContext& ctx) { fetchVouchers(ctx, "AR"); });
  add(cat, "account_usp_fetch_purchase_list", {intIn("company_id"), intIn("currmonth"), intIn("curryear")},
      [](data::ProcContext& ctx) { fetchVouchers(ctx, "AP"); });
  // voucherno is in-out and receives the number drawn when the voucher commits.
  add(cat, "account_add_sales",
      {intInOut("voucherno"), intIn("account_id"), dateTimeIn("trandate"), moneyIn("amount"), intIn("sclocation_id"),
       intIn("vendorid"), intIn("company_id"), intIn("qty"), textIn("applytax", 1), memoIn("remarks"),
       moneyIn("taxamount"), moneyIn("price"), textIn("disctype", 1), moneyIn("discamt"), intIn("pt"),
       textIn("guid", 38)},
      addSales, true);

  // sortby and asddesc choose the order, within the limits fetchChartSorted sets.
  add(cat, "UNIGUI_account_usp_fetch_chartofaccounts_list",
      {intIn("company_id"), textIn("sortby", 25), textIn("asddesc", 1)}, fetchChartSorted);
  // Names are checked for length by the procedures (with a message) instead of being cut.
  add(cat, "UNIGUI_account_add_mod_Category",
      {intIn("category_id"), textIn("AccountType", 1), memoIn("CategoryDesc"), intIn("company_id")}, addModCategory,
      true);
  // coaid is optional: when given, that account is moved into the saved subcategory.
  add(cat, "UNIGUI_account_Add_MOD_subCategory",
      {intIn("coaid"), intIn("subcategory_id"), intIn("categoryid"), memoIn("subcategorydesc"), intIn("company_id")},
      addModSubCategory, true);
  // account_id is in-out and returns the saved account's id.
  add(cat, "UNIGUI_account_Add_Mod_chartofaccounts",
      {intIn("chartofaccounts_id"), textIn("acctype", 1), intIn("catid"), intIn("subcatid"), memoIn("desc"),
       memoIn("detdesc"), moneyIn("opbal"), textIn("opbaltype", 1), textIn("imsaccount", 1), intIn("company_id"),
       textIn("taxaccount", 1), textIn("discountaccount", 1), intIn("opbalmonth"), intIn("opbalyear"),
       intInOut("account_id")},
      addModChartOfAccounts, true);
}

}  // namespace db
