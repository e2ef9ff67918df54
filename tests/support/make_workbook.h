// Workbooks for tests, written by libxlsxwriter (through a scratch file) and returned as bytes.
#pragma once

#include <xlsxwriter.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

std::string makeXlsx(const std::function<void(lxw_workbook*)>& build);

// One sheet of text cells, row by row ("" leaves a cell empty).
std::string sheetXlsx(const std::string& sheetName, const std::vector<std::vector<std::string>>& rows);

}  // namespace testsupport
