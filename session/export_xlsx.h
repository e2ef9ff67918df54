// One-sheet XLSX workbook of every field and record of a dataset, for the forms' export buttons.
//
// Row 1 holds the field names in bold; each record below it is one row, each cell typed by its
// field's type:
//   SmallInt, Integer, LargeInt        number, format "0" (from the 64-bit value)
//   Boolean                            Boolean cell
//   Float, Currency, BCD               number, format "0.00"
//   Date / Time / DateTime             spreadsheet date serial, "yyyy-mm-dd" / "hh:mm:ss" /
//                                      "yyyy-mm-dd hh:mm:ss"
//   anything else (text, memo, AutoInc, Blob, ...)   string cell of the field's display text
// A null field is an empty cell, whatever its type. Values a spreadsheet cannot hold as the typed
// cell fall back to a string cell of the display text, so nothing is silently changed: whole
// numbers beyond +/-2^53 (a spreadsheet number is a double), dates before 1900 or unreadable,
// NaN and infinities. Text longer than a cell's 32,767 characters is cut to that length, and
// invalid UTF-8 bytes become U+FFFD (raw bytes would make the workbook unreadable).
//
// The dataset is walked once from its first record and left after its last one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/session.h"

namespace session {

// The .xlsx file's bytes. libxlsxwriter 1.1 saves only to a named file, so the workbook goes
// through a uniquely named scratch file in `tempDir` (the system temp folder when empty), read
// back and removed before returning or throwing.
// Raises std::invalid_argument for a sheet name a workbook cannot hold (empty, over 31
// characters, any of []:*?/\, not UTF-8) and std::runtime_error when the writer fails or the
// dataset has more records or fields than a sheet holds (1,048,575 rows under the header,
// 16,384 columns).
// Dataset errors (for example a ConversionError from an integer field holding text) propagate.
std::string DataSetToXlsxBytes(data::Dataset& ds, const std::string& sheetName,
                               const std::filesystem::path& tempDir = {});

// A column of an export that shows a grid's columns instead of every field: the field it holds
// and the title its header cell shows.
struct XlsxColumn {
  std::string fieldName;
  std::string title;
};

// As above, with one column per entry of `columns`, in that order, headed by its title. Here an
// auto-increment field is a whole number like the other integer types. Raises DatabaseError for
// a field the dataset does not have.
std::string DataSetToXlsxBytes(data::Dataset& ds, const std::string& sheetName, const std::vector<XlsxColumn>& columns,
                               const std::filesystem::path& tempDir = {});

inline constexpr const char* kXlsxMimeType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// Sends the dataset's workbook to the session's browser as a download named `fileName`. The
// scratch file goes to the server module's temp folder (the system one when there is none or it
// is unset). Errors propagate to the calling handler, and nothing is sent.
void ExportDataSetToXlsx(web::Session& session, data::Dataset& ds, const std::string& sheetName,
                         const std::string& fileName);
void ExportDataSetToXlsx(web::Session& session, data::Dataset& ds, const std::string& sheetName,
                         const std::string& fileName, const std::vector<XlsxColumn>& columns);

}  // namespace session
