// The Go rendering of compiled texts: any bytes, records truncated or not. The rendering
// must stay inside its comment: valid UTF-8 without U+FEFF or bytes below 0x20, no "*/"
// in block-comment mode; anything else aborts the run as a finding.
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "go/go_writer.h"
#include "text/utf8.h"

namespace {

using zavrin::go::CommentKind;

void requireSafe(const std::string& out, CommentKind kind) {
  const char* fault = nullptr;
  if (!zavrin::text::isValidUtf8(out)) fault = "invalid UTF-8";
  if (out.find("\xEF\xBB\xBF") != std::string::npos) fault = "U+FEFF";
  for (unsigned char c : out)
    if (c < 0x20) fault = "a control byte";
  if (kind == CommentKind::Block && out.find("*/") != std::string::npos) fault = "\"*/\"";
  if (fault == nullptr) return;
  std::fprintf(stderr, "rendering holds %s: %s\n", fault, out.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto dict = zavrin::fuzz::smallDictionary();
  const auto& entry = dict->namespaces.at("Main").idsInOrder[2];
  for (CommentKind kind : {CommentKind::Line, CommentKind::Block}) {
    requireSafe(zavrin::go::getTranslationWithVarsAsString(entry, zavrin::fuzz::asText(data, size),
                                                           *dict, "Main", kind),
                kind);
  }
  return 0;
}
