#include "watch/change_event.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "translate/join.h"

namespace zavrin::watch {
namespace {

struct KindName {
  ChangeKinds kind;
  std::string_view name;
};
constexpr std::array<KindName, 5> kKindNames{{{ChangeCreate, "CREATE"},
                                              {ChangeRemove, "REMOVE"},
                                              {ChangeWrite, "WRITE"},
                                              {ChangeRename, "RENAME"},
                                              {ChangeChmod, "CHMOD"}}};

bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}

// [a-z]{2,3} on the lower-cased text.
bool isLetterRun(std::string_view s) {
  if (s.size() < 2 || s.size() > 3) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return isLower(c) || (c >= 'A' && c <= 'Z'); });
}

bool isLanguageIdentifier(std::string_view ident) {
  size_t dash = ident.find('-');
  if (dash == std::string_view::npos) return isLetterRun(ident);
  return isLetterRun(ident.substr(0, dash)) && isLetterRun(ident.substr(dash + 1));
}

}  // namespace

std::string kindsText(ChangeKinds kinds) {
  std::vector<std::string_view> names;
  for (const KindName& k : kKindNames) {
    if ((kinds & k.kind) != 0) names.push_back(k.name);
  }
  return translate::joinTexts(names, "|");
}

std::string ChangeEvent::String() const {
  return "“" + Name + "”: " + kindsText(Kinds);
}

ChangeTarget classifyChange(const ChangeEvent& event, const std::string& inputPath) {
  ChangeTarget target;
  std::string name = event.Name;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.compare(0, inputPath.size(), inputPath) != 0) {
    target.action = ChangeTarget::ForeignPath;
    target.message =
        "Changed file “" + name + "” did not have the correct input path “" + inputPath + "”";
    return target;
  }
  if ((event.Kinds & (ChangeCreate | ChangeWrite)) == 0) return target;
  std::string fName = name.substr(inputPath.size());
  size_t dot = fName.rfind('.');
  if (dot == std::string::npos) return target;
  std::string_view ext = std::string_view(fName).substr(dot + 1);
  if (ext != "yaml" && ext != "json") return target;
  std::string langIdent = fName.substr(0, dot);
  if (!isLanguageIdentifier(langIdent)) return target;
  target.action = ChangeTarget::Process;
  target.fName = std::move(fName);
  target.langIdent = std::move(langIdent);
  return target;
}

}  // namespace zavrin::watch
