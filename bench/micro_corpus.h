// A small synthetic translation file for the micro-benchmarks, generated in memory so the
// benchmarks need no corpus on disk: NS namespaces of IDS entries, a fifth of them plural,
// a fifth with typed variables.
#pragma once

#include <string>

namespace zavrin::bench {

enum class Format { YAML, JSON };

std::string syntheticTranslationFile(Format format, int namespaces, int ids,
                                     const char* identifier = "en-US");

}  // namespace zavrin::bench
