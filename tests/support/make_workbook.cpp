/*
 * Produces xlsx bytes by reserving a unique scratch file with mkstemp, letting libxlsxwriter write
 * the workbook to that path, then reading the file back and removing it. sheetXlsx fills a single
 * sheet with text cells through makeXlsx.
 */
#include "tests/support/make_workbook.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::string makeXlsx(const std::function<void(lxw_workbook*)>& build) {
  std::string path = (std::filesystem::temp_directory_path() / "zorv-test-xlsx-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("no scratch file");
  ::close(fd);
  lxw_workbook* wb = workbook_new(path.c_str());
  build(wb);
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("workbook not written");
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(path);
  return ss.str();
}

std::string sheetXlsx(const std::string& sheetName, const std::vector<std::vector<std::string>>& rows) {
  return makeXlsx([&](lxw_workbook* wb) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.c_str());
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (!rows[r][c].empty())
          worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), rows[r][c].c_str(), nullptr);
  });
}

}  // namespace testsupport
