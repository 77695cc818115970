// The compiled variable dictionary file ("VTR"): the variables of every translation ID in
// TransIndex order, which make a dictionary read from its file usable for text languages.
#include "format/variable_file.h"

#include <cstring>
#include <vector>

#include "format/compiled_io.h"
#include "model/compiled_headers.h"
#include "text/quoted_text.h"

namespace zavrin::format {

using model::ByteSink;
using model::ByteSource;
using model::kFileTypeSize;
using model::kVarFileType;
using model::IdVariables;
using model::kVarFileSizeLabel;
using model::kVarMaxFileBytes;
using model::kVarRecordHeadSize;
using model::languageDict;
using model::namespace_;
using model::putU8;
using model::ReadResult;
using model::translationIDNameAndVars;
using model::softCapMessage;
using model::VariableView;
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
  // The source is held by reference and must outlive the reader.
  explicit ChunkReader(ByteSource& source) : source_(source) {}
  // Copies across chunk borders: with 4 bytes left, a request for 10 takes those 4, refills and
  // takes 6 more. A request for zero bytes succeeds without touching the source, even at its end.
  // On failure `out` may be partly written.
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

  // One translation ID's record: its number of variables, then each variable's length,
  // type and name. Taken in one piece when the chunk at hand holds it whole.
  std::optional<ReadError> readRecord(std::string& record) {
    uint8_t count;
    if (auto e = read(&count, 1)) return e;
    record.assign(1, static_cast<char>(count));
    // The scan moves `end` and leaves pos_ alone, so nothing is consumed until the whole record is
    // known to be in the buffer.
    size_t end = pos_;
    size_t found = 0;
    // The first test ensures that the length byte at `end` exists before the second reads it. A
    // variable "Count" has length 5 and moves `end` by 7: length, type and five name bytes.
    while (found < count && buffer_.size() - end >= kVarRecordHeadSize &&
           buffer_.size() - end - kVarRecordHeadSize >= buffer_[end]) {
      end += kVarRecordHeadSize + buffer_[end];
      ++found;
    }
    // A count of zero also lands here, and the record is then the single zero byte.
    if (found == count) {
      record.append(reinterpret_cast<const char*>(buffer_.data() + pos_), end - pos_);
      pos_ = end;
      return std::nullopt;
    }
    // The record crosses a chunk border, so it is read again from its first variable, piece by
    // piece, with read() refilling as needed. The result has the same bytes as the one-piece path.
    for (uint8_t v = 0; v < count; ++v) {
      uint8_t lengthAndType[kVarRecordHeadSize];
      if (auto e = read(lengthAndType, kVarRecordHeadSize)) return e;
      record.append(reinterpret_cast<const char*>(lengthAndType), kVarRecordHeadSize);
      const size_t at = record.size();
      record.resize(at + lengthAndType[0]);
      if (auto e = read(record.data() + at, lengthAndType[0])) return e;
    }
    return std::nullopt;
  }

 private:
  // Called only when the buffer is used up, since it overwrites the contents. An error from the
  // source wins over bytes delivered with it.
  std::optional<ReadError> refill() {
    if (ended_) return std::string("File ended early");
    buffer_.resize(kChunk);
    ReadResult r = source_.read(buffer_.data(), kChunk);
    buffer_.resize(r.count);
    pos_ = 0;
    if (r.error) return ReadError{r.errorKind, std::move(*r.error)};
    // Bytes that arrive together with the end are still served; only the next refill fails. An
    // empty read counts as the end even if the source does not say so.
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

// Namespaces are written in the order of namespacesInOrder and IDs in that of idsInOrder. The file
// holds no names of either, so the reader depends entirely on this order.
Error toCompiledVarFile(const languageDict& dict, ByteSink& sink) {
  if (!dict.hasVarsLoaded) {
    return std::string(
        "Can only write variable dictionary if the given dictionary has the variables");
  }
  // Every check and the size first, then the bytes in one block of that size.
  std::vector<const namespace_*> spaces;
  uint64_t size = kFileTypeSize;
  for (const std::string& nsName : dict.namespacesInOrder) {
    auto it = dict.namespaces.find(nsName);
    if (it == dict.namespaces.end())
      return "Namespace " + quotedName(nsName) + " is not in the dictionary";
    const namespace_& ns = it->second;
    // A missing or extra entry would shift the records of every ID after it.
    if (ns.idsInOrder.size() != ns.ids.size()) {
      return "The variables of namespace " + quotedName(nsName) + " do not match its IDs";
    }
    for (const translationIDNameAndVars& id : ns.idsInOrder) {
      for (const VariableView var : id.vars) {
        if (var.name.empty()) {
          return "Variable " + quotedName(var.name) + " of " + quotedName(nsName + "." + id.name) +
                 " must have 1 to 255 bytes";
        }
      }
      // An ID without variables takes one byte, its zero count. This sum must mirror the writing
      // loop below.
      size += id.vars.empty() ? 1 : id.vars.record().size();
    }
    // The pointers stay valid because `dict` is not modified here, and they spare a second lookup.
    spaces.push_back(&ns);
  }
  // Checked before the reserve, so an oversized dictionary does not allocate its block.
  if (size > kVarMaxFileBytes) return softCapMessage(kVarFileSizeLabel, kVarMaxFileBytes);
  std::string block;
  block.reserve(static_cast<size_t>(size));
  block += kVarFileType;
  for (const namespace_* ns : spaces) {
    for (const translationIDNameAndVars& id : ns->idsInOrder) {
      if (id.vars.empty()) {
        putU8(block, 0);
      } else {
        block += id.vars.record();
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

// Names and positions come from `dict`, and only the variables come from the file. An error can
// leave some namespaces filled, but hasVarsLoaded is set only after the last record.
std::optional<ReadError> fromCompiledVarFile(languageDict& dict, ByteSource& source) {
  ChunkReader in(source);
  char magic[3];
  // The message is replaced, while the kind of the underlying error is kept.
  if (auto e = in.read(magic, 3)) return ReadError{e->kind, "Could not read header"};
  if (std::memcmp(magic, kVarFileType.data(), kFileTypeSize) != 0) {
    return std::string("Header invalid");
  }
  uint64_t size = kFileTypeSize;
  uint64_t base = 0;
  for (const std::string& nsName : dict.namespacesInOrder) {
    auto it = dict.namespaces.find(nsName);
    if (it == dict.namespaces.end())
      return "Namespace " + quotedName(nsName) + " is not in the dictionary";
    namespace_& ns = it->second;
    const uint64_t count = ns.ids.size();
    // Blank slots are needed because the loop below places each name by its index, whatever order
    // `ids` is walked in. With a base of 2 and three IDs, indexes 2 to 4 go to slots 0 to 2.
    ns.idsInOrder.assign(count, translationIDNameAndVars{});
    for (const auto& [idName, index] : ns.ids) {
      // Only a dictionary whose namespaces hold consecutive indexes can take the file.
      if (index < base || index - base >= count) {
        return "Translation ID " + quotedName(nsName + "." + idName) + " is out of its namespace";
      }
      ns.idsInOrder[index - base].name = idName;
    }
    for (translationIDNameAndVars& entry : ns.idsInOrder) {
      std::string record;
      if (auto e = in.readRecord(record)) return e;
      size += record.size();
      // Tested after each record, so reading stops at the first one that passes the cap.
      if (size > kVarMaxFileBytes) {
        return ReadError{ReadErrorKind::TooLarge,
                         softCapMessage(kVarFileSizeLabel, kVarMaxFileBytes)};
      }
      entry.vars = IdVariables::fromRecord(std::move(record));
    }
    // The next namespace's indexes must start right after this one's.
    base += count;
  }
  dict.hasVarsLoaded = true;
  return std::nullopt;
}

}  // namespace zavrin::format
