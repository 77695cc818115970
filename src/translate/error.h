// Failures travel as values: an operation returns Error (empty on success, the message
// otherwise) or Result<T> (a value plus such an Error). Nothing is thrown across rooms.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zavrin::translate {

using Error = std::optional<std::string>;

template <class T>
struct Result {
  T value{};
  Error error;

  bool ok() const { return !error.has_value(); }
  static Result success(T v) { return Result{std::move(v), std::nullopt}; }
  static Result failure(std::string message) { return Result{T{}, std::move(message)}; }
};

}  // namespace zavrin::translate
