#include "format/variable_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/compiled_headers.h"

namespace zavrin::format {

using model::ByteSource;
using model::IdVariables;
using model::kVarMaxFileBytes;
using model::languageDict;
using model::MemorySource;
using model::namespace_;
using model::ReadResult;
using model::StringSink;
using model::translationIDNameAndVars;
using model::translationIDVar;
using model::VariableView;
using text::messageOf;
using text::ReadErrorKind;

namespace {

// The dictionary Main {A, Bc} as read from its dictionary file (no variables yet).
languageDict mainDict() {
  // idsInOrder stays empty here, because the reader builds it from `ids`.
  languageDict d;
  namespace_ ns;
  ns.name = "Main";
  ns.ids = {{"A", 0}, {"Bc", 1}};
  d.namespacesInOrder = {"Main"};
  d.namespaces["Main"] = ns;
  return d;
}

// 12 bytes: the magic, 0 variables for A, 1 for Bc, then length 5, type 2 and the name. The length
// is given because a zero byte would end the string, and the literal is split because the C of
// Count would be read as part of the hex escape.
const std::string kExample(
    "VTR\x00\x01\x05\x02"
    "Count",
    12);

TEST(VariableFile, ReadsTheExampleAndWritesItBack) {
  languageDict d = mainDict();
  MemorySource src(kExample);
  ASSERT_FALSE(fromCompiledVarFile(d, src));
  EXPECT_TRUE(d.hasVarsLoaded);
  const auto& order = d.namespaces.at("Main").idsInOrder;
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], (translationIDNameAndVars{"A", {}}));
  EXPECT_EQ(order[1], (translationIDNameAndVars{"Bc", {{"Count", 2}}}));

  StringSink out;
  ASSERT_FALSE(toCompiledVarFile(d, out));
  EXPECT_EQ(out.bytes(), kExample);

  // Extra bytes after the last variable are ignored.
  languageDict again = mainDict();
  std::string longer = kExample + "more";
  MemorySource src2(longer);
  EXPECT_FALSE(fromCompiledVarFile(again, src2));
}

TEST(VariableFile, IdsWithoutVariablesGiveOneZeroByteEach) {
  languageDict d = mainDict();
  d.namespaces["Main"].idsInOrder = {{"A", {}}, {"Bc", {}}};
  d.hasVarsLoaded = true;
  StringSink out;
  ASSERT_FALSE(toCompiledVarFile(d, out));
  EXPECT_EQ(out.bytes(), std::string("VTR\0\0", 5));
}

TEST(VariableFile, ReaderAndWriterMessages) {
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {"VT", "Could not read header"},
      {"VTX\x00\x00", "Header invalid"},
      {std::string("VTR\x00", 4), "File ended early"},
      {std::string("VTR\x00\x01\x05\x02"
                   "Cou",
                   10),
       "File ended early"},
      {std::string("VTR\x00\x01\x05", 6), "File ended early"},
  };
  // The inputs stop in the magic, before the count of Bc, inside a name and between length and
  // type.
  for (const Case& c : cases) {
    languageDict d = mainDict();
    MemorySource src(c.file);
    EXPECT_EQ(messageOf(fromCompiledVarFile(d, src)), c.message) << c.file;
    EXPECT_FALSE(d.hasVarsLoaded);
  }

  languageDict noVars = mainDict();
  StringSink out;
  EXPECT_EQ(toCompiledVarFile(noVars, out),
            "Can only write variable dictionary if the given dictionary has the variables");
  EXPECT_TRUE(out.bytes().empty());
}

TEST(VariableFile, IndexOutsideTheNamespaceIsAnErrorNotACrash) {
  languageDict d = mainDict();
  // Main has base 0 and 2 slots, so index 9 must be refused before a name is stored there.
  d.namespaces["Main"].ids["Bc"] = 9;
  MemorySource src(kExample);
  EXPECT_TRUE(fromCompiledVarFile(d, src).has_value());
}

// Hands out `bytes`, at most `chunk` of them a read, or, without bytes, "VTR" and then
// `record` `times` over, made as it is read.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  static PieceSource repeating(std::string record, uint64_t times) {
    PieceSource source("VTR", static_cast<size_t>(-1));
    source.record_ = std::move(record);
    source.times_ = times;
    return source;
  }
  ReadResult read(uint8_t* buffer, size_t n) override {
    if (pos_ == bytes_.size() && times_ > 0) {
      bytes_ = record_;
      pos_ = 0;
      --times_;
    }
    const size_t count = std::min({n, chunk_, bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, count);
    pos_ += count;
    return {count, pos_ == bytes_.size() && times_ == 0, std::nullopt};
  }

 private:
  std::string bytes_, record_;
  size_t chunk_ = static_cast<size_t>(-1);
  uint64_t times_ = 0;
  size_t pos_ = 0;
};

// Namespaces "A" and "B" sharing `ids` IDs, without their variables, as from its file.
languageDict dictOf(size_t ids) {
  languageDict d;
  for (const char* name : {"A", "B"}) {
    namespace_& ns = d.namespaces[name];
    ns.name = name;
    ns.index = d.namespacesInOrder.size();
    d.namespacesInOrder.push_back(name);
  }
  for (size_t i = 0; i < ids; ++i) {
    d.namespaces[i < ids / 3 ? "A" : "B"].ids["I" + std::to_string(i)] =
        static_cast<model::TransIndex>(i);
  }
  return d;
}

// Every ID's variables come back as they were written, whatever pieces the file is read
// in (a record the size of the reader's own chunk among them), and are written again to
// the same bytes: the file's layout, spelled out here from plain lists of variables.
TEST(VariableFile, RecordsReadInAnyPiecesWriteBackTheSameBytes) {
  std::vector<std::vector<translationIDVar>> lists(3000);
  for (size_t i = 0; i < lists.size(); ++i) {
    for (size_t v = 0; v < i % 7; ++v) {
      lists[i].push_back({std::string(1 + (i * 7 + v * 13) % 40, static_cast<char>('a' + v)),
                          static_cast<model::variableType>((i + v) % 16)});
    }
  }
  lists[1500].clear();
  for (size_t v = 0; v < 255; ++v) lists[1500].push_back({std::string(255, 'x'), 3});
  std::string expected = "VTR";
  for (const auto& vars : lists) {
    expected += static_cast<char>(vars.size());
    for (const translationIDVar& var : vars) {
      expected += static_cast<char>(var.name.size());
      expected += static_cast<char>(var.varType);
      expected += var.name;
    }
  }

  languageDict built = dictOf(lists.size());
  for (const std::string& nsName : built.namespacesInOrder) {
    namespace_& ns = built.namespaces[nsName];
    const size_t first = nsName == "A" ? 0 : lists.size() / 3;
    for (size_t i = first; i < first + ns.ids.size(); ++i) {
      IdVariables vars;
      for (const translationIDVar& var : lists[i]) ASSERT_TRUE(vars.push_back(var));
      ns.idsInOrder.push_back({"I" + std::to_string(i), std::move(vars)});
    }
  }
  built.hasVarsLoaded = true;
  StringSink written;
  ASSERT_FALSE(toCompiledVarFile(built, written));
  EXPECT_EQ(written.bytes(), expected);

  for (size_t chunk : {size_t{1}, size_t{3}, size_t{4096}, size_t{65535}, size_t{1} << 30}) {
    SCOPED_TRACE("reads of " + std::to_string(chunk));
    languageDict d = dictOf(lists.size());
    PieceSource source(expected, chunk);
    ASSERT_FALSE(fromCompiledVarFile(d, source));
    for (const std::string& nsName : d.namespacesInOrder) {
      EXPECT_EQ(d.namespaces[nsName].idsInOrder, built.namespaces[nsName].idsInOrder);
    }
    const IdVariables& big = d.namespaces["B"].idsInOrder[1500 - 1000].vars;
    ASSERT_EQ(big.size(), 255u);
    EXPECT_EQ(big.back(), (VariableView{std::string(255, 'x'), 3}));
    StringSink again;
    ASSERT_FALSE(toCompiledVarFile(d, again));
    EXPECT_EQ(again.bytes(), expected);
  }
}

// A variable dictionary above its soft cap is refused by the writer before anything is
// written, and by the reader once it has read that much (a gzip file is refused by its
// claimed size before that, execute/language_files.cpp).
TEST(VariableFile, AFileAboveTheSoftCapIsNeitherWrittenNorRead) {
  IdVariables full;
  while (full.size() < 255) ASSERT_TRUE(full.push_back(std::string(255, 'v'), 1));
  const size_t ids = kVarMaxFileBytes / full.record().size() + 1;
  const std::string message = "Variables Size cannot be larger than 268,435,456";
  {
    languageDict d = dictOf(ids);
    for (auto& [name, ns] : d.namespaces) {
      ns.idsInOrder.assign(ns.ids.size(), translationIDNameAndVars{"I", full});
    }
    d.hasVarsLoaded = true;
    StringSink out;
    EXPECT_EQ(toCompiledVarFile(d, out), message);
    EXPECT_TRUE(out.bytes().empty());
  }
  languageDict d = dictOf(ids);
  PieceSource source = PieceSource::repeating(full.record(), ids);
  auto error = fromCompiledVarFile(d, source);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, ReadErrorKind::TooLarge);
  EXPECT_EQ(error->message, message);
  EXPECT_FALSE(d.hasVarsLoaded);
}

}  // namespace
}  // namespace zavrin::format
