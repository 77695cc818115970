// The compiled dictionary file ("DTR"): its reader. The writer and the dictionary hash are
// in model/dictionary_bytes.cpp.
#include "format/dictionary_file.h"

#include <cstring>

#include "format/compiled_io.h"
#include "model/compiled_headers.h"
#include "text/quoted_text.h"

namespace zavrin::format {

using model::ByteSource;
using model::kDictFileType;
using model::kDictHeaderSize;
using model::kDictIdRecordSize;
using model::kDictNamespaceRecordSize;
using model::kFileTypeSize;
using model::languageDict;
using model::namespace_;
using model::storeDictHeader;
using text::Error;
using text::quotedName;
using text::ReadError;
using text::ReadErrorKind;

// Reads the file front to back in three steps: a fixed header, a block of translation IDs, then a
// block of namespaces that claims runs of those IDs. The header's counts and sizes drive both
// block reads, and the IDs collected by the first callback are looked up by index in the second,
// so the blocks cannot be read in another order. A failure in the header leaves `dict` untouched,
// while a later one can leave it partly filled with an empty hash.
std::optional<ReadError> fromCompiledFile(languageDict& dict, ByteSource& source) {
  compiledReader reader(source, true);
  uint8_t raw[kDictHeaderSize];
  if (auto e = reader.readExact(raw, sizeof raw)) return atPosition(0, std::move(*e));
  if (std::memcmp(raw, kDictFileType.data(), kFileTypeSize) != 0) {
    return atPosition(0, "Invalid file header");
  }
  const storeDictHeader header = storeDictHeader::decode(raw);
  // Comes before the counts are used, because nN sizes two containers below before a single
  // namespace record has been read.
  if (Error e = header.checkSoftCaps()) {
    return atPosition(0, ReadError{ReadErrorKind::TooLarge, std::move(*e)});
  }
  const uint32_t nT = header.numTranslations;
  const uint32_t nN = header.numNamespaces;

  dict.namespaces.clear();
  dict.namespaces.reserve(nN);
  // Filled to full length now, since the namespace callback stores each name by its index instead
  // of appending.
  dict.namespacesInOrder.assign(nN, std::string());
  dict.hash.clear();
  dict.hasVarsLoaded = false;

  // The IDs are views into their block, which stays put while the namespaces are read
  // (the source's memory, or `idBuffer`); each buffer grows only as its bytes arrive.
  std::string idBuffer;
  std::string_view idBlock;
  std::vector<std::string_view> ids;
  auto [idError, idOffset] = readDataToStruct<storeTranslationIDSize>(
      nT, "translation IDs", idBuffer, idBlock, header.idsSize, reader, false, header.idsSize,
      [&](uint32_t i, const storeTranslationIDSize* rec, uint32_t start) {
        if (i == 0) ids.reserve(nT);  // the records are there: nT of them really arrived
        // The block holds all nT records first and the ID text after them, so `start` counts from
        // the end of the records.
        ids.emplace_back(idBlock.data() + kDictIdRecordSize * nT + start, rec->length);
      });
  if (idError) return atPosition(reader.lastStart + idOffset, *idError);

  // By the time a duplicate ID is found, reader.lastStart refers to the namespace block, so
  // positions of ID records are worked out from here.
  const uint64_t idsStart = kDictHeaderSize;
  // The callback returns nothing and so cannot stop the read: the first error is kept here and
  // later calls return at once.
  Error nameError;
  uint64_t nameTotal = 0;
  std::string buffer;
  std::string_view block;
  auto [nsError, nsOffset] = readDataToStruct<storeNamespace>(
      nN, "translation ID offsets", buffer, block, nT, reader, false, header.namespacesSize,
      [&](uint32_t i, const storeNamespace* rec, uint32_t start) {
        const uint64_t recordPos = reader.lastStart + kDictNamespaceRecordSize * i;
        if (nameError) return;
        // Checked before the name is built, so no name reaches past the names' bytes: with 10
        // bytes in total and 8 used, a length of 2 passes and 3 is refused.
        if (nameTotal + rec->nameSize > header.namespacesSize) {
          nameError = atPosition(recordPos + 3,
                                 "Length of accumulated [namespace names] data read (" +
                                     std::to_string(nameTotal + rec->nameSize) + ") at index (" +
                                     std::to_string(i) + ") has exceeded given data length (" +
                                     std::to_string(header.namespacesSize) + ")");
          return;
        }
        std::string name(block.data() + kDictNamespaceRecordSize * nN + nameTotal, rec->nameSize);
        nameTotal += rec->nameSize;
        // The writer never repeats a name; a file that does would make the variable
        // dictionary index outside the namespace's IDs, so it is refused.
        if (dict.namespaces.count(name) != 0) {
          nameError = atPosition(recordPos, "Duplicate namespace name " + quotedName(name));
          return;
        }
        namespace_ ns;
        ns.name = name;
        ns.index = i;
        ns.ids.reserve(rec->length);
        for (uint32_t k = 0; k < rec->length; ++k) {
          // Namespaces own consecutive runs of IDs: a start of 5 and a length of 3 take IDs 5, 6
          // and 7. The value stored is this file-wide index, not the place within the namespace.
          uint32_t index = start + k;
          if (!ns.ids.emplace(ids[index], index).second) {
            nameError = atPosition(idsStart + kDictIdRecordSize * index,
                                   "Duplicate translation ID " + quotedName(ids[index]) +
                                       " in namespace " + quotedName(name));
            return;
          }
        }
        // Must precede the next line, which moves `name` away.
        dict.namespacesInOrder[i] = name;
        dict.namespaces.emplace(std::move(name), std::move(ns));
      });
  if (nsError) return atPosition(reader.lastStart + nsOffset, *nsError);
  if (nameError) return nameError;

  uint64_t expected = header.getCompiledFileSize();
  if (reader.position != expected) {
    return atPosition(reader.position, "End of file not reached (" +
                                           std::to_string(reader.position) +
                                           "!=" + std::to_string(expected) + ")");
  }
  // Set only after every check has passed, so a failed load never carries a hash.
  dict.hash = reader.digest();
  return std::nullopt;
}

}  // namespace zavrin::format
