// Builds the dictionary from the default language's top-level mapping: every namespace
// and translation ID name is checked, the IDs are numbered densely in document order,
// the sizes are checked against the dictionary file's limits and the hash is computed.
#include "compiler/dictionary_builder.h"

#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/compiled_headers.h"
#include "model/dictionary_bytes.h"
#include "text/quoted_text.h"
#include "text/text_file.h"

namespace zavrin::compiler {

using model::dictFileSize;
using model::dictionaryHash;
using model::kMax32;
using model::kMaxIdNameBytes;
using model::kMaxNamespaceNameBytes;
using model::languageDict;
using model::namespace_;
using model::storeDictHeader;
using model::TransIndex;
using model::translationIDNameAndVars;
using text::DiagnosticCode;
using text::Error;
using text::escapeControls;
using text::quotedName;
using text::Result;
using text::tpItem;
using text::tpMap;

namespace {

// The ranges are spelled out so that the result does not depend on the locale, as isalnum would. A
// byte from 0x80 up lies in none of them, so a UTF-8 letter is refused here.
bool isAsciiWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "^\w+$" with the ASCII word class.
bool isNamespaceName(std::string_view name) {
  // The loop below would accept an empty name because it finds no bad byte. Refusing it here also
  // lets the caller read nsName[0] afterwards.
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!isAsciiWordByte(c)) return false;
  return true;
}

// "^[A-Z][\pL\pN_]*$" over UTF-8; the caller has already checked the first byte.
bool isTranslationIdName(std::string_view name) {
  // ASCII names are settled byte by byte without the regular expression. The first byte from 0x80
  // up ends the scan, and the pattern then judges the whole name again, including the bytes
  // already passed.
  bool ascii = true;
  for (unsigned char c : name) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    if (!isAsciiWordByte(c)) return false;
  }
  if (ascii) return !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
  // Built once, on the first name that needs it. FullMatch ties the pattern to both ends of the
  // name, so it carries no anchors.
  static const RE2 pattern("[A-Z][\\pL\\pN_]*");
  return RE2::FullMatch(re2::StringPiece(name.data(), name.size()), pattern);
}

}  // namespace

std::vector<std::string> fromTextFile(languageDict& dict, const tpMap& top) {
  // Keeps only the wording of each message; callers that need codes and places use
  // buildDictionary.
  return textsOf(buildDictionary(dict, top));
}

// A refused name is reported and skipped, so one run can report several of them, while a failed
// size check ends the run at once. Entries accepted before an error stay in `dict`.
MessageList buildDictionary(languageDict& dict, const tpMap& top) {
  MessageList errors;
  // A message about the whole dictionary, placed nowhere.
  const auto overall = [&](std::string text, DiagnosticCode code) {
    errors.push_back(Message{std::move(text), code, nullptr, {}, {}});
  };
  // The totals are 64 bits wide so that they can pass kMax32 and be caught after the loop instead
  // of wrapping.
  uint64_t numIds = 0;
  uint64_t idBytes = 0;
  uint64_t namespaceBytes = 0;

  for (const tpItem& entry : top.toOrdered()) {
    const std::string_view nsName = entry.getName();
    // Skipped before the checks, so this entry takes no namespace index and adds nothing to the
    // totals.
    if (nsName == "Settings") continue;
    const auto nsError = [&](std::string text, DiagnosticCode code) {
      errors.push_back(
          Message{std::move(text), code, entry.entry().nameData, std::string(nsName), {}});
    };
    if (nsName.size() > kMaxNamespaceNameBytes) {
      nsError("Namespace " + quotedName(nsName) + " cannot be longer than 255 bytes",
              DiagnosticCode::NamespaceTooLong);
      continue;
    }
    if (!isNamespaceName(nsName)) {
      nsError("Namespace " + quotedName(nsName) +
                  " can only contain alphanumeric and underscore characters",
              DiagnosticCode::NamespaceName);
      continue;
    }
    if (nsName[0] >= '0' && nsName[0] <= '9') {
      nsError("Namespace " + quotedName(nsName) + " cannot start with a digit",
              DiagnosticCode::NamespaceDigit);
      continue;
    }
    // Only accepted namespaces are in the map. If the first "A" is refused for not being a
    // mapping, a second "A" is not a duplicate.
    std::string nsKey(nsName);
    if (dict.namespaces.count(nsKey) != 0) {
      nsError("Namespace " + quotedName(nsName) + " used more than once",
              DiagnosticCode::NamespaceDuplicate);
      continue;
    }
    const std::optional<tpMap> ids = entry.getObject();
    if (!ids) {
      nsError("Namespace " + quotedName(nsName) + " is not a dictionary",
              DiagnosticCode::NamespaceType);
      continue;
    }

    namespace_& ns = dict.namespaces[nsKey];
    ns.name = nsKey;
    // Taken before the push, so the index is the name's position in namespacesInOrder: 0 for the
    // first accepted namespace.
    ns.index = dict.namespacesInOrder.size();
    dict.namespacesInOrder.push_back(nsKey);
    ns.ids.reserve(ids->getLength());
    ns.idsInOrder.reserve(ids->getLength());

    for (const tpItem& idEntry : ids->toOrdered()) {
      const std::string_view id = idEntry.getName();
      const auto prefix = [&] { return nsKey + "." + escapeControls(id) + ": "; };
      const auto idError = [&](std::string text, DiagnosticCode code) {
        errors.push_back(
            Message{std::move(text), code, idEntry.entry().nameData, nsKey, std::string(id)});
      };
      if (id.size() > kMaxIdNameBytes) {
        idError(prefix() + "Must be smaller than 64KB", DiagnosticCode::IdTooLong);
        continue;
      }
      // The empty test must come first, as id[0] is read next. isTranslationIdName relies on this
      // check when it hands a name to its pattern.
      if (id.empty() || id[0] < 'A' || id[0] > 'Z') {
        idError(prefix() + "Must start with an upper case character (A-Z)",
                DiagnosticCode::IdCapital);
        continue;
      }
      if (!isTranslationIdName(id)) {
        idError(prefix() + "Can only contain unicode letters, unicode numbers, and underscores",
                DiagnosticCode::IdName);
        continue;
      }
      std::string idKey(id);
      // One call both looks up and inserts. A duplicate inserts nothing and leaves numIds alone,
      // so A, B, A, C get 0, 1, an error and 2. The count runs on across namespaces.
      if (!ns.ids.try_emplace(idKey, static_cast<TransIndex>(numIds)).second) {
        idError(prefix() + "Used more than once", DiagnosticCode::IdDuplicate);
        continue;
      }
      ns.idsInOrder.push_back(translationIDNameAndVars{std::move(idKey), {}});
      ++numIds;
      // Measured on `id`, because idKey has just been moved from.
      idBytes += id.size();
    }
    namespaceBytes += nsName.size();
  }

  const uint64_t numNamespaces = dict.namespacesInOrder.size();
  // Must come before the header is filled, since the casts below would silently cut larger values.
  if (numIds > kMax32 || numNamespaces > kMax32 || idBytes > kMax32 || namespaceBytes > kMax32) {
    overall("Uint32 overflow occurred", DiagnosticCode::DictionarySize);
    return errors;
  }
  storeDictHeader header;
  header.numTranslations = static_cast<uint32_t>(numIds);
  header.numNamespaces = static_cast<uint32_t>(numNamespaces);
  header.idsSize = static_cast<uint32_t>(idBytes);
  header.namespacesSize = static_cast<uint32_t>(namespaceBytes);
  if (Error capError = header.checkSoftCaps()) {
    overall(std::move(*capError), DiagnosticCode::DictionarySize);
    return errors;
  }
  // Totals that each fit 32 bits can still add up to a larger file, so the sum is checked
  // separately.
  const uint64_t fileSize = dictFileSize(numIds, numNamespaces, idBytes, namespaceBytes);
  if (fileSize > kMax32) {
    overall("Final dictionary file size cannot be larger than 4GB", DiagnosticCode::DictionarySize);
    return errors;
  }
  // A default language without a single translation ID is refused: nothing could be
  // translated with it, and it is almost always the wrong file or an unfinished one.
  if (errors.empty() && numIds == 0) {
    // Only reported when nothing else went wrong: if every ID was refused, those messages already
    // explain the empty result.
    overall("The default language must define at least one translation ID",
            DiagnosticCode::NoTranslations);
    return errors;
  }

  // Runs even after refused names, once the loop has added everything it accepts.
  Result<std::string> hash = dictionaryHash(dict);
  if (!hash.ok()) {
    overall("Could not compute the dictionary hash: " + *hash.error, DiagnosticCode::Internal);
    return errors;
  }
  dict.hash = std::move(hash.value);
  return errors;
}

}  // namespace zavrin::compiler
