// The compiler's errors and warnings before they are placed: each message's text as the
// report prints it, its code, the namespace and ID it concerns, and a pointer to the name or
// scalar of the parsed tree it points at, which the document that owns the tree turns into
// a line and a column (text::TextDocument::locate) while it is still alive.
#pragma once

#include <string>
#include <vector>

#include "text/diagnostic.h"

namespace zavrin::compiler {

struct Message {
  std::string text;
  text::DiagnosticCode code = text::DiagnosticCode::Internal;
  const char* where = nullptr;  // a text of the tree, or null: the file as a whole
  std::string namespaceName;
  std::string id;
};

using MessageList = std::vector<Message>;

// The texts alone, in order.
inline std::vector<std::string> textsOf(MessageList messages) {
  std::vector<std::string> texts;
  texts.reserve(messages.size());
  for (Message& m : messages) texts.push_back(std::move(m.text));
  return texts;
}

}  // namespace zavrin::compiler
