/*
 * Turns an argument list into report options, settings overrides and a run mode. The constructor
 * registers the flags and, for those that override a setting, records which ProcessSettings member
 * they write to. parse() fills the flag set and then converts the two values that need more than a
 * string, so the accessors, applyTo() and mode() give the user's choices only after it has
 * succeeded. Bad values and conflicting modes come back as message strings rather than exceptions,
 * and printing them is left to the caller.
 */
#include "main/command_line.h"

#include <charconv>
#include <utility>

namespace zavrin::cli {

namespace {

// Plain ASCII range tests, so the result does not depend on the locale and a negative char from a
// UTF-8 byte is simply neither upper nor lower case.
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
char toLower(char c) {
  return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Puts a dash at each step from a lower-case to an upper-case letter. "GoPath" becomes "goPath",
// then the pair "oP" is written as "o-p", giving "go-path". A run of capitals is not split or
// lowered past its first letter: "AllowJSON" gives "allow-jSON", so a setting name bound here
// needs ordinary camel case.
std::string fixedName(std::string_view settingName) {
  std::string name(settingName);
  if (!name.empty()) name[0] = toLower(name[0]);
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i + 1 < name.size() && isLower(name[i]) && isUpper(name[i + 1])) {
      out += name[i];
      out += '-';
      out += toLower(name[i + 1]);
      // The capital was already written in lower case after the dash; without this skip it would
      // appear a second time.
      ++i;
    } else {
      out += name[i];
    }
  }
  return out;
}

// The order of definitions is the order of the help listing, and helpText() puts its section
// headings before the lines of -d, -l and -t. Moving a flag across one of these, or changing those
// three letters, changes the section it is shown under.
CommandLine::CommandLine() {
  using S = execute::ProcessSettings;
  flags_.defineBool("single-file", 's',
                    "Mode=File. The default language will not be processed\n"
                    "This will only work if a compiled dictionary already exists");
  flags_.defineBool("fallbacks", 'f', "Mode=File. Also process the language’s fallback files");
  flags_.defineBool("watch", 'w',
                    "Mode=Directory. Continually watches the directory for relevant changes\n"
                    "Only processes and updates the necessary files when a change is detected");
  flags_.defineBool("create-settings", 0, "Create the default settings-zavrin.json file");
  flags_.defineBool("help", 'h', "This help prompt");
  bindSetting('d', "GoDictionary", &S::OutputGoDictionary,
              "Output the go dictionary files when processing the default language");
  bindSetting('c', "OutputCompiled", &S::OutputCompiled,
              "Output the compiled translation files and dictionary");
  bindSetting('i', "IgnoreTimestamps", &S::IgnoreTimestamps,
              "Always read from translation text files [ignore compiled files even if they are "
              "newer]");
  bindSetting('l', "DefaultLanguage", &S::DefaultLanguage,
              "The identifier for the default language");
  bindSetting('p', "InputPath", &S::InputPath, "The directory with the translation text files");
  bindSetting('g', "GoPath", &S::GoOutputPath,
              "The directory to output the generated Go dictionary files to\n"
              "Each namespace gets its own directory and file in the format "
              "“$NamespaceName/translationIDs.go”");
  bindSetting('o', "OutputPath", &S::CompiledOutputPath,
              "The directory to output the compiled binary translation files to\n"
              "Each language gets its own .gtr or .gtr.gz (gzip compressed) file");
  bindSetting('m', "CompressCompiled", &S::CompressCompiled,
              "Whether the compiled binary translation files are saved as .gtr or .gtr.gz (gzip "
              "compressed)");
  bindSetting('b', "AllowBigStrings", &S::AllowBigStrings,
              "If translation strings can be larger than 64KB\n"
              "If true, and a large translation is found, then compiled binary files will "
              "become larger");
  bindSetting('j', "AllowJsonComma", &S::AllowJSONTrailingComma,
              "If JSON files can have trailing commas. If true, a sanitization process is ran "
              "over the JSON");
  flags_.defineBool("table", 't',
                    "Output an ascii table of the processed languages and their flags", true);
  flags_.defineBool("verbose", 'v', "Output a list of processed files and their processing flags");
  flags_.defineBool(
      "warnings", 'x',
      "Output a list of warnings when processing non-default language translation files", true);
  flags_.defineString("format", 0,
                      "The form of the report: text (the default), gnu, json, sarif or github");
  flags_.defineBool("statistics", 0,
                    "Output per language the translated, missing and extra IDs and the share "
                    "translated");
  flags_.defineBool("strict", 0, "Exit with status 1 when there is any warning");
  flags_.defineString("min-translated", 0,
                      "Exit with status 1 when a language has less than this percentage of its "
                      "IDs translated");
  flags_.defineBool("lint", 0,
                    "Also run the additional checks of the translation files, as warnings");
  flags_.defineBool("version", 0, "Output the version and exit");
  // Given alone, these four switch something off that is on by default.
  for (const char* inverted : {"go-dictionary", "output-compiled", "table", "warnings"}) {
    // With this, a bare --table means --table=false, while --table=true still switches it on.
    flags_.setNoValueValue(inverted, "false");
    // The first two flags start as false inside the flag set although the help shows true. That is
    // harmless because applyTo() reads a setting flag only when the user gave it.
    flags_.setShownDefault(inverted, "true");
  }
}

// The kind of member pointer decides the kind of flag: a std::string member gets a flag that takes
// a value, a bool member gets a switch.
void CommandLine::bindSetting(
    char letter, std::string name,
    std::variant<std::string execute::ProcessSettings::*, bool execute::ProcessSettings::*> field,
    std::string usage) {
  std::string longName = fixedName(name);
  if (std::holds_alternative<std::string execute::ProcessSettings::*>(field)) {
    flags_.defineString(longName, letter, std::move(usage));
  } else {
    flags_.defineBool(longName, letter, std::move(usage));
  }
  // The long name was passed by copy to the definition above, so it can still be moved here.
  // applyTo() looks the flag up again by this stored name.
  bindings_.push_back(SettingInfo{std::move(name), std::move(longName), field});
}

std::optional<std::string> CommandLine::parse(const std::vector<std::string>& args) {
  if (auto error = flags_.parse(args)) return error;
  return readGateFlags();
}

// Runs only after the flag set accepted the arguments. A flag that was not given leaves its member
// at the initial value: the text form, and no minimum percentage.
std::optional<std::string> CommandLine::readGateFlags() {
  const auto invalid = [](const std::string& value, const char* flag, const char* why) {
    return "invalid argument " + quoteString(value) + " for " + quoteString(flag) + " flag: " + why;
  };
  if (flags_.changed("format")) {
    const std::string& value = flags_.stringValue("format");
    static constexpr std::pair<std::string_view, ReportForm> kForms[] = {
        {"text", ReportForm::Text},
        {"gnu", ReportForm::Gnu},
        {"json", ReportForm::Json},
        {"sarif", ReportForm::Sarif},
        {"github", ReportForm::Github}};
    // An empty or differently capitalised value matches no entry and is rejected like an unknown
    // name.
    bool found = false;
    for (const auto& [name, form] : kForms) {
      if (value == name) {
        format_ = form;
        found = true;
      }
    }
    if (!found) return invalid(value, "--format", "must be text, gnu, json, sarif or github");
  }
  if (flags_.changed("min-translated")) {
    const std::string& value = flags_.stringValue("min-translated");
    double percent = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, percent);
    // The whole value has to be a number: for "80%" the conversion stops at the percent sign, so
    // ptr is not end and the value is refused. The range test is written as a negation so that
    // "nan", for which both comparisons are false, is refused too; 0 and 100 themselves are
    // accepted.
    if (value.empty() || ec != std::errc() || ptr != end || !(percent >= 0 && percent <= 100))
      return invalid(value, "--min-translated", "must be a percentage from 0 to 100");
    minTranslated_ = percent;
  }
  return std::nullopt;
}

std::optional<std::string> CommandLine::identifier() const {
  if (flags_.positional().empty()) return std::nullopt;
  return flags_.positional().front();
}

void CommandLine::applyTo(execute::ProcessSettings& settings) const {
  // Only ever switches linting on; without --lint the value already in the settings stays.
  if (lint()) settings.Lint = true;
  // The checks that only a text file tells (warnings, extra entries, lint findings) are
  // wanted for the gates, the statistics and the machine-readable forms: every language
  // is read from its text then, as with --ignore-timestamps.
  if (lint() || strict() || statistics() || format_ != ReportForm::Text)
    settings.IgnoreTimestamps = true;
  // Copied after the implied IgnoreTimestamps above, so an explicit --ignore-timestamps=false
  // still wins over the true that --strict or --lint brings.
  for (const auto& binding : bindings_) {
    // Without this test the starting values of flags not given, false or an empty string, would
    // overwrite what the settings already hold.
    if (!flags_.changed(binding.fixedName)) continue;
    if (auto text = std::get_if<std::string execute::ProcessSettings::*>(&binding.settingPointer)) {
      settings.*(*text) = flags_.stringValue(binding.fixedName);
    } else {
      settings.*std::get<bool execute::ProcessSettings::*>(binding.settingPointer) =
          flags_.boolValue(binding.fixedName);
    }
  }
}

// Reads the values of the flags, not whether they were given, so --watch=false counts as no watch
// at all.
std::variant<Mode, std::string> CommandLine::mode() const {
  bool singleFile = flags_.boolValue("single-file");
  bool fallbacks = flags_.boolValue("fallbacks");
  bool watch = flags_.boolValue("watch");
  bool hasIdentifier = identifier().has_value();
  // Adds the flags up as 0 or 1: -s with -w gives 2 and is refused. This is tested first, so that
  // pair gets this message with or without an identifier.
  if (int(singleFile) + int(fallbacks) + int(watch) > 1) {
    return std::string("-s -f -w flags cannot be used together");
  }
  if (hasIdentifier && watch) return std::string("-w flag cannot be used in mode=File");
  if (!hasIdentifier && (singleFile || fallbacks)) {
    return std::string("-s and -f flags cannot be used in mode=Directory");
  }
  // From here on at most one of the three is set, -s and -f come with an identifier and -w without
  // one, so the order of these tests does not matter.
  if (singleFile) return Mode::SingleFile;
  if (fallbacks) return Mode::Fallbacks;
  if (watch) return Mode::Watch;
  return hasIdentifier ? Mode::File : Mode::Directory;
}

}  // namespace zavrin::cli
