/*
 * Checks the record encoding against byte sequences written out by hand, so that a matching
 * mistake in writer and reader cannot hide. One table of variable records and one of embedded
 * records feed the round trip, the walk through a longer text and the cuts at every length.
 * Separate tests cover how the kinds are told apart and a DateTime record that has no specifier.
 */
#include "compiler/compiled_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zavrin::compiler {

using model::TransIndex;
using model::variableType;

namespace {

// Takes ints because 0xFF does not fit a signed char in a braced list. Appending byte by byte also
// keeps the zero bytes, which a C string literal would end at.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

struct VariableCase {
  const char* what;
  VariableRecord record;
  std::string encoded;
};

// Lives at namespace scope because the record only holds a view of it, which is still read after
// variableCases() has returned.
const std::string kLongSpecifier(255, 'Y');

std::vector<VariableCase> variableCases() {
  auto rec = [](uint8_t index, variableType type) {
    VariableRecord r;
    r.index = index;
    r.type = type;
    return r;
  };
  VariableRecord all = rec(1, 8);
  // Type 8 with 0x10, 0x20, 0x40 and 0x80 gives 0xF8, and the width 8 comes before the precision
  // 2.
  all.minus = all.zero = true;
  all.width = 8;
  all.precision = 2;
  VariableRecord precision = rec(4, 2);
  precision.precision = 3;
  // A width of 0 is present, not missing: 2 + 0x80 + 0x10 gives 0x92, followed by a zero byte.
  VariableRecord zeroWidth = rec(4, 2);
  zeroWidth.zero = true;
  zeroWidth.width = 0;
  // The highest index and type. The index byte equals the introducer 0xFF, so this also shows that
  // a reader does not start a new record in the middle of one.
  VariableRecord minus = rec(255, 15);
  minus.minus = true;
  // 10 + 0x10 gives 0x1A; the width 5 then precedes the length 2 and the two specifier bytes.
  VariableRecord dateTime = rec(3, kTypeDateTime);
  dateTime.width = 5;
  dateTime.specifier = "%H";
  VariableRecord longSpecifier = rec(3, kTypeDateTime);
  longSpecifier.specifier = kLongSpecifier;
  return {
      {"plain", rec(1, 1), bytes({0xFF, 1, 1})},
      {"PluralCount", rec(0, 12), bytes({0xFF, 0, 0x0C})},
      {"every flag", all, bytes({0xFF, 1, 0xF8, 8, 2})},
      {"precision alone", precision, bytes({0xFF, 4, 0x22, 3})},
      {"zero width", zeroWidth, bytes({0xFF, 4, 0x92, 0})},
      {"minus, last index and type", minus, bytes({0xFF, 255, 0x4F})},
      {"DateTime", dateTime, bytes({0xFF, 3, 0x1A, 5, 2, '%', 'H'})},
      {"DateTime, longest specifier", longSpecifier, bytes({0xFF, 3, 0x0A, 255}) + kLongSpecifier},
  };
}

struct EmbeddedCase {
  TransIndex index;
  std::string encoded;
};

// Four different bytes in the middle case expose a wrong byte order; the last case fills the index
// with bytes equal to the introducer.
const EmbeddedCase kEmbeddedCases[] = {
    {0, bytes({0xFF, 0, 0x0E, 0, 0, 0, 0})},
    {0x0A0B0C0D, bytes({0xFF, 0, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A})},
    {0xFFFFFFFF, bytes({0xFF, 0, 0x0E, 0xFF, 0xFF, 0xFF, 0xFF})},
};

void expectReadsAs(const VariableRecordView& view, const VariableRecord& record, const char* what) {
  SCOPED_TRACE(what);
  // Names the table row in each failure message, as all rows share these lines.
  ASSERT_TRUE(view.index && view.flags);
  // Stops this helper before the dereferences below; the calling test goes on.
  EXPECT_EQ(*view.index, record.index);
  EXPECT_EQ(*view.flags, record.flagByte());
  EXPECT_EQ(*view.flags & kTypeMask, record.type);
  // Compares the optionals themselves, so a field that is present on one side only fails as well.
  EXPECT_EQ(view.width, record.width);
  EXPECT_EQ(view.precision, record.precision);
  EXPECT_EQ(view.specifier, record.specifier);
}

TEST(CompiledText, RecordsAreWrittenAsTheirExactBytesAndReadBack) {
  for (const VariableCase& c : variableCases()) {
    // The prefix puts the record at position 2, so a reader that counted from the start of the
    // text would fail.
    std::string text = "ab";
    appendVariableRecord(text, c.record);
    EXPECT_EQ(text, "ab" + c.encoded) << c.what;
    EXPECT_EQ(recordKindAt(text, 2), RecordKind::Variable) << c.what;
    VariableRecordView view = readVariableRecord(text, 2);
    expectReadsAs(view, c.record, c.what);
    EXPECT_EQ(view.end, text.size()) << c.what;
  }
  for (const EmbeddedCase& c : kEmbeddedCases) {
    std::string text = "ab";
    appendEmbeddedRecord(text, c.index);
    EXPECT_EQ(text, "ab" + c.encoded) << c.index;
    EXPECT_EQ(recordKindAt(text, 2), RecordKind::Embedded) << c.index;
    EmbeddedRecordView view = readEmbeddedRecord(text, 2);
    EXPECT_EQ(view.index, c.index);
    EXPECT_EQ(view.end, text.size()) << c.index;
  }
}

// Records between literal bytes are read one after another: each read ends exactly where
// the next byte begins.
TEST(CompiledText, RecordsInsideATextEndWhereTheNextByteBegins) {
  std::string text = "<";
  for (const VariableCase& c : variableCases()) {
    appendVariableRecord(text, c.record);
    text += "|";
  }
  for (const EmbeddedCase& c : kEmbeddedCases) {
    appendEmbeddedRecord(text, c.index);
    text += "|";
  }
  // Starts behind the "<".
  size_t pos = 1;
  for (const VariableCase& c : variableCases()) {
    ASSERT_EQ(recordKindAt(text, pos), RecordKind::Variable) << c.what;
    VariableRecordView view = readVariableRecord(text, pos);
    expectReadsAs(view, c.record, c.what);
    // An assertion that ends the test, since a wrong end would make every later read start in the
    // wrong place.
    ASSERT_EQ(text[view.end], '|') << c.what;
    pos = view.end + 1;
  }
  for (const EmbeddedCase& c : kEmbeddedCases) {
    ASSERT_EQ(recordKindAt(text, pos), RecordKind::Embedded) << c.index;
    EmbeddedRecordView view = readEmbeddedRecord(text, pos);
    EXPECT_EQ(view.index, c.index);
    ASSERT_EQ(text[view.end], '|') << c.index;
    pos = view.end + 1;
  }
  // The last step passes the final '|', so no byte is left over.
  EXPECT_EQ(pos, text.size());
}

// A text cut inside a record: what the text still holds reads as written, the rest is
// missing, and the read ends with the text.
TEST(CompiledText, RecordsCutShortKeepTheirLeadingFieldsAndEndWithTheText) {
  for (const VariableCase& c : variableCases()) {
    // Starts at 1 because a read needs the introducer, and stops one byte short of the whole
    // record.
    for (size_t kept = 1; kept < c.encoded.size(); ++kept) {
      const std::string text = c.encoded.substr(0, kept);
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(kept) + " bytes");
      VariableRecordView view = readVariableRecord(text, 0);
      EXPECT_EQ(view.end, text.size());
      // The introducer is byte 0, so the index needs two bytes and the flag byte three.
      EXPECT_EQ(view.index.has_value(), kept > 1);
      EXPECT_EQ(view.flags.has_value(), kept > 2);
      if (view.index) {
        EXPECT_EQ(*view.index, c.record.index);
      }
      if (view.flags) {
        EXPECT_EQ(*view.flags, c.record.flagByte());
      }
      // Whether the width survives depends on the cut; if it does, it must be the written one.
      // "every flag" cut to four bytes keeps the width 8 and loses the precision.
      if (view.width) {
        EXPECT_EQ(view.width, c.record.width);
      }
      if (view.precision) {
        EXPECT_EQ(view.precision, c.record.precision);
      }
      // The specifier comes last, so every cut takes some of it. "DateTime" cut to six bytes still
      // has the length 2 but only '%' behind it.
      EXPECT_FALSE(view.specifier.has_value());
      // Without a specifier to miss, some earlier field must be missing.
      const bool complete = view.index && view.flags && view.width == c.record.width &&
                            view.precision == c.record.precision;
      EXPECT_FALSE(complete && !c.record.specifier);
    }
  }
  for (const EmbeddedCase& c : kEmbeddedCases) {
    for (size_t kept = 1; kept < kEmbeddedRecordSize; ++kept) {
      const std::string text = c.encoded.substr(0, kept);
      EmbeddedRecordView view = readEmbeddedRecord(text, 0);
      // All or nothing: even six of the seven bytes give no index.
      EXPECT_FALSE(view.index.has_value()) << kept;
      EXPECT_EQ(view.end, text.size()) << kept;
    }
  }
}

TEST(CompiledText, TheByteAtOffsetTwoTellsTheKinds) {
  struct Case {
    std::string text;
    RecordKind kind;
  } cases[] = {
      {bytes({0xFF, 0, 0x0E}), RecordKind::Embedded},
      {bytes({0xFF, 7, 0xFE, 1}), RecordKind::Embedded},  // only the low four bits count
      {bytes({0xFF, 0, 0x0F}), RecordKind::Variable},
      {bytes({0xFF, 0x0E}), RecordKind::Variable},  // no byte at offset 2
      {bytes({0xFF}), RecordKind::Variable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordKindAt(c.text, 0), c.kind) << c.text.size();
    // The same bytes one position later must give the same kind.
    EXPECT_EQ(recordKindAt("x" + c.text, 1), c.kind) << c.text.size();
  }
}

// A DateTime record whose specifier was refused is written without its length byte; a
// reader then finds it cut short (or, inside a text, takes the next byte for the length).
TEST(CompiledText, DateTimeRecordWithoutSpecifierEndsAtItsFlagByte) {
  VariableRecord refused;
  refused.index = 3;
  refused.type = kTypeDateTime;
  std::string text;
  appendVariableRecord(text, refused);
  EXPECT_EQ(text, bytes({0xFF, 3, 0x0A}));
  VariableRecordView view = readVariableRecord(text, 0);
  EXPECT_FALSE(view.specifier.has_value());
  EXPECT_EQ(view.end, 3u);
  // The 2 right behind the flag byte is read as a length, so "%H" becomes the specifier. The end
  // is 3 + 1 + 2 = 6, and only the 'z' remains.
  const std::string inText = text + bytes({2}) + "%Hz";  // the view points into it
  view = readVariableRecord(inText, 0);
  EXPECT_EQ(view.specifier, "%H");
  EXPECT_EQ(view.end, 6u);
}

}  // namespace
}  // namespace zavrin::compiler
