// Small helpers of the driver: the keys of a map as a list (getMapKeys) and one of two
// values chosen by a condition (cond).
#pragma once

#include <vector>

namespace zavrin::execute {

// The keys of `map`, in the map's own iteration order.
template <class Map>
std::vector<typename Map::key_type> getMapKeys(const Map& map) {
  std::vector<typename Map::key_type> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// `whenTrue` if `condition` holds, else `whenFalse`.
template <class T>
T cond(bool condition, T whenTrue, T whenFalse) {
  return condition ? whenTrue : whenFalse;
}

}  // namespace zavrin::execute
