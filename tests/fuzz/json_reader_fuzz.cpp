// The JSON reader, with and without the trailing-comma rewrite (chosen by the first byte).
#include "fuzz_support.h"
#include "translate/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool trailingCommas = data[0] & 1;
  auto doc = zavrin::translate::fromJsonFile(std::string(zavrin::fuzz::asText(data + 1, size - 1)),
                                             trailingCommas);
  if (doc.ok() && doc.value) {
    auto top = doc.value->top();
    if (auto map = top.getObject()) {
      for (const auto& item : map->toOrdered()) {
        (void)item.getString();
        if (auto sub = item.getObject()) (void)sub->toMap();
      }
      if (auto settings = map->getValue("Settings"))
        if (auto s = settings->getObject()) (void)zavrin::translate::getSetting(*s, "LanguageName");
    }
  }
  return 0;
}
