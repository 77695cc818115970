// The compiled variable dictionary file ("VTR"): the variables of every translation ID in
// TransIndex order, which make a dictionary read from its file usable for text languages.
#include "format/variable_file.h"

#include <cstring>

#include "format/compiled_io.h"
#include "model/compiled_headers.h"
#include "text/quoted_text.h"

namespace zavrin::format {

using model::ByteSink;
using model::ByteSource;
using model::kFileTypeSize;
using model::kVarFileType;
using model::kVarMaxNameBytes;
using model::kVarMaxVariablesPerId;
using model::kVarRecordHeadSize;
using model::languageDict;
using model::namespace_;
using model::putU8;
using model::ReadResult;
using model::translationIDNameAndVars;
using model::translationIDVar;
using model::WriteResult;
using text::Error;
using text::quotedName;
using text::ReadError;
using text::ReadErrorKind;

namespace {

// Bytes fetched from the source at a time.
constexpr size_t kChunk = 64 * 1024;

// Serves small reads from larger reads of the source.
class ChunkReader {
 public:
  explicit ChunkReader(ByteSource& source) : source_(source) {}
  std::optional<ReadError> read(void* out, size_t n) {
    auto* dst = static_cast<uint8_t*>(out);
    while (n > 0) {
      if (pos_ == buffer_.size()) {
        if (auto e = refill()) return e;
      }
      size_t c = std::min(n, buffer_.size() - pos_);
      std::memcpy(dst, buffer_.data() + pos_, c);
      pos_ += c;
      dst += c;
      n -= c;
    }
    return std::nullopt;
  }

 private:
  std::optional<ReadError> refill() {
    if (ended_) return std::string("File ended early");
    buffer_.resize(kChunk);
    ReadResult r = source_.read(buffer_.data(), kChunk);
    buffer_.resize(r.count);
    pos_ = 0;
    if (r.error) return ReadError{r.errorKind, std::move(*r.error)};
    if (r.end || r.count == 0) ended_ = true;
    if (r.count == 0) return std::string("File ended early");
    return std::nullopt;
  }
  ByteSource& source_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace

Error toCompiledVarFile(const languageDict& dict, ByteSink& sink) {
  if (!dict.hasVarsLoaded) {
    return std::string(
        "Can only write variable dictionary if the given dictionary has the variables");
  }
  std::string block(kVarFileType);
  for (const std::string& nsName : dict.namespacesInOrder) {
    auto it = dict.namespaces.find(nsName);
    if (it == dict.namespaces.end())
      return "Namespace " + quotedName(nsName) + " is not in the dictionary";
    const namespace_& ns = it->second;
    if (ns.idsInOrder.size() != ns.ids.size()) {
      return "The variables of namespace " + quotedName(nsName) + " do not match its IDs";
    }
    for (const translationIDNameAndVars& id : ns.idsInOrder) {
      if (id.vars.size() > kVarMaxVariablesPerId) {
        return "Translation ID " + quotedName(nsName + "." + id.name) +
               " has more than 255 variables";
      }
      putU8(block, static_cast<uint8_t>(id.vars.size()));
      for (const translationIDVar& var : id.vars) {
        if (var.name.empty() || var.name.size() > kVarMaxNameBytes) {
          return "Variable " + quotedName(var.name) + " of " + quotedName(nsName + "." + id.name) +
                 " must have 1 to 255 bytes";
        }
        putU8(block, static_cast<uint8_t>(var.name.size()));
        putU8(block, var.varType);
        block += var.name;
      }
    }
  }
  WriteResult r = sink.write(block);
  if (r.error) return "Failed to write " + std::to_string(block.size()) + " bytes: " + *r.error;
  if (r.count != block.size()) {
    return "Only wrote " + std::to_string(r.count) + " of " + std::to_string(block.size()) +
           " bytes";
  }
  return std::nullopt;
}

std::optional<ReadError> fromCompiledVarFile(languageDict& dict, ByteSource& source) {
  ChunkReader in(source);
  char magic[3];
  if (auto e = in.read(magic, 3)) return ReadError{e->kind, "Could not read header"};
  if (std::memcmp(magic, kVarFileType.data(), kFileTypeSize) != 0) {
    return std::string("Header invalid");
  }
  uint64_t base = 0;
  for (const std::string& nsName : dict.namespacesInOrder) {
    auto it = dict.namespaces.find(nsName);
    if (it == dict.namespaces.end())
      return "Namespace " + quotedName(nsName) + " is not in the dictionary";
    namespace_& ns = it->second;
    const uint64_t count = ns.ids.size();
    ns.idsInOrder.assign(count, translationIDNameAndVars{});
    for (const auto& [idName, index] : ns.ids) {
      // Only a dictionary whose namespaces hold consecutive indexes can take the file.
      if (index < base || index - base >= count) {
        return "Translation ID " + quotedName(nsName + "." + idName) + " is out of its namespace";
      }
      ns.idsInOrder[index - base].name = idName;
    }
    for (translationIDNameAndVars& entry : ns.idsInOrder) {
      uint8_t numVars;
      if (auto e = in.read(&numVars, 1)) return e;
      entry.vars.resize(numVars);
      for (translationIDVar& var : entry.vars) {
        uint8_t lengthAndType[kVarRecordHeadSize];
        if (auto e = in.read(lengthAndType, kVarRecordHeadSize)) return e;
        var.varType = lengthAndType[1];
        var.name.resize(lengthAndType[0]);
        if (auto e = in.read(var.name.data(), var.name.size())) return e;
      }
    }
    base += count;
  }
  dict.hasVarsLoaded = true;
  return std::nullopt;
}

}  // namespace zavrin::format
