// The compiled dictionary file ("DTR"): namespaces in order and every translation ID with
// its TransIndex. Its SHA-1 is the dictionary hash that every translation file carries.
#include "format/dictionary_file.h"

#include <cstring>

#include "model/compiled_headers.h"
#include "format/compiled_io.h"
#include "text/quoted_text.h"

namespace zavrin::translate {

Error toCompiledFile(const languageDict& dict, ByteSink& sink) {
  const auto& namespaces = dict.namespaces;
  const auto& namespacesInOrder = dict.namespacesInOrder;
  // Namespace and ID names in stored order, checked against the field widths: a dictionary
  // built from text never breaks them, and a broken one must not give a corrupt file.
  uint64_t nT = dict.numTranslations();
  uint64_t nN = namespacesInOrder.size();
  if (nT > kMax32 || nN > kMax32) return std::string("Filesize cannot be greater than 4GB");
  std::vector<const std::string*> idNames(nT, nullptr);
  std::string nsRecords;
  std::string nsText;
  nsRecords.reserve(kDictNamespaceRecordSize * nN);
  uint64_t base = 0;
  for (const std::string& nsName : namespacesInOrder) {
    auto it = namespaces.find(nsName);
    if (it == namespaces.end())
      return "Namespace " + quotedName(nsName) + " is not in the dictionary";
    const namespace_& ns = it->second;
    if (nsName.size() > kMaxNamespaceNameBytes) {
      return "Namespace name " + quotedName(nsName) + " is longer than 255 bytes";
    }
    if (ns.ids.size() > kDictMaxIdsPerNamespace) {
      return "Namespace " + quotedName(nsName) + " holds more than 16777215 translation IDs";
    }
    for (const auto& [idName, index] : ns.ids) {
      if (index < base || index >= base + ns.ids.size() || idNames[index] != nullptr) {
        return "Translation ID " + quotedName(nsName + "." + idName) + " has an invalid index (" +
               std::to_string(index) + ")";
      }
      if (idName.size() > kMaxIdNameBytes) {
        return "Translation ID " + quotedName(nsName + "." + idName) +
               " is longer than 65535 bytes";
      }
      idNames[index] = &idName;
    }
    base += ns.ids.size();
    putU24(nsRecords, static_cast<uint32_t>(ns.ids.size()));
    putU8(nsRecords, static_cast<uint8_t>(nsName.size()));
    nsText += nsName;
  }
  if (base != nT) return std::string("Dictionary namespaces do not hold every translation ID");

  std::string idRecords;
  idRecords.reserve(kDictIdRecordSize * nT);
  uint64_t idsSize = 0;
  for (const std::string* name : idNames) {
    putU16(idRecords, static_cast<uint16_t>(name->size()));
    idsSize += name->size();
  }
  if (idsSize > kMax32 || nsText.size() > kMax32) {
    return std::string("Filesize cannot be greater than 4GB");
  }
  std::string idText;
  idText.reserve(idsSize);
  for (const std::string* name : idNames) idText += *name;

  storeDictHeader header;
  header.numTranslations = static_cast<uint32_t>(nT);
  header.numNamespaces = static_cast<uint32_t>(nN);
  header.idsSize = static_cast<uint32_t>(idsSize);
  header.namespacesSize = static_cast<uint32_t>(nsText.size());
  uint64_t size = header.getCompiledFileSize();
  if (Error e = checkFor32BitOverflow(size)) return e;
  if (Error e = presizeOutput(sink, size)) return e;

  std::string head;
  header.append(head);

  countedWriter writer(sink);
  for (const std::string* block : {&head, &idRecords, &idText, &nsRecords, &nsText}) {
    if (block->empty()) continue;  // an empty section is not written at all
    if (Error e = writeBytesToFile(writer, *block)) return e;
  }
  return checkWrittenSize(writer.bytesWritten, size);
}

namespace {

// Feeds everything written to a SHA-1 and keeps nothing else.
class HashingSink : public ByteSink {
 public:
  WriteResult write(const uint8_t* data, size_t n) override {
    hash_.update(data, n);
    return {n, std::nullopt};
  }
  using ByteSink::write;
  std::string digest() { return hash_.digest(); }

 private:
  Sha1 hash_;
};

}  // namespace

Result<std::string> dictionaryHash(const languageDict& dict) {
  HashingSink sink;
  if (Error e = toCompiledFile(dict, sink)) return Result<std::string>::failure(std::move(*e));
  return Result<std::string>::success(sink.digest());
}

std::optional<ReadError> fromCompiledFile(languageDict& dict, ByteSource& source) {
  auto& namespaces = dict.namespaces;
  auto& namespacesInOrder = dict.namespacesInOrder;
  auto& hash = dict.hash;
  auto& hasVarsLoaded = dict.hasVarsLoaded;
  compiledReader reader(source, true);
  uint8_t raw[kDictHeaderSize];
  if (auto e = reader.readExact(raw, sizeof raw)) return atPosition(0, std::move(*e));
  if (std::memcmp(raw, "DTR", 3) != 0) return atPosition(0, "Invalid file header");
  const storeDictHeader header = storeDictHeader::decode(raw);
  if (Error e = header.checkSoftCaps()) {
    return atPosition(0, ReadError{ReadErrorKind::TooLarge, std::move(*e)});
  }
  const uint32_t nT = header.numTranslations;
  const uint32_t nN = header.numNamespaces;

  namespaces.clear();
  namespaces.reserve(nN);
  namespacesInOrder.assign(nN, std::string());
  hash.clear();
  hasVarsLoaded = false;

  // One buffer serves both array blocks; it grows only as their bytes arrive.
  std::string buffer;
  std::vector<std::string> ids;
  auto [idError, idOffset] = readDataToStruct<storeTranslationIDSize>(
      nT, "translation IDs", buffer, header.idsSize, reader, false, header.idsSize,
      [&](uint32_t, const storeTranslationIDSize* rec, uint32_t start) {
        ids.emplace_back(buffer.data() + kDictIdRecordSize * nT + start, rec->length);
      });
  if (idError) return atPosition(reader.lastStart + idOffset, *idError);

  const uint64_t idsStart = kDictHeaderSize;
  Error nameError;
  uint64_t nameTotal = 0;
  auto [nsError, nsOffset] = readDataToStruct<storeNamespace>(
      nN, "translation ID offsets", buffer, nT, reader, false, header.namespacesSize,
      [&](uint32_t i, const storeNamespace* rec, uint32_t start) {
        const uint64_t recordPos = reader.lastStart + kDictNamespaceRecordSize * i;
        if (nameError) return;
        if (nameTotal + rec->nameSize > header.namespacesSize) {
          nameError = atPosition(recordPos + 3,
                                 "Length of accumulated [namespace names] data read (" +
                                     std::to_string(nameTotal + rec->nameSize) + ") at index (" +
                                     std::to_string(i) + ") has exceeded given data length (" +
                                     std::to_string(header.namespacesSize) + ")");
          return;
        }
        std::string name(buffer.data() + kDictNamespaceRecordSize * nN + nameTotal, rec->nameSize);
        nameTotal += rec->nameSize;
        // The writer never repeats a name; a file that does would make the variable
        // dictionary index outside the namespace's IDs, so it is refused.
        if (namespaces.count(name) != 0) {
          nameError = atPosition(recordPos, "Duplicate namespace name " + quotedName(name));
          return;
        }
        namespace_ ns;
        ns.name = name;
        ns.index = i;
        ns.ids.reserve(rec->length);
        for (uint32_t k = 0; k < rec->length; ++k) {
          uint32_t index = start + k;
          if (!ns.ids.emplace(ids[index], index).second) {
            nameError = atPosition(idsStart + kDictIdRecordSize * index,
                                   "Duplicate translation ID " + quotedName(ids[index]) +
                                       " in namespace " + quotedName(name));
            return;
          }
        }
        namespacesInOrder[i] = name;
        namespaces.emplace(std::move(name), std::move(ns));
      });
  if (nsError) return atPosition(reader.lastStart + nsOffset, *nsError);
  if (nameError) return nameError;

  uint64_t expected = header.getCompiledFileSize();
  if (reader.position != expected) {
    return atPosition(reader.position, "End of file not reached (" +
                                           std::to_string(reader.position) +
                                           "!=" + std::to_string(expected) + ")");
  }
  hash = reader.digest();
  return std::nullopt;
}

bool languageDict::translationIDLookup(TransIndex index, std::string& nsName,
                                       std::string& idName) const {
  uint64_t base = 0;
  for (const std::string& name : namespacesInOrder) {
    auto it = namespaces.find(name);
    if (it == namespaces.end()) continue;
    const namespace_& ns = it->second;
    if (index < base + ns.ids.size()) {
      nsName = ns.name;
      if (ns.idsInOrder.size() == ns.ids.size()) {
        idName = ns.idsInOrder[index - base].name;
        return true;
      }
      for (const auto& [id, i] : ns.ids) {
        if (i == index) {
          idName = id;
          return true;
        }
      }
      return false;
    }
    base += ns.ids.size();
  }
  return false;
}

}  // namespace zavrin::translate
