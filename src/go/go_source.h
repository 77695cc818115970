// The pieces of one generated TranslationIDs.go: bytes made safe for a Go comment, the
// checks that a namespace and its IDs make valid Go names, and the file content itself.
// go_writer.cpp puts them together per namespace; tests call them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "go/go_writer.h"
#include "model/language.h"

namespace zavrin::go {

// Appends `bytes` so that they cannot break a Go comment of `kind`: control bytes become
// "\n", "\t", ... or "\x" and two hex digits, bytes that are not valid UTF-8 become "\x" and
// two hex digits, U+FEFF becomes "\ufeff", and in a block comment a "/" right after "*"
// becomes "\/". Everything else is copied.
void appendCommentSafe(std::string& out, std::string_view bytes, CommentKind kind);

// Problems that keep `name` from being the package name of a generated file (a Go keyword,
// "_", "main", anything that is not an ASCII identifier); empty when it is fine.
std::vector<std::string> checkGoPackageName(std::string_view name);

// Problems that keep the IDs of `ns` from being Go constants, each "ns.ID: ..." (an ID must
// start with A to Z and go on with Unicode letters, decimal digits and underscores).
std::vector<std::string> checkGoConstantNames(const model::namespace_& ns);

// Appends the constant lines of namespace `ns` of the default language `lang`.
void createGoFileConstants(const model::namespace_& ns, const model::Language& lang,
                           std::string& out);

// The whole content of the namespace's TranslationIDs.go. `header` is empty or ends with a
// newline.
std::string createGoFileContent(const model::namespace_& ns, const model::Language& lang,
                                std::string_view header);

}  // namespace zavrin::go
