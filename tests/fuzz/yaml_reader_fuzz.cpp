// The YAML reader and the views over what it builds.
#include "fuzz_support.h"
#include "text/text_file.h"

namespace {

// Walks every node, as the dictionary builder and the assembler do.
void walk(const zavrin::text::tpMap& map, int depth) {
  if (depth > 200) return;
  for (const auto& item : map.toOrdered()) {
    (void)item.getName();
    (void)item.getString();
    if (auto sub = item.getObject()) walk(*sub, depth + 1);
  }
  (void)map.toMap();
  (void)map.getValue("Settings");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = zavrin::text::fromYamlFile(std::string(zavrin::fuzz::asText(data, size)));
  if (doc.ok() && doc.value) {
    auto top = doc.value->top();
    if (auto map = top.getObject()) walk(*map, 0);
  }
  return 0;
}
