// The zavrin command line: the flag definitions in help order, the bindings of the setting
// flags to ProcessSettings fields, and the mode that the flags and the positional
// argument select. Parse with parse(), then applyTo() the settings and ask mode().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "execute/settings.h"
#include "main/flag_parser.h"

namespace zavrin::cli {

enum class Mode {
  Directory,   // no identifier: every language file of the input directory
  File,        // an identifier: that language and the default language
  Fallbacks,   // -f: that language's whole fallback chain, with the report
  SingleFile,  // -s: that language against the existing compiled dictionary
  Watch,       // -w: directory mode, then reprocessing every change
};

// The form of a run's report (--format).
enum class ReportForm {
  Text,    // the report as a person reads it
  Gnu,     // "file:line:column: severity: message [code]" lines, for editors
  Json,    // one JSON document
  Sarif,   // a SARIF 2.1.0 log
  Github,  // GitHub Actions workflow commands
};

// The long flag name of a setting name: "AllowBigStrings" gives "allow-big-strings".
std::string fixedName(std::string_view settingName);

class CommandLine {
 public:
  CommandLine();

  // Parses the arguments after the program name; returns the parser's message on failure.
  std::optional<std::string> parse(const std::vector<std::string>& args);

  bool help() const { return flags_.boolValue("help"); }
  bool createSettings() const { return flags_.boolValue("create-settings"); }
  bool table() const { return flags_.boolValue("table"); }
  bool verbose() const { return flags_.boolValue("verbose"); }
  bool warnings() const { return flags_.boolValue("warnings"); }
  ReportForm format() const { return format_; }
  bool statistics() const { return flags_.boolValue("statistics"); }
  bool strict() const { return flags_.boolValue("strict"); }
  // --min-translated as a percentage, when given.
  std::optional<double> minTranslated() const { return minTranslated_; }
  bool lint() const { return flags_.boolValue("lint"); }
  bool version() const { return flags_.boolValue("version"); }
  // The first positional argument, the language identifier of file mode.
  std::optional<std::string> identifier() const;

  // Copies the value of every setting flag that the user gave into `settings`.
  void applyTo(execute::ProcessSettings& settings) const;

  // The selected mode, or the message of the first conflict found.
  std::variant<Mode, std::string> mode() const;

  // The flag listing of the help text, before the section headings are added.
  std::string flagUsages() const { return flags_.usages(); }

 private:
  struct SettingInfo {
    std::string name;
    std::string fixedName;
    std::variant<std::string execute::ProcessSettings::*, bool execute::ProcessSettings::*>
        settingPointer;
  };
  void bindSetting(
      char letter, std::string name,
      std::variant<std::string execute::ProcessSettings::*, bool execute::ProcessSettings::*> field,
      std::string usage);

  // The values of --format and --min-translated, or the message for one not accepted.
  std::optional<std::string> readGateFlags();

  FlagSet flags_;
  std::vector<SettingInfo> bindings_;
  ReportForm format_ = ReportForm::Text;
  std::optional<double> minTranslated_;
};

}  // namespace zavrin::cli
