/*
 * Builds the version strings from the macros of the generated header and the CLDR release the
 * model code reports.
 */
#include "main/version.h"

#include "main/build_version.h"  // generated in the build directory
#include "model/plural_categories.h"

namespace zavrin::cli {

std::string versionText() {
  const std::string describe = ZAVRIN_GIT_DESCRIBE;
  std::string text = std::string("zavrin ") + ZAVRIN_VERSION;
  // Without a describe text the parentheses are left out too.
  if (!describe.empty()) text += " (" + describe + ")";
  return text;
}

std::string versionNumber() {
  return ZAVRIN_VERSION;
}

std::string cldrVersionText() {
  return "CLDR " + std::string(model::cldrVersion());
}

}  // namespace zavrin::cli
