// A one-line rendering of a parsed text tree, for tests and debugging: mappings as
// {key: value, ...}, sequences as [value, ...], scalars as their text. A key that does
// not read as a string is marked with '#' (a YAML integer key 1 shows as #1).
#pragma once

#include <string>

#include "text/text_file.h"

namespace zavrin::text {

inline void dumpNode(const TextNode& node, std::string& out) {
  switch (node.kind) {
    case TextNode::Scalar:
      out += node.text;
      return;
    case TextNode::Mapping:
    case TextNode::Sequence:
      out += node.kind == TextNode::Mapping ? '{' : '[';
      for (uint32_t i = 0; i < node.count; ++i) {
        const TextEntry& e = node.entries[i];
        if (i) out += ", ";
        if (node.kind == TextNode::Mapping) {
          if (!e.nameIsString) out += '#';
          out += e.name;
          out += ": ";
        }
        dumpNode(*e.value, out);
      }
      out += node.kind == TextNode::Mapping ? '}' : ']';
      return;
  }
}

// The value of `item` (for a document: top()) rendered as above.
inline std::string dumpTree(const tpItem& item) {
  std::string out;
  dumpNode(*item.entry().value, out);
  return out;
}

}  // namespace zavrin::text
