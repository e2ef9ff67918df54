// The import form's demonstration documents, made in memory: a small two-sheet workbook with
// styled headings, counts, a formula and four charts, and a one-page text document.
#pragma once

#include <filesystem>
#include <string>

namespace tools {

// The .xlsx bytes. libxlsxwriter writes to a named file only: it goes through a scratch file in
// `tempDir` (the system temp folder when empty), removed before returning or throwing.
std::string sampleWorkbook(const std::filesystem::path& tempDir = {});

// The .docx bytes: four paragraphs (a bold 16-point title, two 12-point paragraphs, a bold
// 12-point closing line).
std::string sampleTextDocument();

inline constexpr const char* kDocxMimeType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

}  // namespace tools
