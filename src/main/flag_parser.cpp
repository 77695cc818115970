/*
 * Turns an argument vector into flag values and positional arguments, and formats the flags as a
 * help listing. Flags have to be defined before parse() runs, because the lookups scan flags_,
 * which the define calls fill. parse() sorts arguments by their leading dashes and hands flags to
 * parseLong() or parseShort(), which share the `next` index so that a flag can consume the
 * argument after it. Both store values through set(), and the first error message ends the parse.
 * usages() reads the same flags_ records but prints shownDefault, not the current value.
 */
#include "main/flag_parser.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "text/hex_digit.h"
#include "text/utf8.h"

namespace zavrin::cli {

namespace {

std::string hexEscape(char prefix, uint32_t value, int digits) {
  std::string out = "\\";
  out += prefix;
  text::appendHex(out, value, digits);
  return out;
}

// Code points shown as an escape rather than themselves: controls, spaces other than the
// ASCII one, format characters, separators, private use and non-characters.
bool isPrintable(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD) return false;
  if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F)) {
    return false;
  }
  if ((cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0xFEFF) return false;
  if ((cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xFFF0 && cp <= 0xFFFF)) return false;
  // The mask ignores the plane and the lowest bit, so it catches the last two code points of each
  // plane, such as 0x1FFFE and 0x1FFFF.
  if (cp >= 0xF0000 || (cp & 0xFFFE) == 0xFFFE) return false;
  return true;
}

// Appends one code point as it appears inside quotes delimited by `quote`.
void appendQuoted(std::string& out, uint32_t cp, char quote) {
  if (cp == static_cast<uint8_t>(quote) || cp == '\\') {
    out += '\\';
    out += static_cast<char>(cp);
    return;
  }
  if (isPrintable(cp)) {
    text::appendUtf8(out, cp);
    return;
  }
  switch (cp) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
  }
  if (cp < 0x20 || cp == 0x7F) {
    out += hexEscape('x', cp, 2);
  } else if (cp < 0x10000) {
    out += hexEscape('u', cp, 4);
  } else {
    out += hexEscape('U', cp, 8);
  }
}

// The values a boolean flag accepts.
std::optional<bool> parseBool(std::string_view text) {
  for (std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

// The flag named `name` among `flags` (const or not); a name never defined is a mistake of
// the caller's code, not of the user.
template <class Flags>
auto& flagNamed(Flags& flags, std::string_view name) {
  for (auto& flag : flags) {
    if (flag.name == name) return flag;
  }
  throw std::logic_error("flag not defined: " + std::string(name));
}

}  // namespace

std::string quoteString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    size_t n = text::utf8SequenceLength(text, i, &cp);
    // A length of zero means no sequence could be decoded at this byte. The byte is escaped alone
    // and the scan resumes at the next one, so one bad byte does not hide the text after it.
    if (n == 0) {
      out += hexEscape('x', static_cast<uint8_t>(text[i]), 2);
      ++i;
      continue;
    }
    appendQuoted(out, cp, '"');
    i += n;
  }
  return out + "\"";
}

std::string quoteLetter(char letter) {
  std::string out = "'";
  // Where char is signed, byte 0xE9 would widen to 0xFFFFFFE9 without the cast instead of giving
  // code point 0xE9.
  appendQuoted(out, static_cast<uint8_t>(letter), '\'');
  return out + "'";
}

void FlagSet::defineBool(std::string name, char letter, std::string usage, bool value) {
  Flag flag;
  flag.name = std::move(name);
  flag.letter = letter;
  flag.usage = std::move(usage);
  flag.boolValue = value;
  // A non-empty noValueValue keeps the parser from taking the next argument, so "--name false"
  // sets true and leaves "false" as a positional argument.
  flag.noValueValue = "true";
  flag.shownDefault = value ? "true" : "false";
  flags_.push_back(std::move(flag));
}

void FlagSet::defineString(std::string name, char letter, std::string usage) {
  Flag flag;
  flag.name = std::move(name);
  flag.letter = letter;
  flag.isString = true;
  flag.usage = std::move(usage);
  flags_.push_back(std::move(flag));
}

void FlagSet::setNoValueValue(std::string_view name, std::string value) {
  get(name).noValueValue = std::move(value);
}

void FlagSet::setShownDefault(std::string_view name, std::string value) {
  get(name).shownDefault = std::move(value);
}

FlagSet::Flag* FlagSet::findLong(std::string_view name) {
  for (auto& flag : flags_) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

FlagSet::Flag* FlagSet::findLetter(char letter) {
  for (auto& flag : flags_) {
    // Letter 0 marks a flag without a short form, so a zero byte inside an argument must not match
    // it.
    if (flag.letter != 0 && flag.letter == letter) return &flag;
  }
  return nullptr;
}

FlagSet::Flag& FlagSet::get(std::string_view name) {
  return flagNamed(flags_, name);
}

const FlagSet::Flag& FlagSet::get(std::string_view name) const {
  return flagNamed(flags_, name);
}

bool FlagSet::boolValue(std::string_view name) const {
  return get(name).boolValue;
}
const std::string& FlagSet::stringValue(std::string_view name) const {
  return get(name).stringValue;
}
bool FlagSet::isString(std::string_view name) const {
  return get(name).isString;
}
bool FlagSet::changed(std::string_view name) const {
  return get(name).changed;
}

// Converts and stores one value; a repeated flag overwrites the earlier value. A boolean that does
// not parse keeps its old value and its `changed` state.
std::optional<std::string> FlagSet::set(Flag& flag, const std::string& value) {
  if (flag.isString) {
    flag.stringValue = value;
  } else {
    auto parsed = parseBool(value);
    if (!parsed) {
      std::string shown =
          flag.letter != 0 ? std::string("-") + flag.letter + ", --" + flag.name : "--" + flag.name;
      return "invalid argument " + quoteString(value) + " for " + quoteString(shown) +
             " flag: parsing " + quoteString(value) + ": invalid syntax";
    }
    flag.boolValue = *parsed;
  }
  flag.changed = true;
  return std::nullopt;
}

// The order of the checks decides where the value comes from: the text after "=", then
// noValueValue, then the next argument.
std::optional<std::string> FlagSet::parseLong(const std::vector<std::string>& args, size_t& next) {
  const std::string& arg = args[next - 1];
  std::string_view body = std::string_view(arg).substr(2);
  if (body.empty() || body[0] == '-' || body[0] == '=') return "bad flag syntax: " + arg;
  // Splitting at the first "=" means "--a=b=c" gives the value "b=c", and "--a=" gives an empty
  // one.
  size_t eq = body.find('=');
  std::string_view name = body.substr(0, eq);
  Flag* flag = findLong(name);
  if (flag == nullptr) return "unknown flag: --" + std::string(name);
  if (eq != std::string_view::npos) return set(*flag, std::string(body.substr(eq + 1)));
  if (!flag->noValueValue.empty()) return set(*flag, flag->noValueValue);
  // The next argument is taken whatever it looks like, even "-v" or "--". Advancing `next` keeps
  // parse() from reading it a second time.
  if (next < args.size()) return set(*flag, args[next++]);
  return "flag needs an argument: " + arg;
}

// Handles joined letters from left to right. For "-tvp x" with boolean t and v and a string p, the
// first two each set their noValueValue and pass on the rest, then p finds nothing behind it and
// takes "x".
std::optional<std::string> FlagSet::parseShort(const std::vector<std::string>& args, size_t& next) {
  std::string_view letters = std::string_view(args[next - 1]).substr(1);
  while (!letters.empty()) {
    char letter = letters[0];
    Flag* flag = findLetter(letter);
    if (flag == nullptr) {
      // Letters already handled are gone from `letters`, so "-tq" with a known boolean t and an
      // unknown q reports "in -q".
      return "unknown shorthand flag: " + quoteLetter(letter) + " in -" + std::string(letters);
    }
    std::optional<std::string> error;
    std::string_view remaining;
    // This form needs at least one character after the "=". For "-p=" the branch is skipped, and a
    // string flag without a noValueValue gets "=" as its value.
    if (letters.size() > 2 && letters[1] == '=') {
      error = set(*flag, std::string(letters.substr(2)));
    } else if (!flag->noValueValue.empty()) {
      error = set(*flag, flag->noValueValue);
      remaining = letters.substr(1);
    } else if (letters.size() > 1) {
      // The rest of the argument is the value, so `remaining` stays empty and the loop ends.
      error = set(*flag, std::string(letters.substr(1)));
    } else if (next < args.size()) {
      error = set(*flag, args[next++]);
    } else {
      return "flag needs an argument: " + quoteLetter(letter) + " in -" + std::string(letters);
    }
    if (error) return error;
    letters = remaining;
  }
  return std::nullopt;
}

std::optional<std::string> FlagSet::parse(const std::vector<std::string>& args) {
  size_t next = 0;
  while (next < args.size()) {
    const std::string& arg = args[next++];
    // An empty argument and a lone "-" count as positional.
    if (arg.size() < 2 || arg[0] != '-') {
      positional_.push_back(arg);
      continue;
    }
    std::optional<std::string> error;
    if (arg[1] == '-') {
      if (arg.size() == 2) {
        // `next` already points past the "--", so the marker itself is not stored.
        positional_.insert(positional_.end(), args.begin() + next, args.end());
        return std::nullopt;
      }
      error = parseLong(args, next);
    } else {
      error = parseShort(args, next);
    }
    if (error) return error;
  }
  return std::nullopt;
}

std::string FlagSet::usages() const {
  std::vector<std::string> leads;
  size_t longest = 0;
  for (const auto& flag : flags_) {
    // The six spaces match the width of "  -x, ", which lines up the long names.
    std::string lead = flag.letter != 0 ? std::string("  -") + flag.letter + ", --" + flag.name
                                        : "      --" + flag.name;
    if (flag.isString) lead += " string";
    if (!flag.noValueValue.empty()) {
      if (flag.isString) {
        lead += "[=\"" + flag.noValueValue + "\"]";
      } else if (flag.noValueValue != "true") {
        lead += "[=" + flag.noValueValue + "]";
      }
    }
    longest = std::max(longest, lead.size());
    leads.push_back(std::move(lead));
  }
  // Usage texts start two columns after the longest lead plus one, continuation lines too.
  const size_t column = longest + 1 + 2;
  std::string out;
  for (size_t i = 0; i < flags_.size(); ++i) {
    const Flag& flag = flags_[i];
    std::string line = leads[i];
    // No lead is longer than `longest`, so the subtraction cannot wrap. With a longest lead of 31
    // the column is 34, and that lead is followed by 3 spaces.
    line.append(column - line.size(), ' ');
    for (char c : flag.usage) {
      line += c;
      if (c == '\n') line.append(column, ' ');
    }
    bool zero = flag.isString ? flag.shownDefault.empty()
                              : (flag.shownDefault.empty() || flag.shownDefault == "false");
    if (!zero) {
      line += flag.isString ? " (default \"" + flag.shownDefault + "\")"
                            : " (default " + flag.shownDefault + ")";
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace zavrin::cli
