// The decoder of NamespaceHashes.json, which the Go generator reads leniently: any bytes
// give a map (perhaps empty), never a crash or a deep recursion.
#include "fuzz_support.h"
#include "go/namespace_hashes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)zavrin::go::decodeNamespaceHashes(zavrin::fuzz::asText(data, size));
  return 0;
}
