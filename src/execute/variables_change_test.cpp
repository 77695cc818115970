// Whether a run changes the variables: the compiled variable dictionary compared byte for
// byte with the default language's (plain or gzip, with a bounded read of a file that
// claims more), and a translation file older than that dictionary no longer up to date.
#include "execute/variables_change.h"

#include <sys/stat.h>

#include "execute/language_files.h"
#include "format/gzip_stream.h"
#include "support/driver_test_support.h"

namespace zavrin::execute {
namespace {

namespace fs = std::filesystem;
using test_support::DriverTest;
using test_support::yamlLanguage;

class VariablesChangeTest : public DriverTest {
 protected:
  // The default language with one translation that declares `declarations`.
  std::shared_ptr<model::Language> defaultWith(const std::string& declarations) {
    newRun();
    const std::string text =
        yamlLanguage("en-US", "", {"Total:\n" + declarations + "    \"^\": \"{{.Amount}}\""});
    model::MemorySource source(text);
    auto loaded = LanguageTextFileYAML.LoadDefault(run_.dictionary, source, {});
    EXPECT_FALSE(loaded.error.has_value()) << *loaded.error;
    return loaded.lang;
  }
  // The plain bytes of `lang`'s variable dictionary.
  static std::string variablesOf(const model::Language& lang) {
    model::StringSink sink;
    EXPECT_EQ(SaveGTRVarsDict(lang, sink, false), std::nullopt);
    return sink.bytes();
  }
};

TEST_F(VariablesChangeTest, OnlyTheSameBytesCountAsUnchanged) {
  const auto lang = defaultWith("    Amount: Floating\n    Order: Integer\n");
  const std::string same = variablesOf(*lang);
  const std::string swapped =
      variablesOf(*defaultWith("    Order: Integer\n    Amount: Floating\n"));
  ASSERT_NE(same, swapped);
  struct Case {
    const char* name;
    bool compressed;
    std::optional<std::string> bytes;  // of compiled/variables.gtr[.gz]; none: no file
    bool unchanged;
  } cases[] = {
      {"plain, the same", false, same, true},
      {"gzip, the same", true, format::gzipCompress(same).value, true},
      {"declarations swapped", false, swapped, false},
      {"one byte more", false, same + '\0', false},
      {"one byte less", false, same.substr(0, same.size() - 1), false},
      {"gzip, one byte more", true, format::gzipCompress(same + '\0').value, false},
      {"gzip claiming far more", true, format::gzipCompress(std::string(1 << 20, 'V')).value,
       false},
      {"not gzip", true, same, false},
      {"no file", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    settings_.CompressCompiled = c.compressed;
    const std::string name = c.compressed ? "compiled/variables.gtr.gz" : "compiled/variables.gtr";
    fs::remove(path("compiled/variables.gtr"));
    fs::remove(path("compiled/variables.gtr.gz"));
    if (c.bytes) {
      write(name, *c.bytes);
      setMtime(name, 1000, 5);
    }
    const auto time = unchangedVariablesTime(settings_, *lang);
    EXPECT_EQ(time.has_value(), c.unchanged) << c.name;
    if (c.unchanged && time) {
      EXPECT_EQ(*time, 1000LL * 1'000'000'000 + 5) << c.name;
    }
  }
  // A directory of that name is no variable dictionary.
  settings_.CompressCompiled = false;
  fs::remove(path("compiled/variables.gtr"));
  fs::create_directory(path("compiled/variables.gtr"));
  EXPECT_FALSE(unchangedVariablesTime(settings_, *lang).has_value());
}

TEST_F(VariablesChangeTest, ATimeInTheFutureIsNotKept) {
  const auto lang = defaultWith("    Amount: Floating\n");
  settings_.CompressCompiled = false;
  write("compiled/variables.gtr", variablesOf(*lang));
  const time_t later = time(nullptr) + 100000;
  setMtime("compiled/variables.gtr", later);
  const auto time = unchangedVariablesTime(settings_, *lang);
  ASSERT_TRUE(time.has_value());
  EXPECT_LT(*time, static_cast<int64_t>(later) * 1'000'000'000);
}

TEST_F(VariablesChangeTest, ATranslationOlderThanTheVariablesIsNotUpToDate) {
  settings_.DefaultLanguage = "en-US";
  const format::FileStatus text{true, false, true, 1000, 10, std::nullopt};
  const auto compiledAt = [](int64_t mtime) {
    return format::FileStatus{true, false, true, mtime, 10, std::nullopt};
  };
  const ProcessedFile fr = record("fr", "fr.yaml");
  const ProcessedFile en = record("en-US", "en-US.yaml");
  // No variable dictionary: only the text's time counts.
  EXPECT_TRUE(translationIsUpToDate(settings_, fr, compiledAt(1000), text));
  EXPECT_FALSE(translationIsUpToDate(settings_, fr, compiledAt(999), text));
  write("compiled/variables.gtr.gz", "VTR");
  setMtime("compiled/variables.gtr.gz", 0, 2000);
  EXPECT_TRUE(translationIsUpToDate(settings_, fr, compiledAt(2000), text));
  EXPECT_FALSE(translationIsUpToDate(settings_, fr, compiledAt(1999), text));
  // The default language's own file is made together with the variables, unless those are
  // dated in the future: then it is compiled again, which dates them anew.
  EXPECT_TRUE(translationIsUpToDate(settings_, en, compiledAt(1999), text));
  setMtime("compiled/variables.gtr.gz", time(nullptr) + 100000);
  EXPECT_FALSE(translationIsUpToDate(settings_, en, compiledAt(1999), text));
  format::FileStatus directory = compiledAt(3000);
  directory.isDirectory = true;
  EXPECT_FALSE(translationIsUpToDate(settings_, fr, directory, text));
}

}  // namespace
}  // namespace zavrin::execute
