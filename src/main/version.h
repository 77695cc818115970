// What --version prints: the program's version and, when it was built from a checkout,
// what `git describe` said of it at build time; then the CLDR release of its plural rules.
#pragma once

#include <string>

namespace zavrin::cli {

// "zavrin 0.1.0" or "zavrin 0.1.0 (v0.1.0-3-gabc1234)", without a line break.
std::string versionText();
// The project's version alone, "0.1.0".
std::string versionNumber();
// "CLDR 48.2.0": the release the plural categories come from.
std::string cldrVersionText();

}  // namespace zavrin::cli
