/*
 * Turns a list of per-language records into a text table with one column for each flag set in at
 * least one record. A first pass collects the escaped names, the widest name and the union of the
 * flags; the flag-name table then yields the columns in its own order. Header and record lines are
 * filled-in copies of one blank template, which keeps the bars aligned.
 */
#include "execute/processed_file.h"

#include <algorithm>

#include "text/quoted_text.h"

namespace zavrin::execute {

namespace {

// One entry of the flag-name table; the short name is exactly four bytes.
constexpr ProcessedFileFlagName createPFFN(ProcessedFileFlag flag, std::string_view name,
                                           const char (&shortName)[5]) {
  // The five counts the literal's closing NUL, so a name of another length does not compile.
  return ProcessedFileFlagName{
      flag, name, {shortName[0], shortName[1], shortName[2], shortName[3]}};
}

// Narrowest name field of the table, so that the header cells still line up.
constexpr size_t kMinNameWidth = 2;

}  // namespace

const std::array<ProcessedFileFlagName, 13> ProcessedFileFlagNames{
    createPFFN(UNUSED, "UNUSED", "    "),
    createPFFN(Language_SuccessfullyLoaded, "Language_SuccessfullyLoaded", "SuLD"),
    createPFFN(Language_SuccessNoFallbackSet, "Language_SuccessNoFallbackSet", "SuNF"),
    createPFFN(Language_IsDefault, "Language_IsDefault", "Defa"),
    createPFFN(Load_NotAttempted, "Load_NotAttempted", "LoNA"),
    createPFFN(Load_NotFound, "Load_NotFound", "LoNF"),
    createPFFN(Load_YAML, "Load_YAML", "LoYA"),
    createPFFN(Load_JSON, "Load_JSON", "LoJS"),
    createPFFN(Load_Compiled, "Load_Compiled", "LoCo"),
    createPFFN(Error_DuringProcessing, "Error_DuringProcessing", "Er  "),
    createPFFN(OutputSuccess_CompiledLanguage, "OutputSuccess_CompiledLanguage", "OuCL"),
    createPFFN(OutputSuccess_CompiledDictionary, "OutputSuccess_CompiledDictionary", "OuCD"),
    createPFFN(OutputSuccess_GoDictionaries, "OutputSuccess_GoDictionaries", "OuGD"),
};

std::vector<std::string> CreateFlagTable(const ProcessedFileList& list) {
  // Identifiers as shown: one named in a file (a fallback) may hold control characters.
  std::vector<std::string> shown;
  // Width is counted in bytes after escaping: "de", ESC, "[2J" is 6 bytes but takes 9 as shown.
  size_t nameWidth = kMinNameWidth;
  ProcessedFileFlag present = 0;
  for (const auto& [identifier, file] : list) {
    shown.push_back(text::escapeControls(file->LangIdentifier));
    nameWidth = std::max(nameWidth, shown.back().size());
    present |= file->Flags;
  }
  std::vector<const ProcessedFileFlagName*> columns;
  for (const auto& entry : ProcessedFileFlagNames) {
    if (present & entry.Flag) columns.push_back(&entry);
  }

  // Every line: "|", the name field, "|", then one two-character cell and "|" per column.
  std::string tmpl(columns.size() * 3 + nameWidth + 2, ' ');
  // With a name field of 5 and 9 columns a line has 34 characters: bars at 0 and 6, the first cell
  // at 7 and 8, its bar at 9.
  tmpl[0] = '|';
  tmpl[nameWidth + 1] = '|';
  for (size_t c = 0; c < columns.size(); ++c) tmpl[nameWidth + 4 + 3 * c] = '|';
  auto cell = [nameWidth](size_t c) { return nameWidth + 2 + 3 * c; };

  std::vector<std::string> lines(2, tmpl);
  for (size_t c = 0; c < columns.size(); ++c) {
    const auto& shortName = columns[c]->ShortName;
    lines[0][cell(c)] = shortName[0];
    lines[0][cell(c) + 1] = shortName[1];
    lines[1][cell(c)] = shortName[2];
    lines[1][cell(c) + 1] = shortName[3];
  }
  size_t row = 0;
  for (const auto& [identifier, file] : list) {
    std::string line = tmpl;
    // Both passes walk the same unchanged map, so the row counter pairs each record with its
    // escaped name.
    const std::string& name = shown[row++];
    // No name exceeds the field, so replacing equal lengths never shifts the bars.
    line.replace(1, name.size(), name);
    for (size_t c = 0; c < columns.size(); ++c) {
      if (file->Flags & columns[c]->Flag) line[cell(c)] = '*';
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace zavrin::execute
