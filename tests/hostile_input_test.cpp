// Hostile input files in a real directory run: alias bombs, deep nesting, NUL and 0xFF
// bytes, invalid UTF-8 in keys, huge values and files full of errors end in a clear error
// within bounded memory; hostile texts and names of the default language give Go files
// that still compile, or a clear error for the name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "model/compiled_headers.h"
#include "support/go_module_check.h"
#include "support/run_binary.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::runZavrin;
using test_support::snapshot;
using test_support::TempDir;
using test_support::writeFile;
using ::testing::HasSubstr;

#ifdef ZAVRIN_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr const char* kSettingsBlockYaml =
    "Settings:\n"
    "  LanguageIdentifier: en\n"
    "  LanguageName: English\n"
    "  MissingPluralRule: \"m\"\n";
constexpr const char* kSettingsBlockJson =
    "{\"Settings\": {\"LanguageIdentifier\": \"en\", \"LanguageName\": \"English\", "
    "\"MissingPluralRule\": \"m\"}";

// The sanitizers' own memory use would drown the program's: checked without them only.
void expectPeakRssBelow(const RunResult& r, long kib) {
  if (!kSanitized) {
    EXPECT_LT(r.peakRssKb, kib) << "peak RSS in KiB";
  }
}

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A directory with the settings file, the input directory "tr" and empty output directories.
class HostileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir_ / "settings-zavrin.json",
              "{\"DefaultLanguage\": \"en\", \"InputPath\": \"tr\", \"GoOutputPath\": \"const\", "
              "\"CompiledOutputPath\": \"compiled\", \"CompressCompiled\": false}\n");
    fs::create_directories(dir_ / "tr");
    fs::create_directories(dir_ / "compiled");
    fs::create_directories(dir_ / "const");
  }

  RunResult run(std::vector<std::string> args = {"-i"}) {
    RunOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = kSanitized ? 120 : 30;
    return runZavrin(args, options);
  }

  void clearInputs() {
    fs::remove_all(dir_ / "tr");
    fs::create_directories(dir_ / "tr");
  }

  TempDir dir_;
};

struct HostileFile {
  const char* what;
  const char* fileName;
  std::function<std::string()> content;
  const char* says;
};

// Each file is the default language: the run fails with the reader's message naming the
// file, writes nothing, and stays within a small memory bound whatever the file claims.
TEST_F(HostileRun, HostileTextFilesEndInAClearErrorWithBoundedMemory) {
  const std::string yaml = kSettingsBlockYaml, json = kSettingsBlockJson;
  auto laughs = [&](const std::string& open, const std::string& close, const std::string& sep) {
    std::string s =
        yaml + "Main:\n  a0: &a0 " + open + "lol" + repeat(sep + "lol", 8) + close + "\n";
    for (int i = 1; i < 12; ++i) {
      std::string prev = "*a" + std::to_string(i - 1);
      s += "  a" + std::to_string(i) + ": &a" + std::to_string(i) + " " + open + prev +
           repeat(sep + prev, 8) + close + "\n";
    }
    return s;
  };
  const size_t depth = 100000;
  const HostileFile files[] = {
      {"alias bomb of sequences", "en.yaml", [&] { return laughs("[", "]", ", "); },
       "aliases expand to more than"},
      {"alias bomb of mappings", "en.yaml",
       [&] {
         std::string s = yaml + "Main:\n  a0: &a0 {x: lol, y: lol, z: lol}\n";
         for (int i = 1; i < 14; ++i) {
           std::string prev = "*a" + std::to_string(i - 1);
           s += "  a" + std::to_string(i) + ": &a" + std::to_string(i) + " {p: " + prev +
                ", q: " + prev + ", r: " + prev + ", s: " + prev + "}\n";
         }
         return s;
       },
       "aliases expand to more than"},
      {"alias bomb of merge keys", "en.yaml",
       [&] {
         std::string s = yaml + "Main:\n  a0: &a0 {x: lol, y: lol, z: lol}\n";
         for (int i = 1; i < 14; ++i) {
           std::string prev = "*a" + std::to_string(i - 1);
           s += "  a" + std::to_string(i) + ": &a" + std::to_string(i) + "\n    <<: [" + prev +
                repeat(", " + prev, 7) + "]\n";
         }
         return s;
       },
       "aliases expand to more than"},
      {"YAML sequences nested deeply", "en.yaml",
       [&] { return yaml + "Main:\n  Deep: " + std::string(depth, '[') + "\n"; },
       "nested deeper than"},
      {"YAML mappings nested deeply", "en.yaml",
       [&] { return yaml + "Main:\n  Deep: " + repeat("{a: ", depth) + "x\n"; },
       "nested deeper than"},
      {"JSON arrays nested deeply", "en.json",
       [&] { return json + ", \"Main\": {\"Deep\": " + std::string(depth, '[') + "}}"; },
       "nested deeper than"},
      {"JSON objects nested deeply", "en.json",
       [&] { return json + ", \"Main\": {\"Deep\": " + repeat("{\"a\": ", depth) + "1}}"; },
       "nested deeper than"},
      {"NUL byte in YAML", "en.yaml",
       [&] { return yaml + "Main:\n  Hello: \"a" + std::string(1, '\0') + "b\"\n"; },
       "control characters are not allowed"},
      {"NUL byte in JSON", "en.json",
       [&] { return json + ", \"Main\": {\"Hello\": \"a" + std::string(1, '\0') + "b\"}}"; },
       "a NUL byte"},
      {"0xFF byte in YAML", "en.yaml", [&] { return yaml + "Main:\n  Hello: \"a\xFF\xFE\"\n"; },
       "File is not utf8 valid"},
      {"0xFF byte in JSON", "en.json", [&] { return json + ", \"Main\": {\"Hello\": \"a\xFF\"}}"; },
       "File is not utf8 valid"},
      {"invalid UTF-8 in a YAML key", "en.yaml",
       [&] { return yaml + "Main:\n  H\xC3\x28llo: x\n"; }, "File is not utf8 valid"},
      {"invalid UTF-8 in a JSON key", "en.json",
       [&] { return json + ", \"Main\": {\"H\xED\xA0\x80\": \"x\"}}"; }, "File is not utf8 valid"},
      {"lone surrogate escape in a JSON key", "en.json",
       [&] { return json + ", \"Main\": {\"H\\ud800\": \"x\"}}"; }, "surrogate"},
  };
  for (const HostileFile& f : files) {
    SCOPED_TRACE(f.what);
    clearInputs();
    writeFile(dir_ / "tr" / f.fileName, f.content());
    RunResult r = run();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(std::string("“") + f.fileName + "”"));
    EXPECT_THAT(r.out, HasSubstr(f.says));
    EXPECT_EQ(snapshot(dir_ / "compiled"), (std::map<std::string, std::string>{}));
    expectPeakRssBelow(r, 64 * 1024);
  }
}

// One value far beyond the size cap: refused by its ID; with big strings allowed it
// compiles. Memory stays a small multiple of the file.
TEST_F(HostileRun, HugeSingleValueIsRefusedUnlessBigStringsAreAllowed) {
  auto writeValue = [&](size_t size) {
    std::string text = std::string(kSettingsBlockYaml) + "Main:\n  Big: \"";
    text.append(size, 'x');
    text += "\"\n";
    writeFile(dir_ / "tr/en.yaml", text);
    // The test's copy is gone before the child runs (its peak includes the forked copy).
  };
  auto boundKb = [](size_t size) { return static_cast<long>(5 * size / 1024) + 64 * 1024; };

  const size_t huge = kSanitized ? (8u << 20) : (100u << 20);
  writeValue(huge);
  RunResult refused = run();
  EXPECT_EQ(refused.status, 1) << refused.out.substr(0, 2000);
  EXPECT_THAT(refused.out, HasSubstr("Main.Big: Rule #1 is too long"));
  EXPECT_FALSE(fs::exists(dir_ / "compiled/en.gtr"));
  expectPeakRssBelow(refused, boundKb(huge));

  const size_t big = 8u << 20;
  writeValue(big);
  RunResult allowed = run({"-i", "-b"});
  EXPECT_EQ(allowed.status, 0) << allowed.out.substr(0, 2000);
  EXPECT_GT(fs::file_size(dir_ / "compiled/en.gtr"), big);
  expectPeakRssBelow(allowed, boundKb(big));
}

// A language file that grows while it is read, to a gigabyte of holes, is read only to its
// size when opened plus the margin and refused; whatever happens to a language file that
// is read ahead of its turn, it is opened and read once, with the messages of its turn.
TEST_F(HostileRun, LanguageFilesAreReadOnceAndNotPastWhatTheirSizePromised) {
#ifdef ZAVRIN_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be loaded first; preloading is not possible";
#endif
  writeFile(dir_ / "tr/en.yaml", std::string(kSettingsBlockYaml) + "Main:\n  Hello: Hi\n");
  const std::string french =
      "Settings:\n  LanguageIdentifier: fr\n  LanguageName: French\n"
      "  MissingPluralRule: \"m\"\nMain:\n  Hello: Salut\n";
  struct Case {
    const char* what;
    std::string text;
    const char* growTo;  // bytes, or null: the file does not grow
    const char* says;    // in the report
  };
  const Case cases[] = {
      {"grows to 1 GiB", french, "1073741824",
       "Lang “fr”: Could not load language file “fr.yaml”: Error reading the file: File grew by "
       "more than 65536 bytes while it was read\n"},
      {"does not parse", "Settings: [\n", nullptr,
       "Lang “fr”: Could not load language file “fr.yaml”: Error reading the file: Error parsing "
       "YAML File: while parsing a flow node at line 2, column 1: did not find expected node "
       "content at line 2, column 1\n"},
      {"parses", french, nullptr, "Success\n"},
  };
  const std::string countFile = (dir_ / "opens.txt").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir_ / "tr/fr.yaml", c.text);
    RunOptions options;
    options.cwd = dir_.path();
    options.env = {std::string("LD_PRELOAD=") + ZAVRIN_GROW_LIBRARY, "ZAVRIN_WATCH_FILE=fr.yaml",
                   "ZAVRIN_OPEN_COUNT_FILE=" + countFile};
    if (c.growTo) options.env.push_back(std::string("ZAVRIN_GROW_TO=") + c.growTo);
    RunResult r = runZavrin({"-i"}, options);
    EXPECT_THAT(r.out, HasSubstr(c.says));
    EXPECT_EQ(readFile(countFile), "1\n") << "opens of fr.yaml";
    expectPeakRssBelow(r, 64 * 1024);
  }
}

// A translation file of gigabytes of holes, as truncate makes it, ends soon and within a
// small memory bound with the error that a small file of NUL bytes gets; one above the
// largest text file that is read is refused by its size.
TEST_F(HostileRun, SparseTextFilesEndAsASmallFileOfNulBytesDoes) {
  const fs::path yaml = dir_ / "tr/en.yaml", json = dir_ / "tr/en.json";
  const std::pair<fs::path, const char*> cases[] = {
      {yaml, "control characters are not allowed (#0) at line 1, column 1"},
      {json, "Invalid value (a NUL byte) at line 1, column 1"},
  };
  for (const auto& [file, says] : cases) {
    SCOPED_TRACE(file.filename().string());
    clearInputs();
    writeFile(file, std::string(100, '\0'));
    const RunResult small = run();
    EXPECT_THAT(small.out, HasSubstr(says));
    fs::resize_file(file, 0);
    fs::resize_file(file, 3ULL << 30);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    if (st.st_blocks * 512 > (1 << 20)) GTEST_SKIP() << "this file system keeps no holes";
    const auto start = std::chrono::steady_clock::now();
    const RunResult sparse = run();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(sparse.status, 1);
    EXPECT_EQ(sparse.out, small.out);
    expectPeakRssBelow(sparse, 128 * 1024);
    if (!kSanitized) {
      EXPECT_LT(took, std::chrono::seconds(2))
          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
  }
  fs::resize_file(json, 5ULL << 30);
  const RunResult huge = run();
  EXPECT_EQ(huge.status, 1);
  EXPECT_THAT(huge.out, HasSubstr("“en.json”: Error reading the file: File is larger than "
                                  "4294967295 bytes\n"));
  expectPeakRssBelow(huge, 64 * 1024);
}

// A line of many variable uses with flags that are never closed ("{{.a|x "): each one may
// be read to the end of its line before it is refused, yet compiling (and linting) the text
// takes time that follows its length.
TEST_F(HostileRun, ALongLineOfUnclosedUsesCompilesInTimeThatFollowsItsLength) {
  writeFile(dir_ / "tr/en.yaml",
            std::string(kSettingsBlockYaml) + "Main:\n  Text:\n    A: String\n    \"^\": \"" +
                repeat("{{.a|x ", 40'000) + "\"\n  Later:\n    A: String\n    \"^\": \"" +
                repeat("{{.A|x\\n ", 20'000) + "{{.A}}\"\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-i", "-b"}, std::vector<std::string>{"-i", "-b", "--lint"}}) {
    SCOPED_TRACE(args.back());
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = run(args);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_THAT(result.out, ::testing::StartsWith("Success\n"));
    if (!kSanitized) {
      EXPECT_LT(took, std::chrono::seconds(2))
          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
  }
}

// A variable dictionary of unnamed variables, 255 to each ID, a megabyte or two of gzip
// that decompress to hundreds: within its size cap it is read back by an up-to-date run
// into little more than its own bytes, beyond the cap refused by its size before it is
// decompressed; either way soon and well within a gigabyte.
TEST_F(HostileRun, HugeVariableDictionariesAreHeldCompactlyOrRefusedByTheirCap) {
  writeFile(dir_ / "settings-zavrin.json",
            "{\"DefaultLanguage\": \"en\", \"InputPath\": \"tr\", \"GoOutputPath\": \"const\", "
            "\"CompiledOutputPath\": \"compiled\", \"CompressCompiled\": true}\n");
  const size_t ids = kSanitized ? 20000 : 500000;
  std::string text = std::string(kSettingsBlockYaml) + "Main:\n";
  for (size_t i = 0; i < ids; ++i) text += "  I" + std::to_string(i) + ": x\n";
  writeFile(dir_ / "tr/en.yaml", text);
  text = std::string();
  ASSERT_EQ(run().status, 0);

  const fs::path variables = dir_ / "compiled/variables.gtr.gz";
  struct stat compiled {};
  ASSERT_EQ(::stat(variables.c_str(), &compiled), 0);
  std::string record(1, '\xFF');
  for (int v = 0; v < 255; ++v) record += std::string("\0\x01", 2);
  const size_t aboveCap = model::kVarMaxFileBytes / record.size() + 1;
  const struct {
    const char* what;
    size_t records;
    const char* says;  // null: the run succeeds
  } cases[] = {
      {"within the cap", ids, nullptr},
      {"above the cap", aboveCap,
       "Lang “en”: Could not load compiled variable dictionary file “variables.gtr.gz”: "
       "Variables Size cannot be larger than 268,435,456\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gzFile out = gzopen(variables.c_str(), "wb1");
    ASSERT_NE(out, nullptr);
    gzwrite(out, "VTR", 3);
    for (size_t i = 0; i < c.records; ++i) {
      gzwrite(out, record.data(), static_cast<unsigned>(record.size()));
    }
    ASSERT_EQ(gzclose(out), Z_OK);
    // As old as the outputs it was written with: the run takes them as up to date.
    const timespec times[2] = {compiled.st_mtim, compiled.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, variables.c_str(), times, 0), 0);

    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run({"-v"});
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.says == nullptr) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_THAT(r.out, HasSubstr("en: Language_SuccessfullyLoaded, Language_IsDefault, "
                                   "Load_Compiled\n"));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_THAT(r.out, HasSubstr(c.says));
    }
    expectPeakRssBelow(r, 1024 * 1024);
    if (!kSanitized) {
      EXPECT_LT(took, std::chrono::seconds(2))
          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
  }
}

// Every one of a huge number of errors is reported, in file order.
TEST_F(HostileRun, FileFullOfErrorsReportsEveryOneInOrder) {
  const size_t count = kSanitized ? 20000 : 200000;
  std::string text = std::string(kSettingsBlockYaml) + "Main:\n";
  for (size_t i = 0; i < count; ++i) text += "  X" + std::to_string(i) + ": \"{{.Nope}}\"\n";
  writeFile(dir_ / "tr/en.yaml", text);
  text.clear();
  text.shrink_to_fit();

  RunResult r = run();
  EXPECT_EQ(r.status, 1);
  const std::string message = ": Rule #1 Var #1 “Nope”: Unknown variable found\n";
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    pos = r.out.find("Main.X" + std::to_string(i) + message, pos);
    ASSERT_NE(pos, std::string::npos) << "error " << i << " missing or out of order";
  }
}

// A garbled hash file nested a million levels deep is ignored and written anew.
TEST_F(HostileRun, DeeplyNestedNamespaceHashesAreRegenerated) {
  writeFile(dir_ / "tr/en.yaml", std::string(kSettingsBlockYaml) + "Main:\n  Hello: Hi\n");
  const size_t depth = 1000000;
  writeFile(dir_ / "const/NamespaceHashes.json", std::string(depth, '[') + std::string(depth, ']'));
  RunResult r = run();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(readFile(dir_ / "const/NamespaceHashes.json"), HasSubstr("\"Main\": \""));
}

// A hash file at the greatest size a run reads, holding millions of members of no
// namespace: the run reads it in bounded time and memory and writes back a small file
// that the next run reads, so that one writes nothing.
TEST_F(HostileRun, HugeNamespaceHashesCostLittleAndAreWrittenBackSmall) {
  writeFile(dir_ / "tr/en.yaml", std::string(kSettingsBlockYaml) + "Main:\n  Hello: Hi\n");
  const uint64_t cap = 64ULL << 20;  // what a run reads of the hash file
  std::string hashes = "{";
  char member[32];
  for (size_t k = 0; hashes.size() + 32 < cap; ++k) {
    std::snprintf(member, sizeof member, "%s\"n%07zu\":\"0\"", k ? "," : "", k);
    hashes += member;
  }
  hashes += "}";
  writeFile(dir_ / "const/NamespaceHashes.json", hashes);
  hashes = std::string();

  const auto start = std::chrono::steady_clock::now();
  RunResult r = run();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectPeakRssBelow(r, 1024 * 1024);
  if (!kSanitized) {
    EXPECT_LT(took, std::chrono::seconds(2));
  }
  const std::string written = readFile(dir_ / "const/NamespaceHashes.json");
  EXPECT_LT(written.size(), 200u) << written.substr(0, 200);
  EXPECT_THAT(written, HasSubstr("\"Main\": \""));

  // Read back: nothing is to be written, the Go flag stays off.
  const fs::file_time_type before = fs::last_write_time(dir_ / "const/NamespaceHashes.json");
  writeFile(dir_ / "tr/en.yaml", std::string(kSettingsBlockYaml) + "Main:\n  Hello: Hi\n");
  RunResult again = run();
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(fs::last_write_time(dir_ / "const/NamespaceHashes.json"), before);
}

// A namespace directory that is a symbolic link out of the Go output directory fails the
// run, and nothing is written or removed through it.
TEST_F(HostileRun, SymbolicLinkedNamespaceDirectoryFailsTheRun) {
  TempDir outside;
  writeFile(outside.path() / "TranslationIDs.go", "package victim\n");
  fs::create_directory_symlink(outside.path(), dir_ / "const/Main");
  writeFile(dir_ / "tr/en.yaml", std::string(kSettingsBlockYaml) + "Main:\n  Hello: Hi\n");
  RunResult r = run();
  EXPECT_NE(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Could not save go dictionaries: Namespace directory Main: Is a "
                               "symbolic link, which is not followed"));
  EXPECT_EQ(readFile(outside.path() / "TranslationIDs.go"), "package victim\n");
}

std::string allControlBytes() {
  std::string s;
  for (int b = 1; b < 0x20; ++b) s += static_cast<char>(b);
  return s + "\x7f";
}

// Texts that try to break out of the Go comments, and names that are not Go names: the
// names get their errors, every Go file written compiles.
TEST_F(HostileRun, HostileTextsAndNamesGiveGoFilesThatCompileOrClearErrors) {
  std::string escapes;
  for (int b = 0; b < 0x20; ++b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\\\x%02x", b);
    escapes += hex;
  }
  std::string controls;
  for (char c : allControlBytes()) {
    char u[8];
    std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned char>(c));
    controls += u;
  }
  const std::string texts =
      ", \"Main\": {"
      "\"Closer\": {\"Name\": \"String\", \"^\": \"a */ b {{.Name}} */ c /* d\"},"
      "\"Plural\": {\"=1\": \"one */\", \"^\": \"{{.PluralCount}} */ many\"},"
      "\"Broken\": \"\\\\x80\\\\xC3\\\\x28 \\\\xed\\\\xa0\\\\x80 end\","
      "\"Bom\": \"\xEF\xBB\xBF"
      "start \xEF\xBB\xBF mid\","
      "\"Escapes\": \"" +
      escapes +
      "\","
      "\"Controls\": \"" +
      controls +
      "\","
      "\"Embeds\": \"{{*Shared.Other}} */ {{*Closer}}\"},"
      "\"Shared\": {\"Other\": \"*/\"}";
  const std::string badNames =
      ", \"func\": {\"A\": \"x\"}, \"type\": {\"B\": \"x\"}, \"main\": {\"C\": \"x\"},"
      "\"Sup\": {\"Ok\": \"x\", \"X\xC2\xB2\": \"x\"}, \"Fine\": {\"A\xC3\xB6\xC3\x9F\": \"x\"}";

  struct Case {
    const char* what;
    std::string members;
    std::vector<std::string> errors;
    std::vector<std::string> packages;
  } cases[] = {
      {"hostile texts", texts, {}, {"Main", "Shared"}},
      {"hostile names",
       texts + badNames,
       {"Namespace “func” cannot be a Go package name: it is a Go keyword",
        "Namespace “type” cannot be a Go package name: it is a Go keyword",
        "Namespace “main” cannot be a Go package name: package main is reserved for Go programs",
        "Sup.X\xC2\xB2: Cannot be a Go constant name: “\xC2\xB2” is not a letter, a decimal "
        "digit or an underscore"},
       {"Main", "Shared", "Fine"}},
  };
  const bool haveGo = test_support::haveGo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearInputs();
    fs::remove_all(dir_ / "const");
    fs::create_directories(dir_ / "const");
    writeFile(dir_ / "tr/en.json", std::string(kSettingsBlockJson) + c.members + "}");
    RunResult r = run();
    EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1) << r.out << r.err;
    for (const auto& e : c.errors) EXPECT_THAT(r.out, HasSubstr(e));
    for (const auto& p : c.packages)
      EXPECT_TRUE(fs::exists(dir_ / "const" / p / "TranslationIDs.go")) << p;
    if (!haveGo) continue;
    TempDir module;
    const std::string root = module.path().string() + "/";
    fs::copy(dir_ / "const", module / "gen", fs::copy_options::recursive);
    test_support::writeGoModuleWithStub(root);
    auto [status, output] = test_support::goBuildAll(root);
    EXPECT_EQ(status, 0) << output;
  }
  if (!haveGo) GTEST_SKIP() << "no Go toolchain: the Go files were not compiled";
}

}  // namespace
}  // namespace zavrin::e2e
