// Plural-rule keys.
#include "compiler/plural_rule.h"
#include "fuzz_support.h"

// The result is dropped because a refused key is as good an outcome as an accepted one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)zavrin::compiler::createPluralRule(zavrin::fuzz::asText(data, size));
  return 0;
}
