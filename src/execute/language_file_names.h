// Which file names are language files: the letters of a language identifier and the rules
// built on them, side by side, because each user asks a different question. Call the one of
// your mode; a name none of them accepts is never read as a language.
//
// Why they differ:
// - A directory run lists what is there and compares the extension in lower case: "fr.YAML"
//   is listed, and its load then fails with "Extension “YAML” for file “fr.YAML” must be
//   yaml or json" instead of the file being skipped without a word. "fr.yaml" beside
//   "fr.json" stops the run ("Language identity “fr” found again"). The listing also skips
//   an entry that is a directory.
// - File mode starts from an identifier (given on the command line, or a FallbackLanguage)
//   and builds the names from it, ".yaml" before ".json": a language written both ways is
//   taken from its YAML file, and only lower-case extensions are ever found.
// - A watch compiles a changed name only when file mode, which it hands the identifier,
//   finds a file for it again: exactly the names file mode builds, directly in the input
//   directory (a "/" fails the identifier). A saved "fr.json" beside "fr.yaml" therefore
//   compiles "fr.yaml" (for the default language a change reruns the whole directory).
// - The DefaultLanguage setting is checked once lower-cased, where the Kelvin sign counts.
// None has a special case for temporary or hidden files: our own temporary outputs
// ("fr.gtr.<random>.zavrin-tmp"), editors' backups and swap files ("fr.yaml~",
// ".fr.yaml.swp"), their probe files ("4913") and hidden files (".fr.yaml") all fail
// because the part before the last "." is no identifier or the extension is another.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavrin::execute {

// Whether `identifier` is two or three ASCII letters in either case, optionally followed by
// "-" and two or three more. Nothing else, so an identifier is safe to join to a path.
bool isLanguageIdentifier(std::string_view identifier);

// The DefaultLanguage setting: an identifier once lower-cased, where the Kelvin sign
// (U+212A) lower-cases to an ASCII "k"; every other non-ASCII letter stays non-ASCII and so
// never passes.
bool isDefaultLanguageIdentifier(std::string_view setting);

// Directory listing: the identifier of an entry named identifier, ".", then "yaml" or
// "json" in any case ("EN-us.Json" gives "EN-us"), or nothing.
std::optional<std::string> listedLanguageIdentifier(std::string_view name);

// File mode: the text file names of `identifier` in the order they are tried, ".yaml"
// before ".json"; none when it is not an identifier.
std::vector<std::string> textFileNamesOf(std::string_view identifier);

// Watch mode: the identifier of a changed name (relative to the input directory) that is
// identifier, ".", then "yaml" or "json" in lower case, or nothing.
std::optional<std::string> watchedLanguageIdentifier(std::string_view name);

}  // namespace zavrin::execute
