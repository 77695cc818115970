// A one-line rendering of a parsed text tree, for tests and debugging: mappings as
// {key: value, ...}, sequences as [value, ...], scalars as their text. A key that does
// not read as a string is marked with '#' (a YAML integer key 1 shows as #1).
#pragma once

#include <string>

#include "text/text_file.h"

namespace zavrin::test_support {

inline void dumpNode(const text::TextNode& node, std::string& out) {
  switch (node.kind) {
    case text::TextNode::Scalar:
      out += node.text();
      return;
    case text::TextNode::Mapping:
    case text::TextNode::Sequence:
      out += node.kind == text::TextNode::Mapping ? '{' : '[';
      for (uint32_t i = 0; i < node.count; ++i) {
        const text::TextEntry& e = node.entries()[i];
        if (i) out += ", ";
        if (node.kind == text::TextNode::Mapping) {
          if (!e.nameIsString) out += '#';
          out += e.name();
          out += ": ";
        }
        dumpNode(e.value, out);
      }
      out += node.kind == text::TextNode::Mapping ? '}' : ']';
      return;
  }
}

// The value of `item` (for a document: top()) rendered as above.
inline std::string dumpTree(const text::tpItem& item) {
  std::string out;
  dumpNode(item.entry().value, out);
  return out;
}

}  // namespace zavrin::test_support
