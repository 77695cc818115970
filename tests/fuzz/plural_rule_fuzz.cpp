// Plural-rule keys.
#include "fuzz_support.h"
#include "compiler/plural_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)zavrin::compiler::createPluralRule(zavrin::fuzz::asText(data, size));
  return 0;
}
