// The compiled dictionary file's bytes ("DTR"): namespaces in order and every translation ID
// with its TransIndex. Their SHA-1 is the dictionary hash that every translation file carries.
#include "model/dictionary_bytes.h"

#include "model/compiled_bytes.h"
#include "model/compiled_headers.h"
#include "text/quoted_text.h"

namespace zavrin::model {

using text::Error;
using text::quotedName;
using text::Result;

Error toCompiledFile(const languageDict& dict, ByteSink& sink) {
  // Namespace and ID names in stored order, checked against the field widths: a dictionary
  // built from text never breaks them, and a broken one must not give a corrupt file.
  uint64_t nT = dict.numTranslations();
  uint64_t nN = dict.namespacesInOrder.size();
  if (nT > kMax32 || nN > kMax32) return std::string("Filesize cannot be greater than 4GB");
  std::vector<const std::string*> idNames(nT, nullptr);
  std::string nsRecords;
  std::string nsText;
  nsRecords.reserve(kDictNamespaceRecordSize * nN);
  uint64_t base = 0;
  for (const std::string& nsName : dict.namespacesInOrder) {
    auto it = dict.namespaces.find(nsName);
    if (it == dict.namespaces.end())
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

}  // namespace zavrin::model
