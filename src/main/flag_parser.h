// The command line's flag parser: long flags (--name, --name=value, --name value), one-letter
// flags (-x, joined boolean letters -tv, -x=value, -lvalue, -l value), "--" ending the
// flags, positional arguments anywhere. Flags are listed for the help text in the order
// they were defined. Parse errors are returned as the exact message the user sees.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavrin::cli {

class FlagSet {
 public:
  // A boolean flag: starts from `value`, takes "true" when given without a value.
  void defineBool(std::string name, char letter, std::string usage, bool value = false);
  // A string flag: starts empty, takes a value from "=value" or the next argument.
  void defineString(std::string name, char letter, std::string usage);
  // The value taken when the flag is given without "=value" ("" for none).
  void setNoValueValue(std::string_view name, std::string value);
  // The default shown in the help text; the zero value of the kind shows none.
  void setShownDefault(std::string_view name, std::string value);

  // Parses the arguments after the program name. Returns the error message, if any; the
  // values set before the error stay set.
  std::optional<std::string> parse(const std::vector<std::string>& args);

  bool boolValue(std::string_view name) const;
  const std::string& stringValue(std::string_view name) const;
  bool isString(std::string_view name) const;
  // Whether the user gave the flag at least once.
  bool changed(std::string_view name) const;
  const std::vector<std::string>& positional() const { return positional_; }

  // One line per flag in definition order: the lead ("  -x, --name string[=v]"), the usage
  // text in a common column, " (default v)" when a default is shown.
  std::string usages() const;

 private:
  struct Flag {
    std::string name;
    char letter = 0;  // 0: no one-letter form
    bool isString = false;
    std::string usage;
    bool boolValue = false;
    std::string stringValue;
    std::string noValueValue;
    std::string shownDefault;
    bool changed = false;
  };
  Flag* findLong(std::string_view name);
  Flag* findLetter(char letter);
  // The flag defined as `name`; throws std::logic_error for a name never defined.
  Flag& get(std::string_view name);
  const Flag& get(std::string_view name) const;
  std::optional<std::string> set(Flag& flag, const std::string& value);
  // Each parses args[next - 1] and may take args[next] as a value, advancing `next`.
  std::optional<std::string> parseLong(const std::vector<std::string>& args, size_t& next);
  std::optional<std::string> parseShort(const std::vector<std::string>& args, size_t& next);

  std::vector<Flag> flags_;
  std::vector<std::string> positional_;
};

// Go-style quoting used in the parser's messages: a string in double quotes, a single byte
// (taken as a code point) in single quotes, non-printable characters escaped.
std::string quoteString(std::string_view text);
std::string quoteLetter(char letter);

}  // namespace zavrin::cli
