/*
 * Rewrites statement text containing `:name` marks and a few SQL Server constructs for SQLite or
 * PostgreSQL, and reads procedure call texts and the table named after FROM. One character walker,
 * scan, serves both translate and paramNames. It passes literals and comments through unchanged,
 * double-quotes bracketed names for PostgreSQL, numbers each distinct mark in order of first
 * appearance, and rewrites ISNULL, GETDATE(), NEWID() and TOP n. parseCall accepts a braced CALL
 * or an EXEC statement, and both forms share splitArgs and parseArg. firstTable makes its own
 * shallow pass, skipping quoted runs and anything inside parentheses.
 */
#include "platform/data/sql_text.h"

#include <cctype>

namespace data::sqltext {
namespace {

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

size_t skipSpace(std::string_view s, size_t i) {
  while (i < s.size() && space(s[i])) ++i;
  return i;
}

// End (exclusive) of a quoted run starting at i with quote q; a doubled quote stays inside.
size_t quotedEnd(std::string_view s, size_t i, char q) {
  // j starts just past the opening quote. For "'it''s'" starting at 0, the doubled quote at 3–4 is
  // skipped and the result is 7, the index after the closing quote.
  size_t j = i + 1;
  while (j < s.size()) {
    if (s[j] == q) {
      if (j + 1 < s.size() && s[j + 1] == q) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  // An unterminated literal runs to the end of the text.
  return s.size();
}

// "()" after a function name, blanks allowed; returns the index after ')' or npos.
size_t emptyCall(std::string_view s, size_t i) {
  i = skipSpace(s, i);
  // Blanks are allowed on both sides, so "GETDATE ( )" also matches; anything inside the
  // parentheses makes it a non-empty call.
  if (i >= s.size() || s[i] != '(') return std::string_view::npos;
  i = skipSpace(s, i + 1);
  if (i >= s.size() || s[i] != ')') return std::string_view::npos;
  return i + 1;
}

// Walks the text once. With `out` set it also writes the backend's text.
void scan(std::string_view sql, const Backend* backend, std::string* out, std::vector<std::string>& names) {
  // A null backend means only the names are gathered. The rewrites at the word step also need
  // `out`, so they never run in that mode.
  const bool pg = backend && *backend == Backend::PostgreSQL;
  auto emit = [&](std::string_view t) {
    if (out) out->append(t);
  };
  // Slot 0 is the outer statement, and each '(' pushes a slot that its ')' pops. "(SELECT TOP 1 x
  // FROM t)" drops the TOP and its count and writes " LIMIT 1" just before the ')'.
  std::vector<std::string> limits(1);   // per parenthesis depth: a pending TOP n
  std::string lastWord;
  size_t i = 0;
  char prev = 0;   // last significant character written
  while (i < sql.size()) {
    char c = sql[i];
    // Quoted runs are copied whole, so a ':' or keyword inside a literal or a double-quoted name
    // is never rewritten.
    if (c == '\'' || c == '"') {
      size_t e = quotedEnd(sql, i, c);
      emit(sql.substr(i, e - i));
      i = e;
      prev = c;
      lastWord.clear();
      continue;
    }
    // The newline is left for the main loop, so it is still written as an ordinary character.
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      size_t e = sql.find('\n', i);
      if (e == std::string_view::npos) e = sql.size();
      emit(sql.substr(i, e - i));
      i = e;
      continue;
    }
    // An unterminated block comment swallows the rest of the text.
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      size_t e = sql.find("*/", i + 2);
      e = e == std::string_view::npos ? sql.size() : e + 2;
      emit(sql.substr(i, e - i));
      i = e;
      continue;
    }
    // [name] is an identifier unless it follows a value directly (an array subscript).
    if (c == '[' && !(i > 0 && (identChar(sql[i - 1]) || sql[i - 1] == ')' || sql[i - 1] == ']'))) {
      size_t e = sql.find(']', i);
      if (e == std::string_view::npos) e = sql.size();
      std::string_view inner = sql.substr(i + 1, e - i - 1);
      // For PostgreSQL, [a"b] becomes "a""b": each inner double quote is doubled. Other backends
      // keep the brackets as written.
      if (pg) {
        emit("\"");
        for (char ch : inner) {
          if (ch == '"') emit("\"");
          if (out) out->push_back(ch);
        }
        emit("\"");
      } else {
        emit(sql.substr(i, std::min(e + 1, sql.size()) - i));
      }
      i = std::min(e + 1, sql.size());
      prev = ']';
      lastWord.clear();
      continue;
    }
    if (c == ':') {
      // prev is set to ':' so that a colon directly after the cast cannot start a mark.
      if (i + 1 < sql.size() && sql[i + 1] == ':') {
        emit("::");
        i += 2;
        prev = ':';
        continue;
      }
      if (prev != ':' && i + 1 < sql.size() && identStart(sql[i + 1])) {
        // Mark names take letters, digits and '_' but not '$', unlike identChar.
        size_t j = i + 1;
        while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
        std::string name(sql.substr(i + 1, j - i - 1));
        size_t n = 0;
        while (n < names.size() && !iequals(names[n], name)) ++n;
        if (n == names.size()) names.push_back(std::move(name));
        // Numbers are 1-based, so the mark at params[0] is written as ?1 or $1.
        if (out) out->append((pg ? "$" : "?") + std::to_string(n + 1));
        i = j;
        prev = 'p';
        lastWord.clear();
        continue;
      }
    }
    // A word starts only after a non-identifier character, so the 'e' in "1e5" is copied as a
    // plain character.
    if (identStart(c) && !(i > 0 && identChar(sql[i - 1]))) {
      size_t j = i;
      while (j < sql.size() && identChar(sql[j])) ++j;
      std::string_view word = sql.substr(i, j - i);
      // A word after '.' is qualified (for example "t.TOP") and is never rewritten.
      const bool qualified = prev == '.';
      if (out && backend && !qualified) {
        // ISNULL is renamed only when '(' follows; its arguments pass through unchanged as
        // COALESCE arguments.
        if (iequals(word, "ISNULL") && skipSpace(sql, j) < sql.size() && sql[skipSpace(sql, j)] == '(') {
          emit("COALESCE");
          i = j;
          prev = 'w';
          lastWord = "coalesce";
          continue;
        }
        if (iequals(word, "GETDATE")) {
          if (size_t e = emptyCall(sql, j); e != std::string_view::npos) {
            emit(pg ? "LOCALTIMESTAMP(0)" : "datetime('now','localtime')");
            i = e;
            prev = ')';
            lastWord.clear();
            continue;
          }
        }
        if (iequals(word, "NEWID")) {
          if (size_t e = emptyCall(sql, j); e != std::string_view::npos) {
            // Upper-case version-4 GUID text, as SQL Server prints one.
            emit(pg ? "upper(gen_random_uuid()::text)"
                    : "(hex(randomblob(4))||'-'||hex(randomblob(2))||'-4'||substr(hex(randomblob(2)),2)"
                      "||'-'||substr('89AB',1+(abs(random())%4),1)||substr(hex(randomblob(2)),2)"
                      "||'-'||hex(randomblob(6)))");
            i = e;
            prev = ')';
            lastWord.clear();
            continue;
          }
        }
        if (iequals(word, "TOP") &&
            (iequals(lastWord, "select") || iequals(lastWord, "distinct") || iequals(lastWord, "all"))) {
          size_t k = skipSpace(sql, j);
          bool paren = k < sql.size() && sql[k] == '(';
          if (paren) k = skipSpace(sql, k + 1);
          size_t d = k;
          // The count is digits or a mark: ':' is accepted anywhere, and identifier characters
          // only after the first character, so "10" and ":n" both match.
          while (d < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[d])) || sql[d] == ':' ||
                                    (d > k && identChar(sql[d]))))
            ++d;
          // If no count follows, TOP is written out as an ordinary word.
          if (d > k) {
            std::string count(sql.substr(k, d - k));
            size_t e = d;
            // In the "TOP (n)" form a closing ')' is required; without it the whole TOP is left as
            // written.
            if (paren) {
              e = skipSpace(sql, e);
              if (e < sql.size() && sql[e] == ')') ++e;
              else e = std::string_view::npos;
            }
            if (e != std::string_view::npos) {
              std::string limit;
              // The recursion numbers a ":n" count in the same names list, at the point where
              // paramNames also meets it. "SELECT TOP :n a FROM t WHERE b = :b" therefore becomes
              // "… WHERE b = ?2 LIMIT ?1".
              scan(count, backend, &limit, names);   // the count may be a :mark
              limits.back() = limit;
              i = e;
              lastWord.clear();
              continue;
            }
          }
        }
      }
      emit(word);
      i = j;
      prev = 'w';
      lastWord = std::string(word);
      continue;
    }
    // The limit is written before the ')' is copied, so it lands inside the parentheses. A stray
    // ')' at depth 0 pops nothing.
    if (c == '(') {
      limits.emplace_back();
    } else if (c == ')' && limits.size() > 1) {
      if (!limits.back().empty()) emit(" LIMIT " + limits.back());
      limits.pop_back();
    }
    if (out) out->push_back(c);
    // Blanks keep prev and lastWord, so "SELECT   TOP" and "a .TOP" are read as if they had no
    // blanks.
    if (!space(c)) {
      prev = c;
      lastWord.clear();
    }
    ++i;
  }
  // The outer limit goes before any trailing blanks and semicolons: "SELECT TOP 2 a FROM t;\n"
  // ends "FROM t LIMIT 2;\n".
  if (out && !limits.front().empty()) {
    size_t end = out->size();
    while (end > 0 && (space((*out)[end - 1]) || (*out)[end - 1] == ';')) --end;
    out->insert(end, " LIMIT " + limits.front());
  }
}

// Skips blanks, reads one identifier run and upper-cases it, leaving i after the run. The result
// is empty if no identifier follows.
std::string upperWord(std::string_view s, size_t& i) {
  i = skipSpace(s, i);
  size_t j = i;
  while (j < s.size() && identChar(s[j])) ++j;
  std::string w(s.substr(i, j - i));
  for (char& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  i = j;
  return w;
}

// A procedure name: letters, digits, '_', '.', brackets and a ";N" group number.
std::string procName(std::string_view s, size_t& i) {
  // The ";N" group number is kept as part of the name, so "p;1" is returned whole.
  i = skipSpace(s, i);
  size_t j = i;
  while (j < s.size() && (identChar(s[j]) || s[j] == '.' || s[j] == '[' || s[j] == ']' || s[j] == ';' ||
                          (s[j] >= '0' && s[j] <= '9')))
    ++j;
  std::string n(s.substr(i, j - i));
  i = j;
  return n;
}

// Returns false only for an empty argument or a bare ':'. Any other unquoted text, such as 42 or
// an expression, is kept raw as a literal.
bool parseArg(std::string_view s, CallArg& a) {
  s = s.substr(skipSpace(s, 0));
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  if (s.empty()) return false;
  if (s.front() == ':') {
    size_t j = 1;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
    if (j == 1) return false;
    a.mark = std::string(s.substr(1, j - 1));
    // "OUTPUT" / "OUT" may follow in the EXEC form.
    return true;
  }
  if (iequals(s, "NULL")) {
    a.isNull = true;
    return true;
  }
  if (s.front() == '\'' && s.size() >= 2 && s.back() == '\'') {
    std::string lit;
    // Doubled quotes are undoubled: for "'a''b'" the loop keeps the first quote and skips the
    // second, giving a'b.
    for (size_t k = 1; k + 1 < s.size(); ++k) {
      lit.push_back(s[k]);
      if (s[k] == '\'' && k + 2 < s.size() && s[k + 1] == '\'') ++k;
    }
    a.literal = lit;
    return true;
  }
  a.literal = std::string(s);
  return true;
}

// Splits at top-level commas outside literals.
std::vector<std::string_view> splitArgs(std::string_view s) {
  // Splits at each comma outside single-quoted literals. A blank piece after the last comma is
  // dropped, so an empty or blank text gives no parts.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\'') {
      // The -1 offsets the loop's ++i, so scanning resumes just after the closing quote.
      i = quotedEnd(s, i, '\'') - 1;
    } else if (s[i] == ',') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  if (s.substr(skipSpace(s, start)).size() > 0) parts.push_back(s.substr(start));
  return parts;
}

}  // namespace

Translated translate(std::string_view sql, Backend backend) {
  Translated t;
  t.sql.reserve(sql.size() + 16);
  scan(sql, &backend, &t.sql, t.params);
  return t;
}

std::vector<std::string> paramNames(std::string_view sql) {
  std::vector<std::string> names;
  // translate and paramNames collect names in the same order, so the Nth name here matches ?N or
  // $N in translate's output.
  scan(sql, nullptr, nullptr, names);
  return names;
}

std::string quoteIdent(std::string_view name) {
  // Simple means a first letter or '_' and then only letters, digits and '_'. "Unit Price" becomes
  // "\"Unit Price\"", and any inner double quote is doubled.
  bool simple = !name.empty() && identStart(name[0]);
  for (char c : name) simple = simple && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (simple) return std::string(name);
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  q.push_back('"');
  return q;
}

bool parseCall(std::string_view sql, CallText& out) {
  out = CallText{};
  size_t i = skipSpace(sql, 0);
  std::string_view s = sql;
  while (!s.empty() && (space(s.back()) || s.back() == ';')) s.remove_suffix(1);
  if (i < s.size() && s[i] == '{') {
    if (s.back() != '}') return false;
    std::string_view body = s.substr(i + 1, s.size() - i - 2);
    size_t k = skipSpace(body, 0);
    // An optional ":mark =" before CALL receives the return value; a mark without '=' rejects the
    // text.
    if (k < body.size() && body[k] == ':') {
      size_t j = k + 1;
      while (j < body.size() && (std::isalnum(static_cast<unsigned char>(body[j])) || body[j] == '_')) ++j;
      out.returnMark = std::string(body.substr(k + 1, j - k - 1));
      out.returnValue = true;
      k = skipSpace(body, j);
      if (k >= body.size() || body[k] != '=') return false;
      ++k;
    }
    if (upperWord(body, k) != "CALL") return false;
    out.procName = procName(body, k);
    if (out.procName.empty()) return false;
    k = skipSpace(body, k);
    if (k < body.size()) {
      if (body[k] != '(') return false;
      // The argument list ends at the last ')' in the body.
      size_t close = body.rfind(')');
      if (close == std::string_view::npos || close < k) return false;
      for (auto part : splitArgs(body.substr(k + 1, close - k - 1))) {
        CallArg a;
        if (!parseArg(part, a)) return false;
        out.args.push_back(std::move(a));
      }
    }
    return true;
  }
  size_t k = i;
  std::string w = upperWord(s, k);
  if (w != "EXEC" && w != "EXECUTE") return false;
  out.byName = true;
  // "EXEC :ret = name ..." also returns a value.
  size_t r = skipSpace(s, k);
  // Either ':' or '@' may introduce the return mark. Without a following '=', the text is read
  // from the name position again.
  if (r < s.size() && (s[r] == ':' || s[r] == '@')) {
    size_t j = r + 1;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
    size_t eq = skipSpace(s, j);
    if (eq < s.size() && s[eq] == '=') {
      out.returnValue = true;
      out.returnMark = std::string(s.substr(r + 1, j - r - 1));
      k = eq + 1;
    }
  }
  out.procName = procName(s, k);
  if (out.procName.empty()) return false;
  for (auto part : splitArgs(s.substr(k))) {
    size_t p = skipSpace(part, 0);
    CallArg a;
    // "@a = :a" records the target a. An argument without '@' stays positional, with an empty
    // target.
    if (p < part.size() && part[p] == '@') {
      size_t j = p + 1;
      while (j < part.size() && (std::isalnum(static_cast<unsigned char>(part[j])) || part[j] == '_')) ++j;
      a.target = std::string(part.substr(p + 1, j - p - 1));
      size_t eq = skipSpace(part, j);
      if (eq >= part.size() || part[eq] != '=') return false;
      part = part.substr(eq + 1);
    }
    // Drop a trailing OUTPUT / OUT keyword.
    std::string_view v = part;
    while (!v.empty() && space(v.back())) v.remove_suffix(1);
    // The keyword is stripped only after a blank, so ":out" stays a mark while ":x OUTPUT" becomes
    // ":x". The direction itself is not recorded.
    for (std::string_view kw : {std::string_view("OUTPUT"), std::string_view("OUT")}) {
      if (v.size() > kw.size() && iequals(v.substr(v.size() - kw.size()), kw) &&
          space(v[v.size() - kw.size() - 1])) {
        v.remove_suffix(kw.size());
        break;
      }
    }
    if (!parseArg(v, a)) return false;
    out.args.push_back(std::move(a));
  }
  return true;
}

std::string firstTable(std::string_view sql) {
  size_t i = 0;
  int depth = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      i = quotedEnd(sql, i, c);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Only depth 0 counts, so a FROM in a subquery or in a call such as EXTRACT(x FROM y) is
    // skipped.
    if (depth == 0 && identStart(c) && !(i > 0 && identChar(sql[i - 1]))) {
      size_t j = i;
      while (j < sql.size() && identChar(sql[j])) ++j;
      if (iequals(sql.substr(i, j - i), "FROM")) {
        size_t k = skipSpace(sql, j);
        // A bracketed or double-quoted name returns its inner text, or empty if unclosed.
        // Otherwise a dotted run such as "dbo.orders" is returned.
        if (k < sql.size() && (sql[k] == '[' || sql[k] == '"')) {
          char close = sql[k] == '[' ? ']' : '"';
          size_t e = sql.find(close, k + 1);
          if (e == std::string_view::npos) return {};
          return std::string(sql.substr(k + 1, e - k - 1));
        }
        size_t e = k;
        while (e < sql.size() && (identChar(sql[e]) || sql[e] == '.')) ++e;
        return std::string(sql.substr(k, e - k));
      }
      i = j;
      continue;
    }
    ++i;
  }
  return {};
}

}  // namespace data::sqltext
