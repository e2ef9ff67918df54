/*
 * Reads one sheet of an uploaded workbook as rows of cell text, telling a zip package from a
 * compound file by the leading bytes. A zip package goes through Package, which streams each XML
 * part into an expat parser and counts the unpacked bytes against the limit; the workbook part,
 * its relationships, shared strings and date styles are read before the sheet part, whose elements
 * drive sheetStart, sheetEnd and sheetText to build each row and hand non-empty rows to the sink.
 * A compound file is written to a temporary file for freexl and read cell by cell under the same
 * row and column limits. numberText and serialDateText turn numbers and date serials into text,
 * and zipArchive builds a zip archive in memory.
 */
#include "platform/workbook/workbook.h"

#include <expat.h>
#include <freexl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

namespace workbook {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Element and attribute names without their namespace prefix ("x:row" -> "row").
std::string_view localName(const char* name) {
  // Only the part after the last colon is kept, so a name with no prefix is returned whole.
  std::string_view n(name);
  const auto colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* attr(const char** atts, std::string_view name) {
  // atts is expat's null-terminated list of name and value pairs, hence the step of two; the first
  // match by local name wins, so "r:id" is found as "id".
  for (int i = 0; atts[i]; i += 2)
    if (localName(atts[i]) == name) return atts[i + 1];
  return nullptr;
}

std::string sheetList(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "(none)" : out;
}

std::size_t findSheet(const std::vector<std::string>& names, std::string_view wanted) {
  // An exact match wins; only if none exists does a case-insensitive one count, so "sheet1" finds
  // "Sheet1" only when no sheet is named exactly "sheet1".
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return i;
  const std::string w = lower(wanted);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (lower(names[i]) == w) return i;
  throw WorkbookError("The workbook has no sheet \"" + std::string(wanted) + "\"; its sheets are: " +
                      sheetList(names));
}

const std::string kEncrypted = "The workbook is protected by a password; save it without one and upload it again.";

// ---------------------------------------------------------------- .xlsx / .xlsm

class Package {
 public:
  Package(std::string_view bytes, const Limits& limits) : limits_(limits) {
    zip_error_t err;
    zip_error_init(&err);
    // The source only refers to bytes, so the caller's buffer must outlive the Package; once the
    // archive opens it owns the source, which is freed here only if opening failed.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (src) za_ = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!za_) {
      if (src) zip_source_free(src);
      zip_error_fini(&err);
      throw WorkbookError("The file is no readable workbook.");
    }
    zip_error_fini(&err);
  }
  // zip_discard closes the read-only archive without writing anything.
  ~Package() { zip_discard(za_); }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool has(const std::string& name) const { return zip_name_locate(za_, name.c_str(), ZIP_FL_NOCASE) >= 0; }

  // Streams one part through an expat parser whose handlers were set by the caller. A handler
  // stops the parser (XML_StopParser) after storing its own error.
  void parse(const std::string& name, XML_Parser parser) {
    zip_file_t* f = zip_fopen(za_, name.c_str(), ZIP_FL_NOCASE);
    if (!f) {
      // A part that needs a password is reported as a protected workbook rather than a damaged
      // one.
      if (zip_get_error(za_)->zip_err == ZIP_ER_NOPASSWD || zip_get_error(za_)->zip_err == ZIP_ER_WRONGPASSWD)
        throw WorkbookError(kEncrypted);
      throw WorkbookError("The workbook is damaged: its part " + name + " cannot be read.");
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(f, zip_fclose);
    std::array<char, 1 << 16> buf;
    for (;;) {
      const zip_int64_t n = zip_fread(f, buf.data(), buf.size());
      if (n < 0) throw WorkbookError("The workbook is damaged: its part " + name + " cannot be read.");
      // inflated_ is never reset, so the limit covers the total of every part read through this
      // Package, not each part alone.
      inflated_ += static_cast<std::uint64_t>(n);
      if (inflated_ > limits_.maxInflatedBytes)
        throw WorkbookError("The workbook unpacks to more than " + std::to_string(limits_.maxInflatedBytes >> 20) +
                            " MB and is not read.");
      // The final call, with n == 0, tells expat the document has ended so it can report an
      // unclosed element.
      const XML_Status st = XML_Parse(parser, buf.data(), static_cast<int>(n), n == 0);
      if (st == XML_STATUS_SUSPENDED) return;
      if (st == XML_STATUS_ERROR) {
        // XML_ERROR_ABORTED is what a handler's XML_StopParser produces; returning quietly lets
        // the caller throw the error that handler stored.
        if (XML_GetErrorCode(parser) == XML_ERROR_ABORTED) return;
        throw WorkbookError("The workbook is damaged: " + name + " is no valid XML (" +
                            XML_ErrorString(XML_GetErrorCode(parser)) + ").");
      }
      if (n == 0) return;
    }
  }

 private:
  zip_t* za_ = nullptr;
  Limits limits_;
  std::uint64_t inflated_ = 0;
};

struct ParserHandle {
  XML_Parser p;
  // The parser carries `user` as its user data, so every handler set on it receives that pointer
  // as its first argument.
  explicit ParserHandle(void* user) : p(XML_ParserCreate(nullptr)) {
    if (!p) throw std::bad_alloc();
    XML_SetUserData(p, user);
  }
  ~ParserHandle() { XML_ParserFree(p); }
};

// "xl/worksheets/../x.xml" -> "xl/x.xml"; targets are relative to the folder of the part that
// names them unless they start with "/".
std::string resolve(const std::string& base, const std::string& target) {
  // With base "xl/", target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
  // "/xl/styles.xml" gives "xl/styles.xml".
  std::string path = startsWith(target, "/") ? target.substr(1) : base + target;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // ".." drops the previous segment and is ignored at the top; empty and "." segments vanish, so
    // doubled slashes collapse.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

struct Relationship {
  std::string type, target;
};

std::map<std::string, Relationship> readRels(Package& pkg, const std::string& relsPart, const std::string& base) {
  std::map<std::string, Relationship> rels;
  // A package without this relationships part simply has no relationships.
  if (!pkg.has(relsPart)) return rels;
  struct State {
    std::map<std::string, Relationship>* rels;
    const std::string* base;
  } st{&rels, &base};
  ParserHandle ph(&st);
  XML_SetStartElementHandler(ph.p, [](void* u, const char* name, const char** atts) {
    auto* s = static_cast<State*>(u);
    if (localName(name) != "Relationship") return;
    const char* id = attr(atts, "Id");
    const char* target = attr(atts, "Target");
    const char* type = attr(atts, "Type");
    const char* mode = attr(atts, "TargetMode");
    // Entries without an id or target, and ones pointing outside the package, are skipped; a
    // repeated id keeps the last entry.
    if (!id || !target || (mode && std::string_view(mode) == "External")) return;
    (*s->rels)[id] = {type ? type : "", resolve(*s->base, target)};
  });
  pkg.parse(relsPart, ph.p);
  return rels;
}

struct WorkbookInfo {
  std::vector<std::string> names;
  std::vector<std::string> parts;   // the sheet's part, parallel to names
  bool date1904 = false;
  std::string sharedStrings, styles;
};

WorkbookInfo readWorkbookInfo(Package& pkg) {
  std::string wbPart = "xl/workbook.xml";
  for (const auto& [id, rel] : readRels(pkg, "_rels/.rels", ""))
    if (rel.type.ends_with("/officeDocument")) wbPart = rel.target;
  if (!pkg.has(wbPart)) {
    if (pkg.has("xl/workbook.bin")) throw WorkbookError("Binary workbooks (.xlsb) cannot be read; save it as .xlsx.");
    throw WorkbookError("The file is no readable workbook.");
  }
  const auto slash = wbPart.rfind('/');
  const std::string base = slash == std::string::npos ? "" : wbPart.substr(0, slash + 1);
  // For "xl/workbook.xml" this gives base "xl/" and relationships part
  // "xl/_rels/workbook.xml.rels".
  const std::string relsPart = base + "_rels/" + wbPart.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
  const auto rels = readRels(pkg, relsPart, base);

  WorkbookInfo info;
  std::vector<std::string> ids;
  struct State {
    WorkbookInfo* info;
    std::vector<std::string>* ids;
  } st{&info, &ids};
  ParserHandle ph(&st);
  XML_SetStartElementHandler(ph.p, [](void* u, const char* name, const char** atts) {
    auto* s = static_cast<State*>(u);
    const auto n = localName(name);
    if (n == "workbookPr") {
      const char* d = attr(atts, "date1904");
      // Only "1" and "true" switch the workbook to the 1904 date system.
      s->info->date1904 = d && (std::string_view(d) == "1" || std::string_view(d) == "true");
    } else if (n == "sheet") {
      const char* sheetName = attr(atts, "name");
      const char* id = attr(atts, "id");
      // Names and ids are pushed together, so index i of one belongs to index i of the other, even
      // when an attribute is missing.
      s->info->names.emplace_back(sheetName ? sheetName : "");
      s->ids->emplace_back(id ? id : "");
    }
  });
  pkg.parse(wbPart, ph.p);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto it = rels.find(ids[i]);
    // A sheet whose id has no relationship falls back to the conventional name by position: the
    // second sheet becomes base + "worksheets/sheet2.xml".
    info.parts.push_back(it == rels.end() ? base + "worksheets/sheet" + std::to_string(i + 1) + ".xml" : it->second.target);
  }
  for (const auto& [id, rel] : rels) {
    if (rel.type.ends_with("/sharedStrings")) info.sharedStrings = rel.target;
    if (rel.type.ends_with("/styles")) info.styles = rel.target;
  }
  // Without a relationship, the shared strings and styles parts are looked for under their usual
  // names next to the workbook part.
  if (info.sharedStrings.empty() && pkg.has(base + "sharedStrings.xml")) info.sharedStrings = base + "sharedStrings.xml";
  if (info.styles.empty() && pkg.has(base + "styles.xml")) info.styles = base + "styles.xml";
  return info;
}

// Text of <t> elements, leaving out phonetic runs (<rPh>), per <si>.
std::vector<std::string> readSharedStrings(Package& pkg, const std::string& part) {
  std::vector<std::string> strings;
  if (part.empty() || !pkg.has(part)) return strings;
  struct State {
    std::vector<std::string>* out;
    std::string cur;
    bool inT = false;
    int phonetic = 0;
  } st{&strings, {}};
  ParserHandle ph(&st);
  XML_SetElementHandler(
      ph.p,
      [](void* u, const char* name, const char**) {
        auto* s = static_cast<State*>(u);
        const auto n = localName(name);
        // Several <t> runs inside one <si> are joined into one string, as rich text splits a
        // cell's text into runs.
        if (n == "si") s->cur.clear();
        else if (n == "rPh") ++s->phonetic;
        else if (n == "t" && s->phonetic == 0) s->inT = true;
      },
      [](void* u, const char* name) {
        auto* s = static_cast<State*>(u);
        const auto n = localName(name);
        // Strings are stored in document order, so a cell's "s" value is the index into this
        // vector.
        if (n == "si") s->out->push_back(std::move(s->cur));
        else if (n == "rPh") --s->phonetic;
        else if (n == "t") s->inT = false;
      });
  XML_SetCharacterDataHandler(ph.p, [](void* u, const char* text, int len) {
    auto* s = static_cast<State*>(u);
    if (s->inT) s->cur.append(text, static_cast<std::size_t>(len));
  });
  pkg.parse(part, ph.p);
  return strings;
}

// For each cell style (cellXfs entry): whether its number format shows a date or time.
std::vector<bool> readDateStyles(Package& pkg, const std::string& part) {
  std::vector<bool> dates;
  if (part.empty() || !pkg.has(part)) return dates;
  struct State {
    std::vector<bool>* out;
    std::map<int, std::string> formats;
    bool inCellXfs = false;
  } st{&dates, {}};
  ParserHandle ph(&st);
  XML_SetElementHandler(
      ph.p,
      [](void* u, const char* name, const char** atts) {
        auto* s = static_cast<State*>(u);
        const auto n = localName(name);
        if (n == "numFmt") {
          const char* id = attr(atts, "numFmtId");
          const char* code = attr(atts, "formatCode");
          // Custom formats are remembered by id as they appear; an xf is looked up when it is met,
          // so only formats declared before it count.
          if (id && code) s->formats[std::atoi(id)] = code;
        } else if (n == "cellXfs") {
          s->inCellXfs = true;
        } else if (n == "xf" && s->inCellXfs) {
          const char* id = attr(atts, "numFmtId");
          // An xf without numFmtId gets format 0, which isDateFormat never treats as a date.
          const int fmt = id ? std::atoi(id) : 0;
          const auto it = s->formats.find(fmt);
          s->out->push_back(isDateFormat(fmt, it == s->formats.end() ? std::string_view{} : it->second));
        }
      },
      [](void* u, const char* name) {
        if (localName(name) == "cellXfs") static_cast<State*>(u)->inCellXfs = false;
      });
  pkg.parse(part, ph.p);
  return dates;
}

struct SheetState {
  // The pointers refer to vectors and the sink owned by readSheet, which outlive the parse.
  const std::vector<std::string>* strings;
  const std::vector<bool>* dateStyles;
  bool date1904 = false;
  const RowSink* sink;
  Limits limits;
  XML_Parser parser = nullptr;
  std::string error;

  std::vector<std::string> cells;
  std::size_t row = 0;
  bool anyRow = false;
  // col starts at -1 so that a first cell without a reference lands in column 0.
  long col = -1;
  std::string type, value;
  int style = 0;
  bool collect = false, inInline = false;
  int phonetic = 0;

  void fail(std::string msg) {
    // Only the first error is kept; later handler calls that run before expat stops do not
    // overwrite it.
    if (error.empty()) error = std::move(msg);
    XML_StopParser(parser, XML_FALSE);
  }

  std::string cellText() {
    if (type == "s") {
      std::size_t idx = 0;
      const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), idx);
      // A malformed or out-of-range shared string index gives an empty cell, which is then not
      // stored.
      if (ec != std::errc() || idx >= strings->size()) return {};
      return (*strings)[idx];
    }
    if (type == "inlineStr" || type == "str" || type == "e") return std::move(value);
    // Booleans become "TRUE" for "1" or "true" and "FALSE" for anything else.
    if (type == "b") return value == "1" || value == "true" ? "TRUE" : "FALSE";
    if (type == "d") {
      std::string v = std::move(value);
      std::replace(v.begin(), v.end(), 'T', ' ');
      // "T" becomes a space and a midnight time is dropped, so a date-only value shows no time.
      if (v.ends_with(" 00:00:00")) v.resize(v.size() - 9);
      return v;
    }
    if (value.empty()) return {};
    double d = 0;
    const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
    // A value that does not parse as a number is kept as written.
    if (ec != std::errc()) return std::move(value);
    // A style number outside the style table counts as not a date.
    const bool isDate = style >= 0 && static_cast<std::size_t>(style) < dateStyles->size() && (*dateStyles)[style];
    return isDate ? serialDateText(d, date1904) : numberText(d);
  }
};

void sheetStart(void* u, const char* name, const char** atts) {
  auto* s = static_cast<SheetState*>(u);
  const auto n = localName(name);
  if (n == "row") {
    const char* r = attr(atts, "r");
    const std::size_t next = s->anyRow ? s->row + 1 : 0;
    // The r attribute is 1-based, and values below 1 or unparsable clamp to row 0; without r the
    // row follows the previous one, or is 0 for the first row.
    s->row = r ? static_cast<std::size_t>(std::max(1L, std::atol(r)) - 1) : next;
    s->anyRow = true;
    s->cells.clear();
    s->col = -1;
    if (s->row >= s->limits.maxRows)
      s->fail("The sheet has more than " + std::to_string(s->limits.maxRows) + " rows and is not read.");
  } else if (n == "c") {
    const char* r = attr(atts, "r");
    const int c = r ? columnOfRef(r) : -1;
    // A reference like "C5" gives column 2; a cell without one, or with an unreadable one, follows
    // the previous cell.
    s->col = c >= 0 ? c : s->col + 1;
    const char* t = attr(atts, "t");
    s->type = t ? t : "";
    const char* st = attr(atts, "s");
    s->style = st ? std::atoi(st) : 0;
    s->value.clear();
    // col is at least 0 here, so the cast to an unsigned size is exact.
    if (static_cast<std::size_t>(s->col) >= s->limits.maxColumns)
      s->fail("The sheet has more than " + std::to_string(s->limits.maxColumns) + " columns and is not read.");
  } else if (n == "v") {
    s->collect = true;
  } else if (n == "is") {
    s->inInline = true;
  } else if (n == "rPh") {
    ++s->phonetic;
  } else if (n == "t" && s->inInline && s->phonetic == 0) {
    s->collect = true;
  }
}

void sheetEnd(void* u, const char* name) {
  auto* s = static_cast<SheetState*>(u);
  const auto n = localName(name);
  if (n == "v" || n == "t") {
    s->collect = false;
  } else if (n == "is") {
    s->inInline = false;
  } else if (n == "rPh") {
    --s->phonetic;
  } else if (n == "c") {
    std::string text = s->cellText();
    if (!text.empty()) {
      const auto c = static_cast<std::size_t>(s->col);
      // Columns skipped between stored cells stay empty strings, so a row's index i is always
      // column i.
      if (s->cells.size() <= c) s->cells.resize(c + 1);
      s->cells[c] = std::move(text);
    }
  } else if (n == "row") {
    // Rows in which every cell was empty are not passed to the sink.
    if (!s->cells.empty()) (*s->sink)(s->row, s->cells);
  }
}

void sheetText(void* u, const char* text, int len) {
  auto* s = static_cast<SheetState*>(u);
  // expat may split one text node over several calls, so the pieces are appended.
  if (s->collect) s->value.append(text, static_cast<std::size_t>(len));
}

bool isZip(std::string_view b) { return b.size() >= 4 && b.substr(0, 4) == std::string_view("PK\x03\x04", 4); }
bool isCompoundFile(std::string_view b) {
  return b.size() >= 8 && b.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

// An encrypted .xlsx is a compound file holding the package as "EncryptedPackage" (UTF-16 name).
bool holdsEncryptedPackage(std::string_view b) {
  static const std::string name = [] {
    std::string n;
    // Each character is followed by a zero byte, giving the UTF-16 little-endian form of the name
    // to search the raw bytes for.
    for (char c : std::string_view("EncryptedPackage")) n += {c, '\0'};
    return n;
  }();
  return b.find(name) != std::string_view::npos;
}

// ---------------------------------------------------------------- .xls

class TempFile {
 public:
  TempFile(const std::filesystem::path& given, std::string_view bytes) {
    // Errors creating the folder are ignored here; mkstemp then fails and reports them as a
    // storing failure.
    const std::filesystem::path folder = given.empty() ? std::filesystem::temp_directory_path() : given;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string tmpl = (folder / "workbook-XXXXXX").string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) throw WorkbookError("The workbook could not be stored for reading.");
    path_ = tmpl;
    std::size_t done = 0;
    // write may store fewer bytes than asked, so it loops until every byte is written.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        ::close(fd);
        throw WorkbookError("The workbook could not be stored for reading.");
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  ~TempFile() {
    std::error_code ec;
    // Removal errors are ignored so the destructor never throws.
    std::filesystem::remove(path_, ec);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class XlsBook {
 public:
  // file_ is constructed before the body, so the temporary file exists when freexl opens it, and
  // is removed again if the body throws.
  XlsBook(std::string_view bytes, const std::filesystem::path& tempFolder) : file_(tempFolder, bytes) {
    const int rc = freexl_open(file_.path().c_str(), &h_);
    if (rc != FREEXL_OK) {
      if (holdsEncryptedPackage(bytes)) throw WorkbookError(kEncrypted);
      throw WorkbookError("The file is no readable workbook.");
    }
    unsigned int info = 0;
    if (freexl_get_info(h_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
      throw WorkbookError(kEncrypted);
    unsigned int count = 0;
    freexl_get_info(h_, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count; ++i) {
      const char* name = nullptr;
      // A sheet whose name cannot be read is kept as an empty name, so indexes still match
      // freexl's sheet numbers.
      names_.emplace_back(freexl_get_worksheet_name(h_, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
                              ? name
                              : "");
    }
  }
  ~XlsBook() {
    if (h_) freexl_close(h_);
  }
  XlsBook(const XlsBook&) = delete;
  XlsBook& operator=(const XlsBook&) = delete;

  const std::vector<std::string>& names() const { return names_; }

  void read(std::size_t sheet, const RowSink& sink, const Limits& limits) {
    if (freexl_select_active_worksheet(h_, static_cast<unsigned short>(sheet)) != FREEXL_OK)
      throw WorkbookError("The workbook is damaged: its sheet cannot be read.");
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h_, &rows, &cols) != FREEXL_OK)
      throw WorkbookError("The workbook is damaged: its sheet cannot be read.");
    // The declared dimensions are checked before any cell is read, so an oversized sheet fails
    // without producing rows.
    if (rows > limits.maxRows)
      throw WorkbookError("The sheet has more than " + std::to_string(limits.maxRows) + " rows and is not read.");
    if (cols > limits.maxColumns)
      throw WorkbookError("The sheet has more than " + std::to_string(limits.maxColumns) + " columns and is not read.");
    std::vector<std::string> cells;
    for (unsigned int r = 0; r < rows; ++r) {
      cells.clear();
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        // Cells that cannot be read, or whose text is empty, are left out and keep their column
        // empty.
        if (freexl_get_cell_value(h_, r, c, &v) != FREEXL_OK) continue;
        std::string text;
        switch (v.type) {
          case FREEXL_CELL_INT: text = std::to_string(v.value.int_value); break;
          case FREEXL_CELL_DOUBLE: text = numberText(v.value.double_value); break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          // Dates and times arrive from freexl as text and are passed through as given.
          case FREEXL_CELL_TIME: text = v.value.text_value ? v.value.text_value : ""; break;
          default: break;
        }
        if (text.empty()) continue;
        if (cells.size() <= c) cells.resize(static_cast<std::size_t>(c) + 1);
        cells[c] = std::move(text);
      }
      if (!cells.empty()) sink(r, cells);
    }
  }

 private:
  TempFile file_;
  const void* h_ = nullptr;
  std::vector<std::string> names_;
};

enum class Format { Xlsx, Xls };

Format formatOf(std::string_view bytes) {
  // The zip check comes first, so a compound file is only considered when the bytes are not a zip
  // package.
  if (isZip(bytes)) return Format::Xlsx;
  if (isCompoundFile(bytes)) {
    // A compound file holding the encrypted-package stream is a protected .xlsx, not an .xls.
    if (holdsEncryptedPackage(bytes)) throw WorkbookError(kEncrypted);
    return Format::Xls;
  }
  throw WorkbookError("The file is no readable workbook.");
}

}  // namespace

NameKind kindOfName(std::string_view fileName) {
  const std::string n = lower(fileName);
  // Any name containing "xls" counts as a workbook, whatever its extension; of those only names
  // ending in ".xlsb" are set apart.
  if (n.find("xls") == std::string::npos) return NameKind::Other;
  if (n.ends_with(".xlsb")) return NameKind::BinaryWorkbook;
  return NameKind::Workbook;
}

std::vector<std::string> sheetNames(std::string_view bytes, const std::filesystem::path& tempFolder,
                                    const Limits& limits) {
  if (formatOf(bytes) == Format::Xls) return XlsBook(bytes, tempFolder).names();
  Package pkg(bytes, limits);
  return readWorkbookInfo(pkg).names;
}

void readSheet(std::string_view bytes, std::string_view sheet, const RowSink& sink,
               const std::filesystem::path& tempFolder, const Limits& limits) {
  if (formatOf(bytes) == Format::Xls) {
    XlsBook book(bytes, tempFolder);
    book.read(findSheet(book.names(), sheet), sink, limits);
    return;
  }
  Package pkg(bytes, limits);
  const WorkbookInfo info = readWorkbookInfo(pkg);
  // The sheet is looked up before the shared strings and styles are read, so an unknown name fails
  // without that work.
  const std::size_t idx = findSheet(info.names, sheet);
  const std::vector<std::string> strings = readSharedStrings(pkg, info.sharedStrings);
  const std::vector<bool> dateStyles = readDateStyles(pkg, info.styles);
  if (!pkg.has(info.parts[idx]))
    throw WorkbookError("The workbook is damaged: the sheet \"" + info.names[idx] + "\" is missing.");

  SheetState st;
  st.strings = &strings;
  st.dateStyles = &dateStyles;
  st.date1904 = info.date1904;
  st.sink = &sink;
  st.limits = limits;
  ParserHandle ph(&st);
  // The parser is stored after creation so SheetState::fail can stop it from inside a handler.
  st.parser = ph.p;
  XML_SetElementHandler(ph.p, sheetStart, sheetEnd);
  XML_SetCharacterDataHandler(ph.p, sheetText);
  pkg.parse(info.parts[idx], ph.p);
  // A stopped parse returns normally from Package::parse, so the stored error is thrown here.
  if (!st.error.empty()) throw WorkbookError(st.error);
}

std::string numberText(double v) {
  // NaN and infinities give an empty string, which callers treat as an empty cell.
  if (!std::isfinite(v)) return {};
  // Whole numbers print as integers while a double holds every one of them exactly (serials,
  // counts); beyond that the digits past the 17th are noise, and the exponent form says so.
  constexpr double kExact = 9007199254740992.0;   // 2^53
  if (v == std::floor(v) && std::fabs(v) <= kExact) {
    // 3.0 gives "3", and both zeros give "0" rather than "-0".
    if (v == 0) return "0";
    return std::to_string(static_cast<long long>(v));
  }
  char buf[64];
  const auto [p, ec] = std::fabs(v) >= kExact ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                                                : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

namespace {
// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void civilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yy + (m <= 2));
}
}  // namespace

std::string serialDateText(double serial, bool date1904) {
  // Negative, non-finite or too large serials are printed as plain numbers.
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return numberText(serial);
  long long days = static_cast<long long>(std::floor(serial));
  // The fraction of the day is rounded to whole seconds; a serial a hair below the next day rounds
  // to 86400 seconds and rolls over to midnight of that day.
  long long secs = std::llround((serial - static_cast<double>(days)) * 86400.0);
  if (secs >= 86400) {
    ++days;
    secs -= 86400;
  }
  char buf[64];
  // In the 1900 system a serial below 1 is a time alone: 0.75 gives "18:00:00".
  const bool timeOnly = days == 0 && !date1904;
  if (timeOnly) {
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
  }
  // 1900 system: serial 1 is 1900-01-01 and the system counts a 29 February 1900 that never
  // was, so serials from 61 on are one day ahead of the calendar.
  long long fromEpoch;
  if (date1904) fromEpoch = days - 24107;                  // 1904-01-01 is day -24107
  else fromEpoch = days - (days >= 61 ? 25569 : 25568);    // 1899-12-30 / 1899-12-31
  int y;
  unsigned m, d;
  civilFromDays(fromEpoch, y, m, d);
  // A whole-day serial prints the date only; any seconds add the time.
  if (secs == 0) std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld", y, m, d, secs / 3600, secs / 60 % 60,
                  secs % 60);
  return buf;
}

bool isDateFormat(int id, std::string_view code) {
  // Built-in format ids in these ranges always show dates or times, whatever the code says.
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
    return true;
  // Other built-in ids below 164 are never dates; custom codes are scanned.
  if (id < 164 || code.empty()) return false;
  // Leave out quoted texts, escaped characters and bracketed parts (colours, conditions,
  // locales); elapsed times ([h], [mm], [ss]) are times.
  bool dateish = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The character after a backslash, underscore or asterisk is literal and is skipped.
      ++i;
    } else if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string inner = lower(code.substr(i + 1, close - i - 1));
      // "[h]:mm" counts as a time because the bracket holds only h, m or s letters, while
      // "[Red]0.00" stays a number.
      if (!inner.empty() && inner.find_first_not_of("hms") == std::string::npos) dateish = true;
      i = close;
    } else if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') {
      dateish = true;
    } else if (c == ';') {
      break;   // the first section decides
    }
  }
  return dateish;
}

int columnOfRef(std::string_view ref) {
  long col = 0;
  std::size_t i = 0;
  for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i) {
    // Letters are read as a base-26 number with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, and
    // the result 27 is 0-based.
    col = col * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    // References beyond a million columns give -1, which also keeps col far from overflowing.
    if (col > 1'000'000) return -1;
  }
  // A reference with no leading letters gives -1.
  return i == 0 ? -1 : static_cast<int>(col - 1);
}

std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!mem) throw std::runtime_error("zip: cannot create a buffer");
  // Keeping the source stops zip_close from freeing it, so the finished archive can still be read
  // from it afterwards.
  zip_source_keep(mem);
  zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
  if (!za) {
    zip_source_free(mem);
    throw std::runtime_error("zip: cannot open the buffer");
  }
  for (const auto& [name, content] : entries) {
    // The entry data is only referenced, and it is read when zip_close writes the archive, so
    // entries must stay alive until then.
    zip_source_t* s = zip_source_buffer(za, content.data(), content.size(), 0);
    if (!s || zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that zip_file_add refused is still the caller's to free.
      if (s) zip_source_free(s);
      zip_discard(za);
      zip_source_free(mem);
      throw std::runtime_error("zip: cannot add " + name);
    }
  }
  if (zip_close(za) < 0) {
    zip_discard(za);
    zip_source_free(mem);
    throw std::runtime_error("zip: cannot write the archive");
  }
  std::string out;
  zip_stat_t st;
  // The written buffer is read back in full; if it cannot be read, an empty string is returned.
  if (zip_source_stat(mem, &st) == 0 && zip_source_open(mem) == 0) {
    out.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t n = zip_source_read(mem, out.data(), st.size);
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    zip_source_close(mem);
  }
  zip_source_free(mem);
  return out;
}

}  // namespace workbook
