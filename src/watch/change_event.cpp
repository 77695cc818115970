/*
 * Writes change kinds as text and decides what one change means for the watcher. classifyChange()
 * narrows in steps: first the path prefix, then the kinds, then the file name. Each early return
 * after the prefix check leaves the target at its default, Ignore.
 */
#include "watch/change_event.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "text/join.h"

#include "execute/language_file_names.h"

namespace zavrin::watch {
namespace {

struct KindName {
  ChangeKinds kind;
  std::string_view name;
};
// Table order fixes the output order: 21 (16 + 4 + 1) gives "CREATE|WRITE|CHMOD". Bits without an
// entry are dropped.
constexpr std::array<KindName, 5> kKindNames{{{kChangeCreate, "CREATE"},
                                              {kChangeRemove, "REMOVE"},
                                              {kChangeWrite, "WRITE"},
                                              {kChangeRename, "RENAME"},
                                              {kChangeChmod, "CHMOD"}}};

}  // namespace

std::string kindsText(ChangeKinds kinds) {
  std::vector<std::string_view> names;
  for (const KindName& k : kKindNames) {
    if ((kinds & k.kind) != 0) names.push_back(k.name);
  }
  return text::joinTexts(names, "|");
}

std::string ChangeEvent::string() const {
  return "“" + Name + "”: " + kindsText(Kinds);
}

ChangeTarget classifyChange(const ChangeEvent& event, const std::string& inputPath) {
  ChangeTarget target;
  std::string name = event.Name;
  std::replace(name.begin(), name.end(), '\\', '/');
  // Runs before the kinds are looked at, so even a removal outside the input path is reported. A
  // name shorter than the prefix also counts as foreign.
  if (name.compare(0, inputPath.size(), inputPath) != 0) {
    target.action = ChangeTarget::ForeignPath;
    target.message =
        "Changed file “" + name + "” did not have the correct input path “" + inputPath + "”";
    return target;
  }
  const bool written = (event.Kinds & (kChangeCreate | kChangeWrite)) != 0;
  // An attribute change of a file that is going away besides is nothing to retry.
  const bool attributesOnly =
      (event.Kinds & kChangeChmod) != 0 && (event.Kinds & (kChangeRemove | kChangeRename)) == 0;
  if (!written && !attributesOnly) return target;
  std::string fName = name.substr(inputPath.size());
  std::optional<std::string> langIdent = execute::watchedLanguageIdentifier(fName);
  if (!langIdent) return target;
  // A write wins over an attribute change in the same event: CREATE|CHMOD gives Process.
  target.action = written ? ChangeTarget::Process : ChangeTarget::ProcessIfFailed;
  target.fName = std::move(fName);
  target.langIdent = std::move(*langIdent);
  return target;
}

}  // namespace zavrin::watch
