// Keeps docs/translation-files.md true to the code: its table of messages against the message
// texts of the source files that produce what a translator can meet, and its complete example
// against the project in tests/data/guide, which must compile.
//
// The code builds messages by joining string literals with names and numbers, so the message
// texts are taken from the string literals of those files. Every literal with a word in it
// must appear in the guide's table (written there with %s and %d where the code inserts a
// name or a number), unless it is listed below as not being a message; and every fixed piece
// of every message in the table's first column must still be found in a literal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e_support.h"
#include "text/utf8.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Project;
using test_support::readFile;
using test_support::RunResult;

const fs::path kSource = ZAVRIN_SOURCE_DIR;
const fs::path kGuide = kSource / "docs" / "translation-files.md";
constexpr char kTableSection[] = "## 11 Messages";

// The files whose messages reach a person who writes or runs translation files, each with
// the literals in it that are not messages (names, keys, internal failures the tool never
// shows). SetFallback's own messages (fallback.cpp) are left out: the driver links only a
// language to the file its setting names, against the one dictionary, so they cannot occur.
const std::map<std::string, std::set<std::string>> kMessageSources = {
    {"src/model/byte_stream.cpp", {}},
    {"src/text/text_position.cpp", {}},
    {"src/text/text_file.cpp", {}},
    {"src/text/yaml_reader.cpp",
     {"tag:yaml.org,2002:", "Yes", "TOP", "null", "bool", "int", "float", "merge", "binary",
      // libyaml gave no description of its own
      "unknown error"}},
    {"src/text/json_reader.cpp", {"true", "false", "null", "TOP"}},
    {"src/compiler/dictionary_builder.cpp",
     {"Settings",
      // the hash is computed into memory and cannot fail
      "Could not compute the dictionary hash: "}},
    {"src/compiler/language_assembly.cpp",
     {"Settings", "LanguageIdentifier", "LanguageName", "MissingPluralRule", "FallbackLanguage",
      // only for a dictionary handed in by a program, never by the tool
      "Given dictionary is inconsistent in namespace ",
      "Given dictionary must have been created through translation text file"}},
    {"src/compiler/translation_values.cpp", {"PluralCount"}},
    {"src/compiler/rule_text.cpp", {}},
    {"src/compiler/plural_rule.cpp", {}},
    {"src/compiler/category_checks.cpp", {}},
    {"src/compiler/embedded_chains.cpp", {}},
    {"src/compiler/lint.cpp", {"Settings", "PluralCount"}},
    {"src/compiler/lint_yaml.cpp", {}},
    {"src/compiler/lint_text.cpp", {}},
    {"src/compiler/lint_names.cpp",
     {"FallbackLanguage", "LanguageIdentifier", "LanguageName", "MissingPluralRule"}},
    {"src/model/compiled_headers.cpp", {}},
    {"src/execute/language_files.cpp",
     {// compile-time checks and misuses of the loading functions, which the driver avoids
      "Translation soft limits could overflow dictionary to >4GB",
      "Translation soft limits could overflow to >4GB",
      "The dictionary has not been loaded yet. You must first call LanguageTextFile.LoadDefault() "
      "or LanguageBinaryFile.LoadDictionary()",
      "Invalid LanguageTextFile type given",
      "The dictionary was already loaded. You can load this language through "
      "LanguageTextFile.Load()",
      "The default language built no dictionary",
      "Only compiled dictionaries can be loaded through this function", "Dictionary already loaded",
      "The language has no dictionary",
      // a sink that takes fewer bytes than it is given without saying why: none of ours does
      "Could not write the compressed file: Short write of the gzip stream"}},
    {"src/format/file_stream.cpp", {"File already closed",
      // the letters of temporary file names
      "abcdefghijklmnopqrstuvwxyz0123456789"}},
    {"src/execute/process_file.cpp", {"dictionary", "variables", "yaml", "json"}},
    {"src/execute/compiled_input.cpp",
     {"dictionary", "variables",
      // recognised, never shown: a file compiled against another dictionary is recompiled
      " Dictionary does not match"}},
    {"src/execute/directory_mode.cpp", {}},
    {"src/execute/stale_outputs.cpp", {"dictionary", "variables"}},
    {"src/execute/file_mode.cpp", {}},
    {"src/execute/fallback_links.cpp", {}},
    {"src/go/go_writer.cpp",
     {// misuses of the generator, which the driver avoids
      "Language.SetFallback() was not called on this language",
      "Only the default language file can be used to write go dictionary files",
      "Can only compile to go dictionaries when default language was read from translation text "
      "files"}},
};

struct Literal {
  std::string text;  // escapes resolved; adjacent literals joined as the compiler joins them
  int line = 0;
};

// The string literals of a C++ source file, outside comments, character literals and
// preprocessor lines.
std::vector<Literal> stringLiterals(const std::string& src) {
  std::vector<Literal> found;
  int line = 1;
  bool joinable = false;  // only white space and comments since the last literal ended
  bool lineStart = true;
  size_t i = 0;
  const size_t n = src.size();
  while (i < n) {
    const char c = src[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (lineStart && c == '#') {  // a preprocessor line, with its continuations
      while (i < n && !(src[i] == '\n' && src[i - 1] != '\\')) ++i;
      continue;
    }
    lineStart = false;
    if (src.compare(i, 2, "//") == 0) {
      while (i < n && src[i] != '\n') ++i;
      continue;
    }
    if (src.compare(i, 2, "/*") == 0) {
      size_t end = src.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      line += static_cast<int>(std::count(src.begin() + i, src.begin() + end, '\n'));
      i = end;
      continue;
    }
    if (c == '\'') {
      // A digit separator (1'000) stands between digits; otherwise a character literal.
      if (i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1]))) {
        ++i;
        continue;
      }
      ++i;
      while (i < n && src[i] != '\'') i += src[i] == '\\' ? 2 : 1;
      ++i;
      joinable = false;
      continue;
    }
    if (c == '"') {
      std::string text;
      const int startLine = line;
      if (i > 0 && src[i - 1] == 'R') {  // raw literal R"delim( ... )delim"
        const size_t open = src.find('(', i);
        const std::string close = ")" + src.substr(i + 1, open - i - 1) + "\"";
        const size_t end = src.find(close, open);
        text = src.substr(open + 1, end - open - 1);
        line += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        i = end + close.size();
      } else {
        ++i;
        while (i < n && src[i] != '"') {
          if (src[i] != '\\') {
            text += src[i++];
            continue;
          }
          const char e = src[i + 1];
          i += 2;
          switch (e) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            case '0': text += '\0'; break;
            case 'x': {
              size_t k = i;
              while (k < n && std::isxdigit(static_cast<unsigned char>(src[k]))) ++k;
              text += static_cast<char>(std::stoul(src.substr(i, k - i), nullptr, 16));
              i = k;
              break;
            }
            case 'u':
            case 'U': {
              const size_t digits = e == 'u' ? 4 : 8;
              text::appendUtf8(
                  text, static_cast<uint32_t>(std::stoul(src.substr(i, digits), nullptr, 16)));
              i += digits;
              break;
            }
            default: text += e;
          }
        }
        ++i;
      }
      if (joinable && !found.empty()) {
        found.back().text += text;
      } else {
        found.push_back({text, startLine});
      }
      joinable = true;
      continue;
    }
    joinable = false;
    ++i;
  }
  return found;
}

// A literal worth checking holds a word: three ASCII letters in a row.
bool hasWord(const std::string& text) {
  int run = 0;
  for (unsigned char c : text) {
    run = std::isalpha(c) ? run + 1 : 0;
    if (run == 3) return true;
  }
  return false;
}

struct TableRow {
  std::string message;            // the first column's code span
  std::vector<std::string> code;  // every code span of the row
  int line = 0;
};

// The rows of every table in the guide's message section.
std::vector<TableRow> guideRows() {
  std::vector<TableRow> rows;
  std::istringstream in(readFile(kGuide));
  std::string line;
  int number = 0;
  bool inSection = false;
  const std::regex span("`([^`]+)`");
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("## ", 0) == 0) inSection = line == kTableSection;
    if (!inSection || line.rfind("| `", 0) != 0) continue;
    // Inside a table a code span writes "|" as "\|".
    std::string unescaped;
    for (size_t k = 0; k < line.size(); ++k) {
      if (line[k] == '\\' && k + 1 < line.size() && line[k + 1] == '|') continue;
      unescaped += line[k];
    }
    TableRow row;
    row.line = number;
    for (auto it = std::sregex_iterator(unescaped.begin(), unescaped.end(), span);
         it != std::sregex_iterator(); ++it) {
      row.code.push_back((*it)[1]);
    }
    row.message = row.code.front();
    rows.push_back(std::move(row));
  }
  return rows;
}

// The fixed pieces of a message as the table writes it: the text between its placeholders
// (“%s” counts as one, since the code adds the quotes together with the name), without the
// spaces and colons at their ends.
std::vector<std::string> fixedPieces(const std::string& message) {
  static const std::regex placeholder("“%s”|%s|%d");
  std::vector<std::string> pieces;
  std::sregex_token_iterator it(message.begin(), message.end(), placeholder, -1), end;
  for (; it != end; ++it) {
    // The code may add the spaces and colons around a name together with it.
    std::string piece = *it;
    const size_t first = piece.find_first_not_of(" :");
    if (first == std::string::npos) continue;
    piece = piece.substr(first, piece.find_last_not_of(" :") - first + 1);
    if (hasWord(piece)) pieces.push_back(piece);
  }
  return pieces;
}

TEST(GuideMessages, TableHasEveryMessageOfTheCode) {
  const std::vector<TableRow> rows = guideRows();
  ASSERT_GT(rows.size(), 50u) << "no message table found under “" << kTableSection << "” in "
                              << kGuide;
  for (const auto& [file, notMessages] : kMessageSources) {
    const std::string src = readFile(kSource / file);
    ASSERT_FALSE(src.empty()) << file << " is listed as a message source but cannot be read";
    for (const Literal& literal : stringLiterals(src)) {
      if (!hasWord(literal.text) || notMessages.count(literal.text)) continue;
      const bool listed = std::any_of(rows.begin(), rows.end(), [&](const TableRow& row) {
        return std::any_of(row.code.begin(), row.code.end(), [&](const std::string& code) {
          return code.find(literal.text) != std::string::npos;
        });
      });
      EXPECT_TRUE(listed) << file << ":" << literal.line << ": the message text “" << literal.text
                          << "” is missing from the guide's table (docs/translation-files.md, "
                             "section “11 Messages”). Add the message there, written with %s and "
                             "%d where the code inserts a name or a number; or, if a translator "
                             "can never see it, list it for this file in kMessageSources of "
                             "tests/translator_messages_test.cpp.";
    }
  }
}

TEST(GuideMessages, TableHasNoMessageTheCodeLacks) {
  std::vector<std::string> literals;
  for (const auto& [file, notMessages] : kMessageSources) {
    for (Literal& literal : stringLiterals(readFile(kSource / file)))
      literals.push_back(std::move(literal.text));
  }
  for (const TableRow& row : guideRows()) {
    for (const std::string& piece : fixedPieces(row.message)) {
      const bool found = std::any_of(literals.begin(), literals.end(), [&](const std::string& l) {
        return l.find(piece) != std::string::npos;
      });
      EXPECT_TRUE(found) << "docs/translation-files.md:" << row.line << ": the guide lists “"
                         << row.message << "”, but no message source has the text “" << piece
                         << "”: the message changed or is gone. Update the table to the "
                            "code's wording, or remove the row.";
    }
  }
}

// The scanner itself: adjacent literals join, comments and character literals are skipped,
// escapes are resolved.
TEST(GuideMessages, LiteralScannerReadsWhatTheCompilerReads) {
  const std::string src =
      "#include \"not/a/message.h\"\n"
      "// \"in a comment\"\n"
      "auto a = '\"'; int n = 1'000'000;\n"
      "x(\"first \"\n  \"second\" /* \"skipped\" */ + y + \"\\u201Cq\\u201D \\\\ \\x41\");\n"
      "z(R\"(raw \"text\")\");\n";
  const std::vector<Literal> literals = stringLiterals(src);
  ASSERT_EQ(literals.size(), 3u);
  EXPECT_EQ(literals[0].text, "first second");
  EXPECT_EQ(literals[0].line, 4);
  EXPECT_EQ(literals[1].text, "“q” \\ A");
  EXPECT_EQ(literals[2].text, "raw \"text\"");
  EXPECT_EQ(fixedPieces("Namespace “%s” not found in language file"),
            (std::vector<std::string>{"Namespace", "not found in language file"}));
}

// The project written from the guide alone compiles; its two main files are the guide's
// complete example, word for word.
class GuideProject : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("guide");
  }
};

TEST_F(GuideProject, CompilesAsTheGuideSays) {
  const std::string guide = readFile(kGuide);
  for (const char* file : {"translations/en-US.yaml", "translations/fr.yaml"}) {
    const std::string block = "```yaml\n" + readFile(path(file)) + "```";
    EXPECT_NE(guide.find(block), std::string::npos)
        << "the guide's complete example no longer shows tests/data/guide/" << file;
  }

  const RunResult result = run({"-t=false"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "Success\n" + std::string(80, '-') +
                "\nWarnings:\n"
                "Lang “ar”: General.AppName: Translation is missing from namespace\n"
                "General.On: Translation is missing from namespace\n"
                "Album.Summary: Translation is missing from namespace\n");
  for (const char* output :
       {"compiled/en-US.gtr.gz", "compiled/fr.gtr.gz", "compiled/pl.gtr.gz", "compiled/ar.gtr.gz",
        "compiled/ru.gtr.gz", "compiled/ja.gtr.gz", "compiled/dictionary.gtr.gz", "compiled/variables.gtr.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(path(output))) << output;
  }
  // The comments are rendered back from the compiled texts, records included.
  const std::string album = readFile(path("const/Album/TranslationIDs.go"));
  EXPECT_NE(album.find("\t/*Summary = {{.Owner}}'s album, {{*General.Photos}}, {{.Size|.1}} MB, "
                       "since {{.Created!%Y-%m-%d}}\n"
                       "\tVariableOrder = Owner[String], Size[Floating], Created[DateTime]*/\n"
                       "\tSummary translate.TransIndex = iota + 4\n"),
            std::string::npos)
      << album;
  const std::string general = readFile(path("const/General/TranslationIDs.go"));
  EXPECT_NE(general.find("\tOn\n"), std::string::npos) << general;
}

}  // namespace
}  // namespace zavrin::e2e
