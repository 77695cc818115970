// The compiled translation file ("GTR") of one language: its settings, its plural rules,
// the number of rules of every translation and the strings data, tied to a dictionary by
// the dictionary hash.
#include "format/translation_file.h"

#include <cstring>

#include "format/compiled_io.h"
#include "model/compiled_headers.h"
#include "model/language_tag.h"

namespace zavrin::format {

using model::BCP47Tag;
using model::ByteSink;
using model::ByteSource;
using model::checkFor32BitOverflow;
using model::checkWrittenSize;
using model::countedWriter;
using model::getSettingsAsString;
using model::getU16;
using model::kFileTypeSize;
using model::kLangFileType;
using model::kLangHashSize;
using model::kLangHeaderSize;
using model::kLangMaxNarrowRuleText;
using model::kLangMaxRulesPerTranslation;
using model::kLangMaxSettingBytes;
using model::kLangNarrowRuleRecordSize;
using model::kLangRuleSliceRecordSize;
using model::kLangWideRuleRecordSize;
using model::kMax32;
using model::Language;
using model::languageDict;
using model::parseLanguageTag;
using model::pluralRule;
using model::presizeOutput;
using model::putU16;
using model::putU32;
using model::putU8;
using model::storeHeader;
using model::translationRule;
using model::writeBytesToFile;
using text::Error;
using text::ReadError;
using text::ReadErrorKind;
using text::Result;

namespace {

// Both record widths share this wrapper, so the caller's visitor sees only an index, a plural rule
// and a start position. A null record is passed on as a default rule, so an entry that has a start
// but no rule can still be stored.
template <class Rule, class Visit>
std::pair<std::optional<ReadError>, uint64_t> readRules(uint32_t count, std::string& buffer,
                                                        std::string_view& block, uint32_t dataSize,
                                                        compiledReader& reader, Visit&& visit) {
  return readDataToStruct<Rule>(count, "rules", buffer, block, dataSize, reader, true, 0,
                                [&](uint32_t i, const Rule* rec, uint32_t start) {
                                  visit(i, rec ? rec->rule : pluralRule{}, start);
                                });
}

}  // namespace

// All checks on the language come before the first byte is written, so an inconsistent language
// leaves the sink untouched. The header is filled next, because the file size is computed from it,
// and the blocks follow in the order in which fromCompiledFile reads them.
Error toCompiledFile(const Language& lang, ByteSink& sink) {
  for (const std::string* s :
       {&lang.name, &lang.languageIdentifier, &lang.fallbackName, &lang.missingPluralRule}) {
    // The reader takes each setting's length from a two-byte prefix, which cannot express more
    // than 65,535.
    if (s->size() > kLangMaxSettingBytes) {
      return std::string("A setting of the language cannot be longer than 65,535 bytes");
    }
  }
  // The exact hash size matters beyond validity: kLangHashSize bytes are copied from this string
  // into the header below.
  if (lang.dict == nullptr || lang.dict->hash.size() != kLangHashSize) {
    return std::string("The dictionary hash of the language is not known");
  }
  // The arrays must describe the strings data exactly, or the file would be unreadable.
  const uint64_t nR = lang.rules.empty() ? 0 : lang.rules.size() - 1;
  // Both arrays carry one closing entry after their real items, so three entries mean two
  // translations. An empty array counts as zero items, which also keeps size() - 1 from wrapping.
  const uint64_t nT = lang.translations.empty() ? 0 : lang.translations.size() - 1;
  // These three numbers are narrowed to 32-bit header fields further down, and this test keeps
  // those casts lossless.
  if (nR > kMax32 || nT > kMax32 || lang.stringsData.size() > kMax32) {
    return std::string("Filesize cannot be greater than 4GB");
  }
  const std::string inconsistent = "The rules of the language do not match its strings data";
  // The closing entries must meet the totals. Rules starting at 0, 5 and 9 describe two rules over
  // exactly 9 bytes of strings data, and the last translation entry must then have startIndex 2.
  // Without rules, the strings data has to be empty.
  if ((lang.rules.empty() ? 0 : lang.rules.back().startPos) != lang.stringsData.size() ||
      (!lang.rules.empty() && lang.rules.front().startPos != 0) ||
      (lang.translations.empty() ? 0 : lang.translations.back().startIndex) != nR ||
      (!lang.translations.empty() && lang.translations.front().startIndex != 0)) {
    return inconsistent;
  }
  // One width serves the whole file: narrow records are used unless some rule text is too long for
  // them, and a single such text makes every record wide.
  uint8_t width = kLangNarrowRuleRecordSize;
  for (uint64_t i = 0; i < nR; ++i) {
    // Positions may repeat, giving an empty text, but not decrease. Testing this first keeps the
    // subtraction on the next line meaningful.
    if (lang.rules[i + 1].startPos < lang.rules[i].startPos) return inconsistent;
    if (lang.rules[i + 1].startPos - lang.rules[i].startPos > kLangMaxNarrowRuleText) {
      width = kLangWideRuleRecordSize;
    }
  }
  for (uint64_t t = 0; t < nT; ++t) {
    // The difference is stored in a single byte per translation, so it must be neither negative
    // nor above the limit. A translation with no rules is accepted.
    if (lang.translations[t + 1].startIndex < lang.translations[t].startIndex ||
        lang.translations[t + 1].startIndex - lang.translations[t].startIndex >
            kLangMaxRulesPerTranslation) {
      return inconsistent;
    }
  }

  const std::string settings = getSettingsAsString(lang);
  storeHeader header;
  header.translationStringByteLength = width;
  header.numRules = static_cast<uint32_t>(nR);
  header.numTranslations = static_cast<uint32_t>(nT);
  header.settingsSize = static_cast<uint32_t>(settings.size());
  header.dataSize = static_cast<uint32_t>(lang.stringsData.size());
  std::memcpy(header.hash, lang.dict->hash.data(), kLangHashSize);
  // This reads the counts, sizes and record width set above, so every header field it depends on
  // has to be filled by now.
  const uint64_t size = header.getCompiledFileSize();
  // Each part fits in 32 bits by itself, but their sum with the header and records may not.
  if (Error e = checkFor32BitOverflow(size)) return e;
  if (Error e = presizeOutput(sink, size)) return e;

  std::string head;
  header.append(head);

  std::string ruleRecords;
  ruleRecords.reserve(width * nR);
  for (uint64_t i = 0; i < nR; ++i) {
    // The file stores lengths, not positions: starts 0, 5 and 9 are written as 5 and 4. The
    // closing entry gets no record, since its position equals the data size in the header.
    uint32_t length = lang.rules[i + 1].startPos - lang.rules[i].startPos;
    if (width == kLangNarrowRuleRecordSize) {
      putU16(ruleRecords, static_cast<uint16_t>(length));
    } else {
      putU32(ruleRecords, length);
    }
    putU8(ruleRecords, lang.rules[i].rule.op);
    putU8(ruleRecords, lang.rules[i].rule.i0);
    // A wide record is a four-byte length, op, i0 and two zero bytes, 8 in all. A narrow one has a
    // two-byte length and no padding, 4 in all.
    if (width == kLangWideRuleRecordSize) putU16(ruleRecords, 0);
  }
  std::string sliceRecords;
  sliceRecords.reserve(kLangRuleSliceRecordSize * nT);
  for (uint64_t t = 0; t < nT; ++t) {
    // Start indexes 0, 2 and 3 become the counts 2 and 1.
    putU8(sliceRecords, static_cast<uint8_t>(lang.translations[t + 1].startIndex -
                                             lang.translations[t].startIndex));
  }

  countedWriter writer(sink);
  for (const std::string* block : std::initializer_list<const std::string*>{
           &head, &settings, &ruleRecords, &sliceRecords, &lang.stringsData}) {
    if (block->empty()) continue;
    if (Error e = writeBytesToFile(writer, *block)) return e;
  }
  // The header already promises this size, so a differing number of written bytes is reported as
  // an error.
  return checkWrittenSize(writer.bytesWritten, size);
}

// The header, dictionary and settings are checked before `lang` is changed. An error in the later
// blocks leaves it partly replaced, so use it only when no error is returned. A null dictionary is
// reported as a mismatch.
std::optional<ReadError> fromCompiledFile(Language& lang, ByteSource& source,
                                          std::shared_ptr<languageDict> dictionary) {
  compiledReader reader(source, false);
  uint8_t raw[kLangHeaderSize];
  if (auto e = reader.readExact(raw, sizeof raw)) return atPosition(0, std::move(*e));
  if (std::memcmp(raw, kLangFileType.data(), kFileTypeSize) != 0) {
    return atPosition(0, "Invalid file header");
  }
  const storeHeader header = storeHeader::decode(raw);
  const uint8_t width = header.translationStringByteLength;
  if (width != kLangNarrowRuleRecordSize && width != kLangWideRuleRecordSize) {
    return atPosition(
        3, "Invalid translation string size (" + std::to_string(width) + " != (4 || 8))");
  }
  // The caps are applied before any block is read with a size taken from the header.
  if (Error e = header.checkSoftCaps()) {
    return atPosition(0, ReadError{ReadErrorKind::TooLarge, std::move(*e)});
  }
  // The null and size tests must precede memcmp, which reads kLangHashSize bytes from the
  // dictionary's hash.
  if (dictionary == nullptr || dictionary->hash.size() != kLangHashSize ||
      std::memcmp(dictionary->hash.data(), header.hash, kLangHashSize) != 0) {
    return atPosition(20,
                      ReadError{ReadErrorKind::DictionaryMismatch, "Dictionary does not match"});
  }
  // The header states its translation count separately from the hash, so the count is compared as
  // well.
  const uint64_t dictCount = dictionary->numTranslations();
  if (dictCount != header.numTranslations) {
    return atPosition(0, "Number of translations (" + std::to_string(header.numTranslations) +
                             ") does not match number in dictionary (" + std::to_string(dictCount) +
                             ")");
  }

  std::string settings;
  if (auto e = reader.readExactInto(settings, header.settingsSize)) {
    return atPosition(reader.lastStart, std::move(*e));
  }
  std::string fields[4];
  BCP47Tag tag;
  // Kept so that offsets within the settings can be reported as positions in the file.
  const uint64_t base = reader.lastStart;
  size_t off = 0;
  for (int k = 0; k < 4; ++k) {
    // `off` moves only past bytes already found to be present, so this subtraction cannot wrap.
    // For a setting "en" it advances by 4: two for the length and two for the text.
    if (settings.size() - off < 2) return atPosition(base + off, "invalid settings length");
    size_t length = getU16(reinterpret_cast<const uint8_t*>(settings.data() + off));
    if (settings.size() - off - 2 < length)
      return atPosition(base + off + 2, "invalid string length");
    fields[k] = settings.substr(off + 2, length);
    // The second setting is the language identifier. Parsing it here lets a bad tag fail while
    // `lang` is still unchanged.
    if (k == 1) {
      Result<BCP47Tag> parsed = parseLanguageTag(fields[k]);
      if (!parsed.ok()) return atPosition(base + off + 2, "Invalid language tag: " + fields[k]);
      tag = std::move(parsed.value);
    }
    off += 2 + length;
  }
  // The four settings must fill the block exactly; leftover bytes are an error.
  if (off != settings.size()) {
    return atPosition(base + off, "Settings length not completely consumed (" +
                                      std::to_string(off) + "!=" + std::to_string(settings.size()) +
                                      ")");
  }

  lang.name = std::move(fields[0]);
  lang.languageIdentifier = std::move(fields[1]);
  lang.fallbackName = std::move(fields[2]);
  lang.missingPluralRule = std::move(fields[3]);
  lang.languageTag = std::move(tag);
  lang.dict = std::move(dictionary);
  lang.fallback = nullptr;
  // Old contents must go first, because the visitors below only resize the arrays and overwrite
  // entries.
  lang.stringsData.clear();
  lang.rules.clear();
  lang.translations.clear();

  // One scratch buffer for both record blocks; the arrays are sized once a block has
  // really been read, so the counts of a short file reserve nothing.
  std::string buffer;
  std::string_view block;
  const uint32_t nR = header.numRules;
  const uint32_t nT = header.numTranslations;
  auto visitRule = [&](uint32_t i, pluralRule rule, uint32_t start) {
    // The extra entry is the closing one. Widening nR before adding 1 keeps the largest 32-bit
    // count from wrapping to zero.
    if (i == 0) lang.rules.resize(uint64_t(nR) + 1);
    lang.rules[i] = translationRule{start, rule};
  };
  // The two branches differ only in the record type. Both fill lang.rules through the same
  // visitor, so nothing after this point depends on the width.
  auto [ruleError, ruleOffset] =
      width == kLangNarrowRuleRecordSize
          ? readRules<storeTranslationRule16>(nR, buffer, block, header.dataSize, reader,
                                              visitRule)
          : readRules<storeTranslationRule32>(nR, buffer, block, header.dataSize, reader,
                                              visitRule);
  if (ruleError) return atPosition(reader.lastStart + ruleOffset, *ruleError);

  // Here the total is the number of rules instead of the data size, and each start is the index of
  // a translation's first rule. Counts 2 and 1 stand for starts 0, 2 and 3.
  auto [sliceError, sliceOffset] = readDataToStruct<storeTranslationRuleSlice>(
      nT, "rule slices", buffer, block, nR, reader, true, 0,
      [&](uint32_t t, const storeTranslationRuleSlice*, uint32_t start) {
        if (t == 0) lang.translations.resize(uint64_t(nT) + 1);
        lang.translations[t].startIndex = start;
      });
  if (sliceError) return atPosition(reader.lastStart + sliceOffset, *sliceError);

  if (auto e = reader.readExactInto(lang.stringsData, header.dataSize)) {
    return atPosition(reader.lastStart, std::move(*e));
  }
  // The size implied by the header is compared with the position the reader has reached.
  const uint64_t expected = header.getCompiledFileSize();
  if (reader.position != expected) {
    return atPosition(reader.position, "End of file not reached (" +
                                           std::to_string(reader.position) +
                                           "!=" + std::to_string(expected) + ")");
  }
  return std::nullopt;
}

}  // namespace zavrin::format
