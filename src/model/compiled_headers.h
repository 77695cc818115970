// The layouts of the three compiled files, in one place: the dictionary file ("DTR"), the
// translation file ("GTR") and the variable dictionary file ("VTR"). Here are every field
// width and record size, the file-size formulas, the soft caps (which bound what a reader
// allocates for a hostile file and what a text file may produce; each is checked before
// anything is written or allocated) and the fixed headers with their encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/language.h"
#include "text/error.h"

namespace zavrin::model {

inline constexpr uint64_t kMax32 = 4294967295ULL;

// Every file starts with its three-letter type, which tells the three apart.
inline constexpr size_t kFileTypeSize = 3;
inline constexpr std::string_view kDictFileType = "DTR";
inline constexpr std::string_view kLangFileType = "GTR";
inline constexpr std::string_view kVarFileType = "VTR";
static_assert(kDictFileType.size() == kFileTypeSize && kLangFileType.size() == kFileTypeSize &&
              kVarFileType.size() == kFileTypeSize);

// --- Dictionary file ---------------------------------------------------------------------
// Header (20 bytes): "DTR", a padding byte, then numTranslations, numNamespaces, idsSize
// and namespacesSize, each a little-endian uint32. Then one ID record per translation ID
// in TransIndex order (its name's length, uint16), the ID names, one namespace record per
// namespace in order (its ID count, uint24, and its name's length, uint8) and the
// namespace names.
inline constexpr size_t kDictHeaderSize = 20;
inline constexpr size_t kDictIdRecordSize = 2;
inline constexpr size_t kDictNamespaceRecordSize = 4;
// The widths of those fields.
inline constexpr size_t kMaxIdNameBytes = 65535;
inline constexpr size_t kMaxNamespaceNameBytes = 255;
inline constexpr uint64_t kDictMaxIdsPerNamespace = 16777215;

// Soft caps of the dictionary file.
inline constexpr uint32_t kDictMaxTranslations = 1'000'000;
inline constexpr uint32_t kDictMaxNamespaces = 1'000;
inline constexpr uint32_t kDictMaxIdsSize = 33'554'432;       // 32 MiB of ID names
inline constexpr uint32_t kDictMaxNamespacesSize = 1'048'576;  // 1 MiB of namespace names

constexpr uint64_t dictFileSize(uint64_t numTranslations, uint64_t numNamespaces, uint64_t idsSize,
                                uint64_t namespacesSize) {
  return kDictHeaderSize + kDictIdRecordSize * numTranslations +
         kDictNamespaceRecordSize * numNamespaces + idsSize + namespacesSize;
}

// Largest dictionary file: every soft cap at once.
inline constexpr uint64_t kDictMaxFileBytes =
    dictFileSize(kDictMaxTranslations, kDictMaxNamespaces, kDictMaxIdsSize, kDictMaxNamespacesSize);
static_assert(kDictMaxFileBytes <= kMax32, "Dictionary soft caps could overflow to >4GB");

// --- Translation file --------------------------------------------------------------------
// Header (40 bytes): "GTR", the width of a rule record (4 or 8), then numRules,
// numTranslations, settingsSize and dataSize, each a little-endian uint32, and the 20-byte
// dictionary hash. Then the settings (four strings, each behind a uint16 length), one rule
// record per rule (its text's length, uint16 or uint32, the rule's two bytes, and in a
// wide record two padding bytes), one slice record per translation (its number of rules,
// uint8) and the strings data.
inline constexpr size_t kLangHeaderSize = 40;
inline constexpr size_t kLangHashOffset = 20;
inline constexpr size_t kLangHashSize = 20;
inline constexpr uint8_t kLangNarrowRuleRecordSize = 4;
inline constexpr uint8_t kLangWideRuleRecordSize = 8;
inline constexpr size_t kLangRuleSliceRecordSize = 1;
// The widths of those fields: the longest text a narrow (or wide) rule record holds, the
// most rules of one translation (so a value keeps at most 255 plural variants), the
// longest setting.
inline constexpr uint64_t kLangMaxNarrowRuleText = 65535;
inline constexpr uint64_t kLangMaxWideRuleText = 4294967295ULL;
inline constexpr size_t kLangMaxRulesPerTranslation = 255;
inline constexpr size_t kLangMaxSettingBytes = 65535;

// Soft caps of the translation file.
inline constexpr uint32_t kLangMaxRules = 1'000'000;
inline constexpr uint32_t kLangMaxTranslations = 1'000'000;
inline constexpr uint32_t kLangMaxSettingsSize = 1'048'576;     // 1 MiB
inline constexpr uint32_t kLangMaxDataSize = 3'758'096'384U;    // 3.5 GiB of texts

constexpr uint64_t langFileSize(uint64_t ruleRecordSize, uint64_t numRules,
                                uint64_t numTranslations, uint64_t settingsSize,
                                uint64_t dataSize) {
  return kLangHeaderSize + ruleRecordSize * numRules + kLangRuleSliceRecordSize * numTranslations +
         settingsSize + dataSize;
}

// Largest translation file: every soft cap at once, with wide rule records.
inline constexpr uint64_t kLangMaxFileBytes =
    langFileSize(kLangWideRuleRecordSize, kLangMaxRules, kLangMaxTranslations, kLangMaxSettingsSize,
                 kLangMaxDataSize);
static_assert(kLangMaxFileBytes <= kMax32, "Translation soft caps could overflow to >4GB");

// --- Variable dictionary file ------------------------------------------------------------
// "VTR", then for every translation ID in TransIndex order its number of variables (uint8)
// and for each variable its name's length (uint8), its type (uint8) and its name. The
// one-byte count is also why a value declares at most 255 variables, which the one-byte
// index of a variable record (0 being PluralCount) matches.
inline constexpr size_t kVarMaxVariablesPerId = 255;
inline constexpr size_t kVarMaxNameBytes = 255;
inline constexpr size_t kVarRecordHeadSize = 2;  // the name's length and the type
static_assert(IdVariables::kMaxVariables == kVarMaxVariablesPerId &&
              IdVariables::kMaxNameBytes == kVarMaxNameBytes);

// Soft cap of the variable dictionary file: its whole size. A run that reads it holds it
// decompressed and as the dictionary's records at once; with this cap and the largest
// dictionary that stays well under a gigabyte, and no project's variables come near it.
inline constexpr uint64_t kVarMaxFileBytes = 268'435'456;  // 256 MiB
inline constexpr const char* kVarFileSizeLabel = "Variables Size";

// Largest variable dictionary file for a dictionary of `numTranslations` IDs: every ID
// with the most variables of the longest names (the soft cap above aside).
constexpr uint64_t varFileMaxSize(uint64_t numTranslations) {
  return kFileTypeSize +
         numTranslations * (1 + kVarMaxVariablesPerId * (kVarRecordHeadSize + kVarMaxNameBytes));
}

// --- Fixed headers -----------------------------------------------------------------------

struct storeDictHeader {
  char fileType[kFileTypeSize] = {'D', 'T', 'R'};
  uint8_t padding = 0;
  uint32_t numTranslations = 0;
  uint32_t numNamespaces = 0;
  uint32_t idsSize = 0;
  uint32_t namespacesSize = 0;

  // "%s cannot be larger than %d" with the cap in English digit grouping.
  text::Error checkSoftCaps() const;
  uint64_t getCompiledFileSize() const;
  // The kDictHeaderSize bytes of the header; decode takes the file type as it is.
  void append(std::string& out) const;
  static storeDictHeader decode(const uint8_t* raw);
};

struct storeHeader {
  char fileType[kFileTypeSize] = {'G', 'T', 'R'};
  // Width of one rule record: kLangNarrowRuleRecordSize or kLangWideRuleRecordSize.
  uint8_t translationStringByteLength = kLangNarrowRuleRecordSize;
  uint32_t numRules = 0;
  uint32_t numTranslations = 0;
  uint32_t settingsSize = 0;
  uint32_t dataSize = 0;
  uint8_t hash[kLangHashSize] = {};

  text::Error checkSoftCaps() const;
  uint64_t getCompiledFileSize() const;
  // The kLangHeaderSize bytes of the header; decode takes the file type and width as they are.
  void append(std::string& out) const;
  static storeHeader decode(const uint8_t* raw);
};

// The settings block of the translation file: name, identifier, fallback and missing
// plural rule, each behind its two-byte length.
std::string getSettingsAsString(const Language& lang);

// "%s cannot be larger than %d" with English digit grouping of the cap.
std::string softCapMessage(const char* label, uint64_t cap);

}  // namespace zavrin::model
