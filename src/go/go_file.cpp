// Part of go/go_source.h: createGoFileConstants and createGoFileContent.
// Content of one namespace's TranslationIDs.go: the package clause, the import of the
// runtime package, the header and one constant per translation ID with its default text
// and its variables in a comment above it.
#include <string>
#include <string_view>

#include "compiler/translation_values.h"
#include "go/go_source.h"
#include "go/go_writer.h"

namespace zavrin::go {

using compiler::kVariableTypeNames;
using model::Language;
using model::namespace_;
using model::translationIDNameAndVars;
using model::variableType;
using model::VariableView;

namespace {

// The compiled text of the first rule of translation `index`; empty when the language has
// no rule for it (the arrays are checked, since they may come from a compiled file).
std::string_view firstRuleText(const Language& lang, uint64_t index) {
  if (index + 1 >= lang.translations.size()) return {};
  uint64_t rule = lang.translations[index].startIndex;
  if (rule >= lang.translations[index + 1].startIndex || rule + 1 >= lang.rules.size()) return {};
  uint64_t start = lang.rules[rule].startPos;
  uint64_t end = lang.rules[rule + 1].startPos;
  if (start > end || end > lang.stringsData.size()) return {};
  return std::string_view(lang.stringsData).substr(start, end - start);
}

std::string_view typeName(variableType type) {
  return type < kVariableTypeNames.size() ? kVariableTypeNames[type] : "ERROR_BAD_TYPE";
}

}  // namespace

void createGoFileConstants(const namespace_& ns, const Language& lang, std::string& out) {
  if (ns.idsInOrder.empty()) return;
  auto first = ns.ids.find(ns.idsInOrder.front().name);
  const uint64_t firstIndex = first != ns.ids.end() ? first->second : lang.dict->firstIndexOf(ns);
  const size_t n = ns.idsInOrder.size();
  for (size_t i = 0; i < n; ++i) {
    const translationIDNameAndVars& entry = ns.idsInOrder[i];
    const bool hasVars = !entry.vars.empty();
    const CommentKind kind = hasVars ? CommentKind::Block : CommentKind::Line;
    out += hasVars ? "\t/*" : "\t//";
    out += entry.name;
    out += " = ";
    out += getTranslationWithVarsAsString(entry, firstRuleText(lang, firstIndex + i), *lang.dict,
                                          ns.name, kind);
    if (hasVars) {
      out += "\n\tVariableOrder = ";
      bool first = true;
      for (const VariableView var : entry.vars) {
        if (!first) out += ", ";
        first = false;
        appendCommentSafe(out, var.name, kind);
        out += '[';
        out += typeName(var.varType);
        out += ']';
      }
      out += "*/";
    }
    out += "\n\t";
    out += entry.name;
    if (i == 0) {
      out += " translate.TransIndex = iota + ";
      out += std::to_string(firstIndex);
    }
    out += '\n';
    if (i + 1 < n) out += '\n';
  }
}

std::string createGoFileContent(const namespace_& ns, const Language& lang,
                                std::string_view header) {
  std::string out = "package ";
  out += ns.name;
  // A namespace without IDs uses nothing of the runtime package; a blank import keeps the
  // file compiling ("imported and not used") and its dependency the same as the others'.
  out += ns.idsInOrder.empty() ? "\n\nimport _ \"" : "\n\nimport \"";
  out += kTranslatePackageImportPath;
  out += "\"\n\n";
  out += header;
  out += "const (\n";
  createGoFileConstants(ns, lang, out);
  out += ")\n";
  return out;
}

}  // namespace zavrin::go
