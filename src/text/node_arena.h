// Bump allocator owned by a parsed text document: tree nodes, entry arrays and the texts
// they point to live in a few large blocks that are freed together with the document.
// Only trivially destructible objects go in; nothing is freed one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zavrin::text {

class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // Room for `count` objects of T, value-initialised.
  template <class T>
  T* make(size_t count = 1) {
    static_assert(std::is_trivially_destructible_v<T>);
    void* memory = allocate(sizeof(T) * count, alignof(T));
    return new (memory) T[count]();
  }

  // Room for `count` objects of T, left uninitialised, for the caller to fill.
  template <class T>
  T* allocateArray(size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    return static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
  }

  // A copy of `text` that lives as long as the arena.
  std::string_view copy(std::string_view text) {
    if (text.empty()) return {};
    char* memory = static_cast<char*>(allocate(text.size(), 1));
    std::memcpy(memory, text.data(), text.size());
    return {memory, text.size()};
  }

 private:
  static constexpr size_t kFirstBlock = 16 * 1024;
  static constexpr size_t kLargestBlock = 1024 * 1024;
  static constexpr size_t kOwnBlock = 8 * 1024;

  // `align` is a power of two.
  void* allocate(size_t bytes, size_t align) {
    size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cursor_)) & (align - 1);
    if (bytes + pad > left_) [[unlikely]] {
      // A large array gets a block of its own, so that the current block's rest stays in
      // use: abandoning it would leave up to half of every block empty.
      if (bytes >= kOwnBlock) return ownBlock(bytes);
      grow(bytes + align);
      pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cursor_)) & (align - 1);
    }
    char* result = cursor_ + pad;
    cursor_ = result + bytes;
    left_ -= bytes + pad;
    return result;
  }

  // Sized for `bytes` exactly; the new block's memory is aligned for any object.
  void* ownBlock(size_t bytes) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    return blocks_.back().get();
  }

  void grow(size_t atLeast) {
    nextBlock_ = nextBlock_ < kLargestBlock ? nextBlock_ * 2 : kLargestBlock;
    const size_t size = atLeast > nextBlock_ ? atLeast : nextBlock_;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    cursor_ = blocks_.back().get();
    left_ = size;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
  size_t nextBlock_ = kFirstBlock / 2;
};

}  // namespace zavrin::text
