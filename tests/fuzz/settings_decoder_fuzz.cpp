// The settings file decoder.
#include "execute/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fresh settings for each input keep a run independent of the one before.
  zavrin::execute::ProcessSettings settings;
  (void)zavrin::execute::decodeSettingsFile(zavrin::fuzz::asText(data, size), settings);
  return 0;
}
