/*
 * Turns the two fixed headers into bytes and back, checks their counts against the soft caps and
 * computes the file size they imply. append and decode mirror each other: the order of the puts in
 * one fixes the offsets read in the other, so a field must change in both. The settings block,
 * which has no fixed size, is built here too.
 */
#include "model/compiled_headers.h"

#include <cstring>

#include "model/compiled_bytes.h"

namespace zavrin::model {

using text::Error;

std::string softCapMessage(const char* label, uint64_t cap) {
  std::string digits = std::to_string(cap);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three. For 33554432 that is
    // before index 2 (six left) and index 5 (three left), giving 33,554,432; i > 0 prevents a
    // leading comma for lengths such as six.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return std::string(label) + " cannot be larger than " + grouped;
}

Error storeDictHeader::checkSoftCaps() const {
  // A value equal to its cap passes, and only the first cap exceeded is reported.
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
  // For 3 translations, 1 namespace, 10 bytes of IDs and 4 of namespaces: 20 + 6 + 4 + 10 + 4 =
  // 44.
  return dictFileSize(numTranslations, numNamespaces, idsSize, namespacesSize);
}

void storeDictHeader::append(std::string& out) const {
  // The explicit length is needed because fileType has no terminating zero.
  out.append(fileType, kFileTypeSize);
  putU8(out, padding);
  putU32(out, numTranslations);
  putU32(out, numNamespaces);
  putU32(out, idsSize);
  putU32(out, namespacesSize);
}

// The caller must supply at least kDictHeaderSize readable bytes, as no length is passed in.
storeDictHeader storeDictHeader::decode(const uint8_t* raw) {
  storeDictHeader header;
  std::memcpy(header.fileType, raw, kFileTypeSize);
  header.padding = raw[3];
  header.numTranslations = getU32(raw + 4);
  header.numNamespaces = getU32(raw + 8);
  header.idsSize = getU32(raw + 12);
  header.namespacesSize = getU32(raw + 16);
  return header;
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
  // The rule width comes from the header itself, so it must be set before the size is asked for: 2
  // rules take 8 bytes at width 4 and 16 at width 8.
  return langFileSize(translationStringByteLength, numRules, numTranslations, settingsSize,
                      dataSize);
}

void storeHeader::append(std::string& out) const {
  out.append(fileType, kFileTypeSize);
  putU8(out, translationStringByteLength);
  putU32(out, numRules);
  putU32(out, numTranslations);
  putU32(out, settingsSize);
  putU32(out, dataSize);
  // The hash is copied as raw bytes and lands at kLangHashOffset: 3 + 1 + 4 * 4 = 20 bytes precede
  // it.
  out.append(reinterpret_cast<const char*>(hash), kLangHashSize);
}

storeHeader storeHeader::decode(const uint8_t* raw) {
  storeHeader header;
  std::memcpy(header.fileType, raw, kFileTypeSize);
  header.translationStringByteLength = raw[3];
  header.numRules = getU32(raw + 4);
  header.numTranslations = getU32(raw + 8);
  header.settingsSize = getU32(raw + 12);
  header.dataSize = getU32(raw + 16);
  std::memcpy(header.hash, raw + kLangHashOffset, kLangHashSize);
  return header;
}

std::string getSettingsAsString(const Language& lang) {
  std::string out;
  // The 8 is four length fields of two bytes each.
  out.reserve(8 + lang.name.size() + lang.languageIdentifier.size() + lang.fallbackName.size() +
              lang.missingPluralRule.size());
  for (const std::string* s :
       {&lang.name, &lang.languageIdentifier, &lang.fallbackName, &lang.missingPluralRule}) {
    // The field holds 16 bits, so each string must be at most kLangMaxSettingBytes long. An empty
    // setting still writes its zero length, which keeps the four positions fixed.
    putU16(out, static_cast<uint16_t>(s->size()));
    out += *s;
  }
  return out;
}

}  // namespace zavrin::model
