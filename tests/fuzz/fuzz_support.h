// Shared pieces of the fuzz targets: a small fixed dictionary that the value compiler, the
// Go rendering and the compiled-file readers are fuzzed against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "model/language.h"

namespace zavrin::fuzz {

// Namespaces Main (Hello, World, Count) and Shared (Other); Count declares Name (String)
// and When (DateTime).
std::shared_ptr<model::languageDict> smallDictionary();

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zavrin::fuzz
