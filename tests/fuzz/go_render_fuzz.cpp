// The Go rendering of compiled texts: any bytes, records truncated or not.
#include "fuzz_support.h"
#include "translate/go_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto dict = zavrin::fuzz::smallDictionary();
  const auto& entry = dict->namespaces.at("Main").idsInOrder[2];
  (void)zavrin::translate::getTranslationWithVarsAsString(entry, zavrin::fuzz::asText(data, size),
                                                          *dict, "Main");
  return 0;
}
