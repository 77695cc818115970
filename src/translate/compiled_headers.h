// Headers of the compiled dictionary file ("DTR") and translation file ("GTR"), their
// sizes and soft caps. The soft caps bound what a reader allocates for a hostile file and
// what a text file may produce; each is checked before anything is written or allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "translate/error.h"

namespace zavrin::translate {

// Soft caps of the dictionary file.
inline constexpr uint32_t kDictMaxTranslations = 1'000'000;
inline constexpr uint32_t kDictMaxNamespaces = 1'000;
inline constexpr uint32_t kDictMaxIdsSize = 33'554'432;       // 32 MiB of ID names
inline constexpr uint32_t kDictMaxNamespacesSize = 1'048'576;  // 1 MiB of namespace names

// Soft caps of the translation file.
inline constexpr uint32_t kLangMaxRules = 1'000'000;
inline constexpr uint32_t kLangMaxTranslations = 1'000'000;
inline constexpr uint32_t kLangMaxSettingsSize = 1'048'576;     // 1 MiB
inline constexpr uint32_t kLangMaxDataSize = 3'758'096'384U;    // 3.5 GiB of texts

inline constexpr uint64_t kMax32 = 4294967295ULL;

// A namespace name is stored with a one-byte length in the dictionary file, a translation
// ID name with a two-byte length.
inline constexpr size_t kMaxNamespaceNameBytes = 255;
inline constexpr size_t kMaxIdNameBytes = 65535;

struct storeDictHeader {
  char fileType[3] = {'D', 'T', 'R'};
  uint8_t padding = 0;
  uint32_t numTranslations = 0;
  uint32_t numNamespaces = 0;
  uint32_t idsSize = 0;
  uint32_t namespacesSize = 0;

  // "%s cannot be larger than %d" with the cap in English digit grouping.
  Error checkSoftCaps() const;
  uint64_t getCompiledFileSize() const;
};

struct storeHeader {
  char fileType[3] = {'G', 'T', 'R'};
  uint8_t translationStringByteLength = 4;  // 4 or 8: width of one rule record
  uint32_t numRules = 0;
  uint32_t numTranslations = 0;
  uint32_t settingsSize = 0;
  uint32_t dataSize = 0;
  uint8_t hash[20] = {};

  Error checkSoftCaps() const;
  uint64_t getCompiledFileSize() const;
};

// "%s cannot be larger than %d" with English digit grouping of the cap.
std::string softCapMessage(const char* label, uint64_t cap);

}  // namespace zavrin::translate
