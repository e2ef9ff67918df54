/*
 * Writes the bytes to a temp file, checks them with `unzip -t`, then streams single parts out with
 * `unzip -p` and scans them with plain string searches. The constructor reads sheet names, shared
 * strings and the styles part first, because each cell of the first sheet refers to them: its
 * style index picks a bold flag and number format, and a shared-string cell's value is an index
 * into the string list. The lookups then only read the resulting map of cells keyed by reference.
 */
#include "tests/support/xlsx_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace xlsxtest {
namespace {

// A non-zero exit and empty output both throw, which lets the constructor treat a missing
// shared-strings part as absent.
std::string unzipPart(const std::string& zipPath, const std::string& part) {
  const std::string cmd = "unzip -p '" + zipPath + "' '" + part + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run unzip");
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (rc != 0 || out.empty()) throw std::runtime_error("workbook part missing or unreadable: " + part);
  return out;
}

// Only the five predefined entities are replaced; any other '&' is kept as is, so "a&b" stays
// "a&b" while "&lt;x" becomes "<x".
std::string unescapeXml(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool done = false;
    for (const auto& [name, ch] : entities) {
      if (s.compare(i, std::char_traits<char>::length(name), name) == 0) {
        out += ch;
        // One less than the entity length, because the loop's ++i steps past its last character.
        i += std::char_traits<char>::length(name) - 1;
        done = true;
        break;
      }
    }
    if (!done) out += '&';
  }
  return out;
}

std::string attr(const std::string& element, const std::string& name) {
  // The leading whitespace keeps a short name from matching the end of another attribute: "t" does
  // not match ` ht="…"`.
  const std::regex re("\\s" + name + "=\"([^\"]*)\"");
  const std::string head = element.substr(0, element.find('>'));   // the start tag only
  std::smatch m;
  return std::regex_search(head, m, re) ? unescapeXml(m[1].str()) : std::string();
}

// Every element <tag ...>...</tag> or <tag .../> inside `xml`, whole. A plain scan: the regex
// engine recurses per character and would overflow on a long cell.
std::vector<std::string> elements(const std::string& xml, const std::string& tag) {
  std::vector<std::string> out;
  const std::string open = "<" + tag, close = "</" + tag + ">";
  for (size_t pos = xml.find(open); pos != std::string::npos; pos = xml.find(open, pos + 1)) {
    const char next = pos + open.size() < xml.size() ? xml[pos + open.size()] : '\0';
    // The character after the tag name must end it: searching "c" finds "<cols>", where 'o'
    // follows, and skips it.
    if (next != ' ' && next != '>' && next != '/') continue;   // <cols> is no <c>
    const size_t gt = xml.find('>', pos);
    if (gt == std::string::npos) break;
    if (xml[gt - 1] == '/') {
      out.push_back(xml.substr(pos, gt + 1 - pos));
      continue;
    }
    const size_t end = xml.find(close, gt);
    if (end == std::string::npos) break;
    out.push_back(xml.substr(pos, end + close.size() - pos));
  }
  return out;
}

// Concatenated text of every <t> element (rich text runs included).
std::string textOf(const std::string& xml) {
  std::string out;
  for (const auto& t : elements(xml, "t")) {
    const size_t gt = t.find('>');
    // A self-closing <t/> adds nothing; otherwise the start tag and the four characters of "</t>"
    // are cut away.
    if (t[gt - 1] == '/') continue;
    out += unescapeXml(t.substr(gt + 1, t.size() - gt - 1 - 4));
  }
  return out;
}

std::string section(const std::string& xml, const std::string& tag) {
  const auto all = elements(xml, tag);
  return all.empty() ? std::string() : all.front();
}

std::string builtinFormat(int id) {
  static const std::map<int, std::string> builtins = {
      {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"},
      {10, "0.00%"}, {14, "m/d/yy"}, {18, "h:mm AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
      {22, "m/d/yy h:mm"}, {49, "@"}};
  const auto it = builtins.find(id);
  // Ids missing from the table come back as "builtin N", e.g. "builtin 37".
  return it == builtins.end() ? "builtin " + std::to_string(id) : it->second;
}

}  // namespace

std::string ref(int col, int row) {
  std::string letters;
  // Bijective base 26: col 27 gives c = 28, so 'B' and then c = 1, so 'A', making "AB"; col 0
  // gives "A".
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

Workbook::Workbook(const std::string& bytes) {
  char path[] = "/tmp/xlsxtest-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("cannot create a temp file");
  ::close(fd);
  // Deletes the temp file on every way out of the constructor, throws included.
  struct Remove {
    const char* p;
    ~Remove() { std::remove(p); }
  } remove{path};
  {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Tested first, so non-zip bytes fail with their own message rather than as a missing part.
  if (std::system(("unzip -tqq '" + std::string(path) + "' >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("the bytes are no valid zip archive");

  for (const auto& sheet : elements(unzipPart(path, "xl/workbook.xml"), "sheet"))
    sheetNames_.push_back(attr(sheet, "name"));

  std::vector<std::string> shared;
  try {
    for (const auto& si : elements(unzipPart(path, "xl/sharedStrings.xml"), "si"))
      shared.push_back(textOf(si));
  } catch (const std::runtime_error&) {
    // A workbook whose strings are all stored in their cells has no shared-strings part.
  }

  const std::string styles = unzipPart(path, "xl/styles.xml");
  std::map<int, std::string> numFmts;
  for (const auto& nf : elements(section(styles, "numFmts"), "numFmt"))
    numFmts[std::stoi(attr(nf, "numFmtId"))] = attr(nf, "formatCode");
  std::vector<bool> fontBold;
  for (const auto& font : elements(section(styles, "fonts"), "font"))
    fontBold.push_back(font.find("<b/>") != std::string::npos);
  struct Xf {
    bool bold;
    std::string format;
  };
  std::vector<Xf> xfs;
  // An xf's index is its position in cellXfs; it is bold only when its fontId lies within the
  // fonts read.
  for (const auto& xf : elements(section(styles, "cellXfs"), "xf")) {
    const int fmtId = std::stoi(attr(xf, "numFmtId"));
    const int fontId = std::stoi(attr(xf, "fontId"));
    const auto custom = numFmts.find(fmtId);
    xfs.push_back({fontId < int(fontBold.size()) && fontBold[fontId],
                   custom != numFmts.end() ? custom->second : builtinFormat(fmtId)});
  }

  sheetXml_ = unzipPart(path, "xl/worksheets/sheet1.xml");
  for (const auto& row : elements(sheetXml_, "row")) rows_.push_back(std::stoi(attr(row, "r")));
  for (const auto& c : elements(sheetXml_, "c")) {
    Cell cell;
    cell.type = attr(c, "t");
    const std::string s = attr(c, "s");
    // No s attribute means style 0; an index past the styles read makes at() throw.
    const Xf& xf = xfs.at(s.empty() ? 0 : std::stoul(s));
    cell.bold = xf.bold;
    cell.numFormat = xf.format;
    if (cell.type == "inlineStr") {
      cell.hasValue = c.find("<is>") != std::string::npos;
      cell.value = textOf(c);
    } else if (const auto v = elements(c, "v"); !v.empty()) {
      cell.hasValue = true;
      // Cuts off "<v>" and "</v>" (3 and 4 characters); for type "s" the number is then replaced
      // by that shared string.
      cell.value = unescapeXml(v.front().substr(3, v.front().size() - 7));
      if (cell.type == "s") cell.value = shared.at(std::stoul(cell.value));
    }
    // Cells are keyed by their r attribute, so a repeated reference keeps the last one.
    cells_[attr(c, "r")] = cell;
  }
}

std::optional<Cell> Workbook::cell(const std::string& r) const {
  const auto it = cells_.find(r);
  if (it == cells_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Workbook::valuedCellsInRow(int row) const {
  std::vector<std::string> out;
  // Anchored so row 1 does not take "A10"; results follow the map's string order, so "AA1" comes
  // before "B1".
  const std::regex re("^[A-Z]+" + std::to_string(row) + "$");
  for (const auto& [r, c] : cells_)
    if (c.hasValue && std::regex_match(r, re)) out.push_back(r);
  return out;
}

}  // namespace xlsxtest
