// The JSON reader, with and without the trailing-comma rewrite (chosen by the first byte).
// A document read without the rewrite must read the same with it: the rewrite may only
// drop commas before a closing bracket, never change valid JSON. Else the run aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "support/text_tree_dump.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zavrin::text;
  using namespace zavrin::model;
  using zavrin::test_support::dumpTree;
  if (size == 0) return 0;
  bool trailingCommas = data[0] & 1;
  const std::string text(zavrin::fuzz::asText(data + 1, size - 1));
  auto doc = fromJsonFile(text, trailingCommas);
  if (!doc.ok() || !doc.value) return 0;
  auto top = doc.value->top();
  if (auto map = top.getObject()) {
    for (const auto& item : map->toOrdered()) {
      (void)item.getString();
      if (auto sub = item.getObject()) (void)sub->toMap();
    }
    if (auto settings = map->getValue("Settings"))
      if (auto s = settings->getObject()) (void)getSetting(*s, "LanguageName");
  }
  if (!trailingCommas) {
    auto rewritten = fromJsonFile(text, true);
    if (!rewritten.ok()) {
      std::fprintf(stderr, "the rewrite broke valid JSON: %s\n", rewritten.error->c_str());
      std::abort();
    }
    if (dumpTree(rewritten.value->top()) != dumpTree(top)) {
      std::fprintf(stderr, "the rewrite changed valid JSON\n");
      std::abort();
    }
  }
  return 0;
}
