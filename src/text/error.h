// Failures travel as values: an operation returns Error (empty on success, the message
// otherwise) or Result<T> (a value plus such an Error). Readers of the compiled files
// return a ReadError, which carries its kind beside the message, so that callers decide
// by the kind and never by the text. Nothing is thrown across rooms.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zavrin::text {

using Error = std::optional<std::string>;

// What made a compiled file unreadable.
enum class ReadErrorKind {
  Corrupt,             // the bytes are not a valid file, or it ended early
  DictionaryMismatch,  // a translation file made against another dictionary
  TooLarge,            // a count or size above what the reader accepts (the soft caps)
  Io,                  // the source could not deliver its bytes
  CallOrder,           // nothing was read: no dictionary to read against, or one already
};

struct ReadError {
  ReadErrorKind kind = ReadErrorKind::Corrupt;
  std::string message;

  // A message alone is a corrupt file: most checks of a reader are about the bytes.
  ReadError(std::string text) : message(std::move(text)) {}  // NOLINT: implicit on purpose
  ReadError(ReadErrorKind k, std::string text) : kind(k), message(std::move(text)) {}
};

// The message of a read failure, or nothing when there is none.
inline Error messageOf(const std::optional<ReadError>& error) {
  if (!error) return std::nullopt;
  return error->message;
}

template <class T>
struct Result {
  T value{};
  Error error;

  bool ok() const { return !error.has_value(); }
  static Result success(T v) { return Result{std::move(v), std::nullopt}; }
  static Result failure(std::string message) { return Result{T{}, std::move(message)}; }
};

}  // namespace zavrin::text
