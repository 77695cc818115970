#include "format/text_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "format/file_stream.h"
#include "model/byte_stream.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "text/text_file.h"

namespace zavrin::format {
namespace {

using model::ByteSource;
using model::MemorySource;
using model::readAll;
using model::ReadResult;

// Hands out at most `chunk` bytes per read, optionally hiding its size, and fails with
// `failure` once `failAt` bytes are delivered.
class ChunkSource : public ByteSource {
 public:
  ChunkSource(std::string bytes, size_t chunk, bool sized = true)
      : bytes_(std::move(bytes)), chunk_(chunk), sized_(sized) {}
  ReadResult read(uint8_t* buffer, size_t n) override {
    if (pos_ >= failAt) return {0, false, std::string("disk gone")};
    const size_t count = std::min({n, chunk_, bytes_.size() - pos_, failAt - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, count);
    pos_ += count;
    return {count, pos_ == bytes_.size(), std::nullopt};
  }
  int64_t remainingHint() const override {
    return sized_ ? static_cast<int64_t>(bytes_.size() - pos_) : -1;
  }
  size_t failAt = std::string::npos;

 private:
  std::string bytes_;
  size_t chunk_;
  bool sized_;
  size_t pos_ = 0;
};

std::string nul(size_t n = 1) { return std::string(n, '\0'); }

// What each text reader says of `text`: its error, or "parsed".
std::vector<std::string> readersSay(const std::string& text) {
  std::vector<std::string> said;
  for (int reader = 0; reader < 3; ++reader) {
    auto parsed = reader == 0 ? text::fromYamlFile(text) : text::fromJsonFile(text, reader == 2);
    said.push_back(parsed.ok() ? "parsed" : *parsed.error);
  }
  return said;
}

// A text above the threshold is held only to its first NUL byte (with the piece that shows
// invalid UTF-8 after it), and every reader says of what is held what it says of the
// whole, however the source cuts the bytes into reads.
TEST(ReadTranslationText, LargeTextsAreHeldToTheirFirstNulAndReadAsTheWholeWouldBe) {
  const std::string yaml = "Settings:\n  LanguageIdentifier: en\nMain:\n  Hello: Hi\n";
  const std::string json = "{\"Main\": {\"Hello\": \"Hi\",\n}}\n";
  const std::string multibyte = "\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9 x";  // € 😀 é
  std::string repeated;
  for (int k = 0; k < 50; ++k) repeated += multibyte;
  struct Case {
    const char* what;
    std::string text;
    bool heldToNul;  // what is returned ends at the first NUL byte
  };
  const Case cases[] = {
      {"nothing but NUL bytes", nul(5000), true},
      {"YAML, then NUL bytes", yaml + nul(3000), true},
      {"JSON with a trailing comma, then NUL bytes", json + nul(3000), true},
      {"a NUL byte inside a quoted value", "Main:\n  Hello: \"a" + nul() + "b\"\n", true},
      {"a NUL byte inside a JSON string", "{\"Main\": {\"A\": \"a" + nul() + "b\"}}", true},
      {"a parse error before the NUL", "Main: [\n" + nul(100) + "x", true},
      {"multibyte text after the NUL", yaml + nul() + repeated, true},
      {"multibyte text before the NUL", "Main:\n  A: " + repeated + "\n" + nul(100), true},
      {"invalid UTF-8 far after the NUL", yaml + nul(2000) + "\xFF" + nul(10), false},
      {"a sequence cut off by the end", yaml + nul(2000) + "\xE2\x82", false},
      {"a sequence broken after the NUL", yaml + nul(200) + "\xE2\x82" "A" + nul(9), false},
      {"an encoded surrogate after the NUL", yaml + nul(200) + "\xED\xA0\x80", false},
      {"invalid UTF-8 before the NUL", "Main:\n  A: \xC3\x28\n" + nul(100), false},
      {"no NUL byte", yaml + repeated, false},
      {"no NUL byte and invalid UTF-8", yaml + "\xFF" + repeated, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> whole = readersSay(c.text);
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1} << 20}) {
      SCOPED_TRACE("reads of " + std::to_string(chunk));
      ChunkSource source(c.text, chunk);
      auto held = readTranslationText(source, 1 << 20, 0);
      ASSERT_TRUE(held.ok()) << *held.error;
      EXPECT_EQ(readersSay(held.value), whole);
      const size_t firstNul = c.text.find('\0');
      if (c.heldToNul) {
        EXPECT_EQ(held.value, c.text.substr(0, firstNul + 1));
      } else if (firstNul == std::string::npos) {
        EXPECT_EQ(held.value, c.text);
      }
    }
  }
}

// Up to the threshold a text is read as readAll reads it, NUL bytes and all; the limit and
// a failing source end the streamed read as they end readAll, after the NUL byte too.
TEST(ReadTranslationText, SmallTextsAreReadWholeAndFailuresAreReadAlls) {
  const std::string small = "a: b\n" + nul(100);
  MemorySource memory(small);
  EXPECT_EQ(readTranslationText(memory, 1 << 20).value, small);

  struct Case {
    const char* what;
    std::string text;
    bool sized;
    size_t failAt;
  };
  const Case cases[] = {
      {"above the limit, size known", nul(300), true, std::string::npos},
      {"above the limit, size unknown", nul(300), false, std::string::npos},
      {"above the limit past invalid UTF-8", nul(10) + "\xFF" + nul(300), false,
       std::string::npos},
      {"failing after the NUL", "a: b\n" + nul(100), true, 50},
      {"failing before the NUL", "a: b\n" + nul(100), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t chunk : {size_t{1}, size_t{64}, size_t{4096}}) {
      ChunkSource streamed(c.text, chunk, c.sized), plain(c.text, chunk, c.sized);
      streamed.failAt = plain.failAt = c.failAt;
      auto got = readTranslationText(streamed, 200, 0);
      auto expected = readAll(plain, 200);
      ASSERT_FALSE(expected.ok());
      EXPECT_EQ(got.error, expected.error);
    }
  }
}

// A file's holes are passed over, not read, and count as the NUL bytes they read as: what
// follows a hole is still checked, and a sequence cut by a hole is broken.
TEST(ReadTranslationText, HolesOfASparseFileCountAsNulBytes) {
  test_support::TempDir dir("zavrin-text-read");
  const std::string head = "Main:\n  A: b\n" + nul();
  struct Case {
    const char* what;
    std::string beforeHole, afterHole;
  };
  const Case cases[] = {
      {"valid text after the hole", "", "\xC3\xA9 ok"},
      {"invalid UTF-8 after the hole", "", "ok \xFF"},
      {"a continuation byte just after the hole", "", "\x82"},
      {"a sequence cut by the hole", "\xE2\x82", "ok"},
      {"holes to the end", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = dir.path() / "sparse.yaml";
    const size_t holeEnd = 16 << 20;
    std::string whole = head + c.beforeHole;
    test_support::writeFile(path, whole);
    whole.resize(holeEnd, '\0');
    whole += c.afterHole;
    std::filesystem::resize_file(path, holeEnd);
    if (!c.afterHole.empty()) {
      FILE* f = std::fopen(path.c_str(), "r+");
      ASSERT_NE(f, nullptr);
      std::fseek(f, static_cast<long>(holeEnd), SEEK_SET);
      std::fwrite(c.afterHole.data(), 1, c.afterHole.size(), f);
      std::fclose(f);
    }
    ASSERT_EQ(test_support::readFile(path), whole);
    auto opened = FileSource::open(path.string());
    ASSERT_TRUE(opened.ok()) << *opened.error;
    auto held = readTranslationText(*opened.value, 1 << 30, 0);
    ASSERT_TRUE(held.ok()) << *held.error;
    EXPECT_EQ(readersSay(held.value), readersSay(whole));
    EXPECT_LT(held.value.size(), whole.size() / 2);
  }
}

}  // namespace
}  // namespace zavrin::format
