/*
 * Turns the text of a language tag into its canonical form or an error that quotes the text as
 * given. The tag is lower-cased and first matched, whole and then by ever shorter leading parts,
 * against the tags that are replaced as a unit. What results is split at the dashes and read left
 * to right with a single cursor, in the fixed order language, extended language, script, region,
 * variants, extensions, private use. Each step takes its subtags only if their length and
 * characters fit and appends the canonical spelling to the output, so a subtag left over at the
 * end is out of place.
 */
#include "model/language_tag.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "model/language_subtags.h"
#include "text/quoted_text.h"

namespace zavrin::model {

using text::Error;
using text::quotedName;
using text::Result;

namespace {

// Longest tag text accepted. Real tags stay far below this; the limit only bounds the work
// done on hostile settings.
constexpr size_t kMaxLanguageTagLength = 255;

// Compares against ASCII ranges instead of asking the locale, so the bytes of a UTF-8 letter such
// as "é" do not count as letters.
bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isAlnum(char c) {
  return isAlpha(c) || isDigit(c);
}

// all_of is true for an empty range, so emptiness is ruled out separately.
bool allOf(std::string_view s, bool (*pred)(char)) {
  return !s.empty() && std::all_of(s.begin(), s.end(), pred);
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters for bytes above 127: passing a negative char to tolower is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
std::string title(std::string_view s) {
  std::string out = lower(s);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// Keeps empty pieces, so "en-" gives "en" and "" and the caller can reject stray dashes. There is
// always at least one part. The views point into `text`, which must outlive them.
std::vector<std::string_view> splitSubtags(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dash = text.find('-', start);
    if (dash == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dash - start));
    start = dash + 1;
  }
}

// One extension: its singleton and the text of its subtags ("ca-gregory").
struct Extension {
  char singleton;
  std::string body;
};

// Parses a tag that is not grandfathered. `lowerText` is the whole tag in lower case.
Result<BCP47Tag> parseRegular(std::string_view original, const std::string& lowerText) {
  // Messages quote `original`, because `lowerText` may already be a rewritten form the user never
  // typed.
  auto illFormed = [&](std::string_view why) {
    return Result<BCP47Tag>::failure("Language tag " + quotedName(original) +
                                     " is ill-formed: " + std::string(why));
  };
  auto unknown = [&](std::string_view kind, std::string_view subtag) {
    return Result<BCP47Tag>::failure("Language tag " + quotedName(original) + " has an unknown " +
                                     std::string(kind) + " subtag " + quotedName(subtag));
  };

  std::vector<std::string_view> parts = splitSubtags(lowerText);
  for (std::string_view p : parts) {
    if (p.empty()) return illFormed("empty subtag");
    if (p.size() > 8) return illFormed("subtag longer than 8 characters");
    if (!allOf(p, isAlnum)) return illFormed("subtags hold only letters and digits");
  }
  size_t i = 0;
  std::string out;

  auto privateUse = [&]() -> Error {
    // parts[i] is "x"; at least one subtag of 1 to 8 characters must follow.
    if (i + 1 >= parts.size()) return "private use singleton without a subtag";
    out += "x";
    // Takes everything to the end without looking at it, so one-character subtags, even another
    // "x", are plain content here. The cursor ends at parts.size().
    for (++i; i < parts.size(); ++i) out += "-" + std::string(parts[i]);
    return std::nullopt;
  };

  if (parts[0] == "x") {
    if (Error e = privateUse()) return illFormed(*e);
    return Result<BCP47Tag>::success(BCP47Tag(out));
  }

  // Primary language.
  std::string language(parts[0]);
  if (!allOf(language, isAlpha) || language.size() < 2) {
    return illFormed("the first subtag must be a language of 2 to 8 letters");
  }
  // Replacement is tried before the registry check, so a code such as "fre" passes through its
  // mapping to "fr" and needs no language entry of its own.
  if (auto to = subtags::languageReplacement(language)) {
    language = *to;
  } else if (!subtags::isLanguage(language)) {
    return unknown("language", parts[0]);
  }
  ++i;

  // Extended language: a single registered extlang following its prefix language replaces
  // the language.
  if (i < parts.size() && parts[i].size() == 3 && allOf(parts[i], isAlpha)) {
    auto prefix = subtags::extlangPrefix(parts[i]);
    if (!prefix) return unknown("extended language", parts[i]);
    // The prefix is compared with the language after replacement: "chi-yue" is accepted because
    // "chi" has already become "zh".
    if (*prefix != language) {
      return Result<BCP47Tag>::failure("Language tag " + quotedName(original) +
                                       ": extended language " + quotedName(parts[i]) +
                                       " does not belong to " + quotedName(language));
    }
    language = std::string(parts[i]);
    if (auto to = subtags::languageReplacement(language)) language = *to;
    ++i;
    if (i < parts.size() && parts[i].size() == 3 && allOf(parts[i], isAlpha)) {
      return illFormed("more than one extended language subtag");
    }
  }
  out = language;

  // Script.
  if (i < parts.size() && parts[i].size() == 4 && allOf(parts[i], isAlpha)) {
    // The script table is in Title case and the search is case-sensitive, so the case must be
    // changed before the lookup.
    std::string script = title(parts[i]);
    if (!subtags::isScript(script)) return unknown("script", script);
    if (auto to = subtags::scriptReplacement(script)) script = *to;
    out += "-" + script;
    ++i;
  }

  // Region.
  if (i < parts.size() && ((parts[i].size() == 2 && allOf(parts[i], isAlpha)) ||
                           (parts[i].size() == 3 && allOf(parts[i], isDigit)))) {
    std::string region = upper(parts[i]);
    if (!subtags::isRegion(region)) return unknown("region", region);
    if (auto to = subtags::regionReplacement(region)) region = *to;
    out += "-" + region;
    ++i;
  }

  // Variants: 5 to 8 characters, or a digit and three more. No variant twice.
  std::vector<std::string> variants;
  // The leading digit separates a four-character variant such as "1901" from a script, which is
  // four letters.
  while (i < parts.size() &&
         (parts[i].size() >= 5 || (parts[i].size() == 4 && isDigit(parts[i][0])))) {
    std::string variant(parts[i]);
    if (!subtags::isVariant(variant)) return unknown("variant", variant);
    if (std::find(variants.begin(), variants.end(), variant) != variants.end()) {
      return Result<BCP47Tag>::failure("Language tag " + quotedName(original) +
                                       " repeats variant " + quotedName(variant));
    }
    variants.push_back(variant);
    ++i;
  }
  std::vector<std::string> canonicalVariants;
  // Replacement can make two different variants equal: "heploc" becomes "alalc97", so a tag
  // listing both keeps one "alalc97". Only a variant repeated as written is an error, which is why
  // the check above runs on the unreplaced names.
  for (const std::string& v : variants) {
    std::string c(subtags::variantReplacement(v).value_or(v));
    if (std::find(canonicalVariants.begin(), canonicalVariants.end(), c) ==
        canonicalVariants.end()) {
      canonicalVariants.push_back(c);
    }
  }
  for (const std::string& v : canonicalVariants) out += "-" + v;

  // Extensions: a singleton other than "x" and one or more subtags of 2 to 8 characters;
  // written in the order of their singletons, no singleton twice.
  std::vector<Extension> extensions;
  while (i < parts.size() && parts[i].size() == 1 && parts[i] != "x") {
    char singleton = parts[i][0];
    for (const Extension& e : extensions) {
      if (e.singleton == singleton) {
        return Result<BCP47Tag>::failure("Language tag " + quotedName(original) +
                                         " repeats extension " + quotedName(parts[i]));
      }
    }
    Extension ext{singleton, {}};
    // Stops at the next one-character subtag, "x" included. "en-a-x" therefore leaves the body of
    // "a" empty and fails below.
    for (++i; i < parts.size() && parts[i].size() >= 2; ++i) {
      if (!ext.body.empty()) ext.body += "-";
      ext.body += parts[i];
    }
    if (ext.body.empty()) return illFormed("extension singleton without a subtag");
    extensions.push_back(std::move(ext));
  }
  // No two singletons are equal at this point, so the order is fully determined: "u-nu-latn" and
  // "a-xyz" come out as "a-xyz", "u-nu-latn".
  std::sort(extensions.begin(), extensions.end(),
            [](const Extension& a, const Extension& b) { return a.singleton < b.singleton; });
  for (const Extension& e : extensions) out += std::string("-") + e.singleton + "-" + e.body;

  if (i < parts.size() && parts[i] == "x") {
    out += "-";
    if (Error e = privateUse()) return illFormed(*e);
  }
  // Reached by "en-US-Latn", for instance: once the region is read, a four-letter subtag fits none
  // of the remaining steps.
  if (i < parts.size()) return illFormed("misplaced subtag " + quotedName(parts[i]));
  return Result<BCP47Tag>::success(BCP47Tag(out));
}

}  // namespace

Result<BCP47Tag> parseLanguageTag(std::string_view text) {
  if (text.empty()) return Result<BCP47Tag>::failure("Language tag is empty");
  if (text.size() > kMaxLanguageTagLength) {
    return Result<BCP47Tag>::failure("Language tag is longer than " +
                                     std::to_string(kMaxLanguageTagLength) + " characters");
  }
  std::string lowerText = lower(text);
  // Grandfathered tags are taken whole; deprecated redundant tags are replaced whole, or
  // as the leading subtags of a longer tag ("sgn-br-x-a" -> "bzs-x-a").
  if (auto whole = subtags::wholeTagReplacement(lowerText)) {
    std::string canonical(*whole);
    // A tag that maps to itself, like "i-default", has to return here, since parseRegular would
    // refuse the one-letter "i" as a language.
    if (lower(canonical) == lowerText) return Result<BCP47Tag>::success(BCP47Tag(canonical));
    // The replacement is parsed like any other tag, so its subtags are validated and replaced in
    // turn; parseRegular expects lower case.
    return parseRegular(text, lower(canonical));
  }
  // Tries the longest leading part first. For "sgn-br-x-abc" that is "sgn-br-x", then "sgn-br",
  // which matches. The dash > 0 test ends the loop before dash - 1 could wrap around.
  for (size_t dash = lowerText.rfind('-'); dash != std::string::npos && dash > 0;
       dash = lowerText.rfind('-', dash - 1)) {
    if (auto whole = subtags::wholeTagReplacement(std::string_view(lowerText).substr(0, dash))) {
      std::string rewritten = lower(*whole) + lowerText.substr(dash);
      // A grandfathered tag without a replacement cannot take more subtags.
      if (rewritten == lowerText) break;
      return parseRegular(text, rewritten);
    }
  }
  // After the break above, the unchanged text still goes through here, and "i-default-x-a" is
  // rejected for its one-letter first subtag.
  return parseRegular(text, lowerText);
}

}  // namespace zavrin::model
