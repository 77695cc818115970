/*
 * Checks the size fields of the two compiled file headers against their soft caps and adds up the
 * file size they imply. Each check reports the first field found over its cap, worded by
 * softCapMessage, and returns nullopt when all fit; a value equal to its cap passes.
 */
#include "translate/compiled_headers.h"

namespace zavrin::translate {

std::string softCapMessage(const char* label, uint64_t cap) {
  std::string digits = std::to_string(cap);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 33554432 gets one at i = 2 and i =
    // 5, giving 33,554,432.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return std::string(label) + " cannot be larger than " + grouped;
}

Error storeDictHeader::checkSoftCaps() const {
  if (numTranslations > kDictMaxTranslations) {
    return softCapMessage("Num Translations", kDictMaxTranslations);
  }
  if (numNamespaces > kDictMaxNamespaces)
    return softCapMessage("Num Namespaces", kDictMaxNamespaces);
  if (idsSize > kDictMaxIdsSize) return softCapMessage("IDs Size", kDictMaxIdsSize);
  if (namespacesSize > kDictMaxNamespacesSize) {
    return softCapMessage("Namespaces Size", kDictMaxNamespacesSize);
  }
  return std::nullopt;
}

uint64_t storeDictHeader::getCompiledFileSize() const {
  // The header takes 20 bytes: four of type and padding, then four 32-bit fields. The casts keep
  // large fields from wrapping at 32 bits.
  return 20 + 2 * uint64_t(numTranslations) + 4 * uint64_t(numNamespaces) + uint64_t(idsSize) +
         uint64_t(namespacesSize);
}

Error storeHeader::checkSoftCaps() const {
  if (numRules > kLangMaxRules) return softCapMessage("Num Translation Rules", kLangMaxRules);
  if (numTranslations > kLangMaxTranslations) {
    return softCapMessage("Num Translations", kLangMaxTranslations);
  }
  if (settingsSize > kLangMaxSettingsSize)
    return softCapMessage("Settings Size", kLangMaxSettingsSize);
  if (dataSize > kLangMaxDataSize) return softCapMessage("Data size", kLangMaxDataSize);
  return std::nullopt;
}

uint64_t storeHeader::getCompiledFileSize() const {
  // The 40 header bytes include the 20 of the hash.
  return 40 + uint64_t(translationStringByteLength) * numRules + uint64_t(numTranslations) +
         uint64_t(settingsSize) + uint64_t(dataSize);
}

}  // namespace zavrin::translate
