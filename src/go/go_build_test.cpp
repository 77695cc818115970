// The generated Go files compile with the Go toolchain, offline, even for hostile texts and
// names, and their constants carry the dictionary's TransIndex values. Skipped without `go`.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "go/go_writer.h"
#include "support/files.h"
#include "support/go_module_check.h"
#include "support/hand_built_language.h"
#include "support/temp_dir.h"

namespace zavrin::go {
namespace {

using test_support::buildDefaultLanguage;
using test_support::goBuildAll;
using test_support::haveGo;
using test_support::TempDir;
using test_support::writeFile;

// Every control byte including zero, newline and carriage return, plus DEL.
std::string allBytesBelow0x20() {
  std::string s;
  for (int b = 0; b < 0x20; ++b) s += static_cast<char>(b);
  return s + "\x7f";
}

TEST(GoBuildTest, GeneratedPackagesCompileAndNumberLikeTheDictionary) {
  if (!haveGo()) GTEST_SKIP() << "no Go toolchain";
  // The second record has a specifier of 5 bytes: a comment end, a newline, a byte that is not
  // UTF-8 and a control byte. If it were copied unescaped, it would close the block comment around
  // it.
  const std::string var1 = "\xFF\x01\x01", when = "\xFF\x02\x0A\x05*/\n\x80\x01";
  // Main takes the indexes 0 to 6 and Empty none, so translate starts at 7. The records in Embeds
  // point to 5, which is Embeds itself, and to 9, which is translate.Last.
  auto lang = buildDefaultLanguage({
      {"Main",
       {{"Hello", "Hello world"},
        {"Closer", "a */ b " + var1 + " */", {{"Name", 1}, {"When", 10}}},
        {"Specifier", when, {{"Name", 1}, {"When", 10}}},
        {"Controls", allBytesBelow0x20() + "\\n\\\\"},
        {"Broken", "\x80\xC3\x28\xED\xA0\x80\xF4\x90\x80\x80 \xEF\xBB\xBF end"},
        {"Embeds", std::string("\xFF\x00\x0E\x05\x00\x00\x00\xFF\x00\x0E\x09\x00\x00\x00", 14)},
        {"Cut", "\xFF\x01"}}},
      {"Empty", {}},
      {"translate", {{"A\xC3\xB6\xC3\x9F", "x"}, {"X\xD9\xA3", "x"}, {"Last", "*/"}}},
      {"func", {{"Kw", "x"}}},
      {"Sup", {{"X\xC2\xB2", "x"}}},
  });
  TempDir tmp;
  const std::string root = tmp.pathWithSlash();
  std::filesystem::create_directory(root + "gen");
  auto [error, written] = SaveGoDictionaries(*lang, root + "gen", "// Generated.");
  // The two refused namespaces are reported together and do not keep Main, Empty and translate
  // from being written.
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error,
            "Namespace “func” cannot be a Go package name: it is a Go keyword\n"
            "Sup.X\xC2\xB2: Cannot be a Go constant name: “\xC2\xB2” is not a letter, a decimal "
            "digit or an underscore");
  EXPECT_EQ(written, 3u);

  test_support::writeGoModuleWithStub(root);
  // Each line compiles only when the constant has the value: [v + 1] must be [1 + want].
  std::string check =
      "package check\n\nimport (\n\t\"example.com/app/gen/Main\"\n\t_ "
      "\"example.com/app/gen/Empty\"\n"
      "\tt \"example.com/app/gen/translate\"\n)\n\n";
  // Expected values by constant. The namespace translate is imported as `t`, and Empty with a
  // blank name because Go refuses an unused import.
  struct Want {
    std::string constant;
    int value;
  } wants[] = {{"Main.Hello", 0},
               {"Main.Specifier", 2},
               {"Main.Cut", 6},
               {"t.A\xC3\xB6\xC3\x9F", 7},
               {"t.Last", 9}};
  for (const Want& w : wants) {
    // The length is part of a Go array type, so for Main.Specifier the line assigns a
    // [Main.Specifier + 1] array to a [3] array and compiles only if the constant is 2.
    check += "var _ [" + std::to_string(w.value + 1) + "]struct{} = [" + w.constant +
             " + 1]struct{}{}\n";
  }
  writeFile(root + "check/check.go", check);

  // The check package imports the generated ones, so one build covers both their syntax and their
  // values. On failure its source is printed with the build output.
  auto [status, output] = goBuildAll(root);
  EXPECT_EQ(status, 0) << output << "\n" << check;
}

}  // namespace
}  // namespace zavrin::go
