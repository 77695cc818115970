// The report forms for CI and editors, run on a fixture of known counts: GNU lines, the
// JSON document against its schema, the SARIF log against the SARIF 2.1.0 schema, the
// statistics, the exit statuses of the gates, --version; the default report is the same
// with and without the new flags' effects switched off.
#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "support/e2e_support.h"
#include "support/json_schema.h"
#include "text/diagnostic.h"
#include "text/json_value.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::JsonSchemaCheck;
using test_support::Project;
using test_support::readFile;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using text::JsonValue;

JsonValue parsed(const std::string& json) {
  auto value = text::parseJson(json);
  EXPECT_TRUE(value.ok()) << *value.error << "\n" << json;
  return value.value;
}

const JsonValue* member(const JsonValue& object, std::string_view name) {
  for (const auto& m : object.members)
    if (m.first == name) return &m.second;
  return nullptr;
}

JsonValue schema(const std::string& name) {
  return parsed(readFile(fs::path(ZAVRIN_SOURCE_DIR) / "docs/schemas" / name));
}

class ReportForms : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("gate");
  }
};

// fr.yaml lacks Main.Bye and Shop.Closed, has Main.Extra, renames Hello's variable.
const char kGnuReport[] =
    "translations/fr.yaml:7:5: warning: Main.Hello: Variable #1 does not match the default "
    "language [variable-mismatch]\n"
    "translations/fr.yaml:5:1: warning: Main.Bye: Translation is missing from namespace "
    "[missing]\n"
    "translations/fr.yaml:14:3: warning: Main.Extra: Extra translation in namespace [extra]\n"
    "translations/fr.yaml:15:1: warning: Shop.Closed: Translation is missing from namespace "
    "[missing]\n"
    "Success\n";

const char kStatistics[] =
    "--------------------------------------------------------------------------------\n"
    "Statistics:\n"
    "|Lang |IDs|Translated|Missing|Extra|Share|\n"
    "|de   |  6|         6|      0|    0| 100%|\n"
    "|en-US|  6|         6|      0|    0| 100%|\n"
    "|fr   |  6|         4|      2|    1|66.6%|\n";

TEST_F(ReportForms, GnuLinesThenTheStatusLineThenTheStatistics) {
  auto gnu = run({"--format=gnu"});
  EXPECT_EQ(gnu.status, 0);
  EXPECT_EQ(gnu.out, kGnuReport);
  auto withStatistics = run({"--format", "gnu", "--statistics"});
  EXPECT_EQ(withStatistics.out, std::string(kGnuReport) + kStatistics);
  // The text report is today's, the table after it. Statistics read every text file, as
  // -i does (a second run would take the languages from their compiled files).
  auto text = run({"-i"});
  auto textWithStatistics = run({"--statistics"});
  EXPECT_EQ(textWithStatistics.out, text.out + kStatistics);
  EXPECT_THAT(text.out, HasSubstr("Lang “fr”: Main.Hello: Variable #1 does not match"));
}

TEST_F(ReportForms, JsonDocumentFollowsItsSchema) {
  auto result = run({"--format=json", "--min-translated=70"});
  EXPECT_EQ(result.status, 1);
  const JsonValue document = parsed(result.out);
  const JsonValue reportSchema = schema("report.schema.json");
  EXPECT_THAT(JsonSchemaCheck(reportSchema).check(document), IsEmpty()) << result.out;
  EXPECT_EQ(member(document, "status")->text, "success");
  EXPECT_EQ(member(document, "exitStatus")->text, "1");

  const JsonValue& languages = *member(document, "languages");
  ASSERT_EQ(languages.items.size(), 3u);
  const JsonValue& fr = languages.items[2];
  EXPECT_EQ(member(fr, "identifier")->text, "fr");
  EXPECT_EQ(member(fr, "file")->text, "translations/fr.yaml");
  EXPECT_EQ(member(fr, "fallback")->text, "en-US");
  const JsonValue& stats = *member(fr, "statistics");
  EXPECT_EQ(member(stats, "translated")->text, "4");
  EXPECT_EQ(member(stats, "missing")->text, "2");
  EXPECT_EQ(member(stats, "extra")->text, "1");
  EXPECT_EQ(member(stats, "percentTranslated")->text, "66.6");

  const JsonValue& diagnostics = *member(document, "diagnostics");
  ASSERT_EQ(diagnostics.items.size(), 5u);
  // The gate's finding is an error, before the warnings.
  EXPECT_EQ(member(diagnostics.items[0], "code")->text, "min-translated");
  EXPECT_EQ(member(diagnostics.items[0], "language")->text, "fr");
  const JsonValue& missing = diagnostics.items[2];
  EXPECT_EQ(member(missing, "code")->text, "missing");
  EXPECT_EQ(member(missing, "namespace")->text, "Main");
  EXPECT_EQ(member(missing, "id")->text, "Bye");
  EXPECT_EQ(member(missing, "line")->text, "5");
  EXPECT_EQ(member(missing, "column")->text, "1");

  // The schema lists exactly the codes there are.
  std::set<std::string> inSchema;
  const JsonValue* definitions = member(reportSchema, "definitions");
  const JsonValue* diagnostic = member(*definitions, "diagnostic");
  for (const JsonValue& code :
       member(*member(*member(*diagnostic, "properties"), "code"), "enum")->items)
    inSchema.insert(code.text);
  std::set<std::string> codes;
  for (const auto& info : text::diagnosticCodes()) codes.insert(std::string(info.name));
  EXPECT_EQ(inSchema, codes);

  // The check does find a fault.
  JsonValue broken = document;
  broken.members.erase(broken.members.begin());
  EXPECT_THAT(JsonSchemaCheck(reportSchema).check(broken), Not(IsEmpty()));
}

TEST_F(ReportForms, SarifLogFollowsTheSarifSchemaWithOneRulePerCode) {
  auto result = run({"--format=sarif"});
  EXPECT_EQ(result.status, 0);
  const JsonValue log = parsed(result.out);
  EXPECT_THAT(JsonSchemaCheck(schema("sarif-2.1.0-rtm.5.json")).check(log), IsEmpty())
      << result.out;
  const JsonValue& sarifRun = member(log, "runs")->items.at(0);
  const JsonValue& rules = *member(*member(*member(sarifRun, "tool"), "driver"), "rules");
  ASSERT_EQ(rules.items.size(), text::diagnosticCodes().size());
  const JsonValue& results = *member(sarifRun, "results");
  ASSERT_EQ(results.items.size(), 4u);
  const JsonValue& extra = results.items[2];
  EXPECT_EQ(member(extra, "ruleId")->text, "extra");
  const size_t index = std::stoul(member(extra, "ruleIndex")->text);
  EXPECT_EQ(member(rules.items.at(index), "id")->text, "extra");
  const JsonValue& location = *member(member(extra, "locations")->items.at(0), "physicalLocation");
  EXPECT_EQ(member(*member(location, "artifactLocation"), "uri")->text, "translations/fr.yaml");
  EXPECT_EQ(member(*member(location, "region"), "startLine")->text, "14");
  EXPECT_EQ(member(*member(location, "region"), "startColumn")->text, "3");
}

TEST_F(ReportForms, GatesDecideTheExitStatusAndTheOutputsAreStillWritten) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* line;  // printed for a failed gate, or nullptr
  };
  const Case cases[] = {
      {{}, 0, nullptr},
      {{"--strict"}, 1, nullptr},
      {{"--min-translated=66"}, 0, nullptr},
      {{"--min-translated", "66.7"},
       1,
       "Lang “fr”: 66.6% translated, below the minimum of 66.7%\n"},
      // The minimum as given, never cut to look like the share below it.
      {{"--min-translated=66.67"},
       1,
       "Lang “fr”: 66.6% translated, below the minimum of 66.67%\n"},
      {{"--min-translated=100", "--format=gnu"},
       1,
       "translations/fr.yaml: error: 66.6% translated, below the minimum of 100% "
       "[min-translated]\n"},
      {{"--format=xml"},
       2,
       "invalid argument \"xml\" for \"--format\" flag: must be text, gnu, "
       "json, sarif or github\n"},
      {{"--min-translated=101"}, 2, nullptr},
      {{"--min-translated=half"}, 2, nullptr},
  };
  for (const Case& c : cases) {
    fs::remove_all(path("compiled"));
    fs::create_directories(path("compiled"));
    auto result = run(c.args);
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(result.status, c.status) << label << "\n" << result.out << result.err;
    if (c.line) {
      EXPECT_THAT(result.out, HasSubstr(c.line)) << label;
    }
    EXPECT_EQ(fs::exists(path("compiled/fr.gtr.gz")), c.status != 2) << label;
  }
  // A --strict run without warnings passes.
  fs::remove(path("translations/fr.yaml"));
  EXPECT_EQ(run({"--strict", "--min-translated=100"}).status, 0);
}

// File mode and -s keep their one status line in the plain text form; any other form, a
// gate or the statistics give the report of the languages they processed.
TEST_F(ReportForms, FileModesReportInEveryFormAndFailTheGates) {
  ASSERT_EQ(run({}).status, 0);  // the compiled dictionary that -s needs
  EXPECT_EQ(run({"fr"}).out, "Success\n");
  EXPECT_EQ(run({"-s", "fr"}).out, "Success\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the whole standard output, or empty
    const char* line;  // a line it holds, or nullptr
  };
  const std::string gateLine = "Lang “fr”: 66.6% translated, below the minimum of 70%\n";
  const Case cases[] = {
      {{"fr"}, 0, "Success\n", nullptr},
      {{"--strict", "fr"}, 1, "", "\nMain.Bye: Translation is missing from namespace\n"},
      {{"--format=gnu", "fr"}, 0, kGnuReport, nullptr},
      {{"--format=gnu", "--strict", "-s", "fr"}, 1, kGnuReport, nullptr},
      {{"-s", "--min-translated=70", "fr"}, 1, "", gateLine.c_str()},
      {{"-f", "--strict", "fr"}, 1, "", "\nMain.Bye: Translation is missing from namespace\n"},
      {{"-f", "--min-translated=70", "fr"}, 1, "", gateLine.c_str()},
      {{"-f", "--min-translated=60", "--format=gnu", "fr"}, 0, kGnuReport, nullptr},
  };
  for (const Case& c : cases) {
    auto result = run(c.args);
    std::string label;
    for (const std::string& arg : c.args) label += arg + " ";
    EXPECT_EQ(result.status, c.status) << label << "\n" << result.out << result.err;
    if (!c.out.empty()) {
      EXPECT_EQ(result.out, c.out) << label;
    }
    if (c.line) {
      EXPECT_THAT(result.out, HasSubstr(c.line)) << label;
    }
  }

  const JsonValue reportSchema = schema("report.schema.json");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--format=json", "fr"},
        std::vector<std::string>{"--format=json", "-s", "fr"},
        std::vector<std::string>{"--format=json", "-f", "fr"}}) {
    auto result = run(args);
    const JsonValue document = parsed(result.out);
    EXPECT_THAT(JsonSchemaCheck(reportSchema).check(document), IsEmpty()) << result.out;
    const JsonValue& diagnostics = *member(document, "diagnostics");
    ASSERT_EQ(diagnostics.items.size(), 4u) << args[1];
    EXPECT_EQ(member(diagnostics.items[1], "file")->text, "translations/fr.yaml");
    EXPECT_EQ(member(diagnostics.items[1], "line")->text, "5");
  }
}

// A fallback without a text file is the referring language's fault, as in directory mode.
TEST_F(ReportForms, MissingFallbackFileNamesTheReferringFile) {
  std::string fr = readFile(path("translations/fr.yaml"));
  fr.insert(fr.find("Main:"), "  FallbackLanguage: zz\n");
  test_support::writeFile(path("translations/fr.yaml"), fr);
  const char kLine[] =
      "translations/fr.yaml: error: File for “zz” was not found starting from “fr” [fallback]\n";
  auto fileMode = run({"-f", "--format=gnu", "fr"});
  EXPECT_EQ(fileMode.status, 1);
  EXPECT_THAT(fileMode.out, HasSubstr(kLine));
  // The text form is today's.
  EXPECT_THAT(run({"-f", "fr"}).out,
              StartsWith("Errors: File for “zz” was not found starting from “fr”\n"));
}

// Extra counts every entry the dictionary lacks: an extra ID, and each ID of an extra
// namespace.
TEST_F(ReportForms, StatisticsCountTheIdsOfAnExtraNamespace) {
  std::string fr = readFile(path("translations/fr.yaml"));
  test_support::writeFile(path("translations/fr.yaml"), fr + "Old:\n  Gone: a\n  Lost: b\n");
  const JsonValue document = parsed(run({"--format=json"}).out);
  const JsonValue& stats = *member(member(document, "languages")->items.at(2), "statistics");
  EXPECT_EQ(member(stats, "extra")->text, "3");
  EXPECT_THAT(run({"-i", "--statistics"}).out, HasSubstr("|fr   |  6|         4|      2|    3|66.6%|\n"));
}

// A plain text run keeps no second, located record of each warning: a language with many
// missing and extra entries costs what it did before the machine-readable forms.
TEST(ReportMemory, PlainTextRunsKeepNoLocatedWarnings) {
#ifndef ZAVRIN_SANITIZED
  test_support::TempDir dir{"zavrin-e2e-memory"};
  test_support::writeFile(dir.path() / "settings-zavrin.json",
                          "{\"DefaultLanguage\": \"en\", \"InputPath\": \"tr\", "
                          "\"CompressCompiled\": false}\n");
  fs::create_directories(dir.path() / "compiled");
  fs::create_directories(dir.path() / "const");
  // 200000 IDs; de translates a quarter and adds 100000 extra: 250000 warnings.
  constexpr int kNamespaces = 20, kIds = 10000;
  const std::string settings = "  LanguageName: x\n  MissingPluralRule: m\n";
  std::string en = "Settings:\n  LanguageIdentifier: en\n" + settings;
  std::string de = "Settings:\n  LanguageIdentifier: de\n" + settings;
  for (int n = 0; n < kNamespaces; ++n) {
    const std::string space = "N" + std::to_string(n) + ":\n";
    en += space;
    de += space;
    for (int i = 0; i < kIds; ++i) en += "  A" + std::to_string(i) + ": Text number " + std::to_string(i) + "\n";
    for (int i = 0; i < kIds / 4; ++i) de += "  A" + std::to_string(i) + ": Text\n";
    for (int i = 0; i < kIds / 2; ++i) de += "  B" + std::to_string(i) + ": Text\n";
  }
  test_support::writeFile(dir.path() / "tr/en.yaml", en);
  test_support::writeFile(dir.path() / "tr/de.yaml", de);
  test_support::RunOptions options;
  options.cwd = dir.path();
  options.timeoutSeconds = 60;
  auto result = test_support::runZavrin({"-i"}, options);
  ASSERT_EQ(result.status, 0) << result.err;
  // About 220 MiB here; a located copy of every warning took 70 MiB more.
  EXPECT_LT(result.peakRssKb, 256 * 1024) << "peak RSS in KiB";
#endif
}

TEST_F(ReportForms, GithubCommandsAndVersion) {
  auto result = run({"--format=github"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out,
              StartsWith("::warning file=translations/fr.yaml,line=7,col=5,title=variable-mismatch"
                         "::Main.Hello: Variable #1 does not match the default language\n"));
  EXPECT_THAT(result.out, HasSubstr("\nSuccess\n"));

  // --lint reads every text file, as -i does, and adds its own findings after the others.
  EXPECT_EQ(run({"--lint"}).out,
            run({"-i"}).out +
                "Main.Hello.^: The text uses “Nom”, which the default language's text does not "
                "use: remove it or check the name\n"
                "Main.Hello.^: The text leaves out “Name”, which the default language's text "
                "uses: add “{{.Name}}”\n");

  auto version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, StartsWith("zavrin "));
  // The second line names the CLDR release of the plural rules.
  EXPECT_THAT(version.out, ::testing::EndsWith("\nCLDR 48.2.0\n"));
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 2);
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace zavrin::e2e

namespace zavrin::e2e {
namespace {

TEST(ReportCodes, EveryCodeIsInTheGuide) {
  const std::string guide = test_support::readFile(std::filesystem::path(ZAVRIN_SOURCE_DIR) /
                                                   "docs/translation-files.md");
  for (const auto& info : text::diagnosticCodes()) {
    EXPECT_NE(guide.find("`" + std::string(info.name) + "`"), std::string::npos)
        << info.name << " is not in docs/translation-files.md";
  }
}

}  // namespace
}  // namespace zavrin::e2e
