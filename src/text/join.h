// The one way texts are put together: a list of messages becomes one message with a line
// feed between each two (joinLines), a list of names one line with ", " or " -> " between
// them (joinTexts, optionally showing each part through a function first).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zavrin::text {

// The parts (each shown by `show`) with `separator` between each two; "" for none.
template <class Range, class Show = std::identity>
std::string joinTexts(const Range& parts, std::string_view separator, Show show = {}) {
  std::string out;
  bool first = true;
  for (const auto& part : parts) {
    if (!first) out += separator;
    first = false;
    out += std::invoke(show, part);
  }
  return out;
}

// Messages joined by line feeds, as one error or warning text carries them.
inline std::string joinLines(const std::vector<std::string>& messages) {
  return joinTexts(messages, "\n");
}

}  // namespace zavrin::text
