/*
 * Turns diagnostic codes and severities into their fixed texts, and recovers a line and column
 * from the wording of a parse error. One constant table holds a row per code, and the row's
 * position doubles as its lookup key: codeName indexes the table with the enum's numeric value,
 * which a compile-time check on the row order makes valid. diagnosticCodes hands out the same
 * table for listing. lastLineColumn uses no table and works on the message text alone. Nothing
 * here changes at run time, so calls need no order and no lock.
 */
#include "text/diagnostic.h"

#include <array>
#include <charconv>

namespace zavrin::text {

namespace {

using C = DiagnosticCode;

// Rows stand in the order of the enum, because a row's index has to equal its code's numeric
// value. A new code therefore goes into the enum and into this table at the same position. The
// array takes its size from the number of rows, so there is no count to update. The limits quoted
// in the summaries, such as 255 or 65,535 bytes, are plain text that nothing here derives from a
// constant. Names and summaries are string literals, so views of them stay valid for the whole
// run.
constexpr std::array kCodes{
    DiagnosticCodeInfo{C::Unreadable, "unreadable", "The text file cannot be opened or read"},
    DiagnosticCodeInfo{C::NotUtf8, "not-utf8", "The text file is not valid UTF-8"},
    DiagnosticCodeInfo{C::YamlSyntax, "yaml-syntax", "The YAML file does not parse"},
    DiagnosticCodeInfo{C::JsonSyntax, "json-syntax", "The JSON file does not parse"},
    DiagnosticCodeInfo{C::FileExtension, "file-extension",
                       "The file's extension is not yaml or json"},
    DiagnosticCodeInfo{C::IdentifierMismatch, "identifier-mismatch",
                       "The file's LanguageIdentifier is not its file name's"},
    DiagnosticCodeInfo{C::SettingsMissing, "settings-missing", "The file has no Settings mapping"},
    DiagnosticCodeInfo{C::SettingsType, "settings-type", "Settings is not a mapping"},
    DiagnosticCodeInfo{C::SettingMissing, "setting-missing", "A required setting is missing"},
    DiagnosticCodeInfo{C::SettingType, "setting-type", "A setting is not a string"},
    DiagnosticCodeInfo{C::SettingBlank, "setting-blank", "A setting is empty"},
    DiagnosticCodeInfo{C::SettingTooLong, "setting-too-long",
                       "A setting is longer than 65,535 bytes"},
    DiagnosticCodeInfo{C::InvalidIdentifier, "invalid-identifier",
                       "LanguageIdentifier is not a valid language tag"},
    DiagnosticCodeInfo{C::NamespaceTooLong, "namespace-too-long",
                       "A namespace name is longer than 255 bytes"},
    DiagnosticCodeInfo{
        C::NamespaceName, "namespace-name",
        "A namespace name has characters other than letters, digits and underscores"},
    DiagnosticCodeInfo{C::NamespaceDigit, "namespace-digit",
                       "A namespace name starts with a digit"},
    DiagnosticCodeInfo{C::NamespaceDuplicate, "namespace-duplicate",
                       "A namespace is defined twice in the default language"},
    DiagnosticCodeInfo{C::NamespaceType, "namespace-type", "A namespace is not a mapping"},
    DiagnosticCodeInfo{C::IdTooLong, "id-too-long", "A translation ID is 64 KB or longer"},
    DiagnosticCodeInfo{C::IdCapital, "id-capital",
                       "A translation ID does not start with a capital letter A-Z"},
    DiagnosticCodeInfo{
        C::IdName, "id-name",
        "A translation ID has characters other than letters, numbers and underscores"},
    DiagnosticCodeInfo{C::IdDuplicate, "id-duplicate",
                       "A translation ID is defined twice in a namespace of the default language"},
    DiagnosticCodeInfo{C::NoTranslations, "no-translations",
                       "The default language defines no translation ID"},
    DiagnosticCodeInfo{C::DictionarySize, "dictionary-size",
                       "The dictionary exceeds a size limit of the compiled dictionary"},
    DiagnosticCodeInfo{C::TopLevel, "top-level", "The document's top level is not a mapping"},
    DiagnosticCodeInfo{C::NamespaceMissing, "namespace-missing",
                       "A namespace of the dictionary is missing from the file"},
    DiagnosticCodeInfo{C::NamespaceUnreadable, "namespace-unreadable",
                       "A namespace of the dictionary is not a mapping in the file"},
    DiagnosticCodeInfo{C::ExtraNamespace, "extra-namespace",
                       "The file has a namespace the dictionary lacks"},
    DiagnosticCodeInfo{C::Missing, "missing", "A translation of the dictionary is missing"},
    DiagnosticCodeInfo{C::Extra, "extra", "The file has a translation the dictionary lacks"},
    DiagnosticCodeInfo{C::ValueType, "value-type",
                       "A translation is neither a text nor a mapping of variants"},
    DiagnosticCodeInfo{C::VariantType, "variant-type", "A member of a translation is not a text"},
    DiagnosticCodeInfo{C::NoRules, "no-rules", "A translation has no text or plural variant"},
    DiagnosticCodeInfo{C::EmbeddedLoop, "embedded-loop", "Embedded translations form a loop"},
    DiagnosticCodeInfo{C::EmbeddedDepth, "embedded-depth",
                       "Embedded translations are nested too deep"},
    DiagnosticCodeInfo{C::FileSize, "file-size",
                       "The language exceeds a size limit of the compiled translation file"},
    DiagnosticCodeInfo{C::PluralKey, "plural-key", "A plural key is not a valid rule"},
    DiagnosticCodeInfo{C::TooManyVariants, "too-many-variants",
                       "A translation has more than 255 plural variants"},
    DiagnosticCodeInfo{C::TooManyVariables, "too-many-variables",
                       "A translation declares more than 255 variables"},
    DiagnosticCodeInfo{C::VariableName, "variable-name", "A variable name is not valid"},
    DiagnosticCodeInfo{C::VariableNameTooLong, "variable-name-too-long",
                       "A variable name is longer than 255 bytes"},
    DiagnosticCodeInfo{C::VariableDuplicate, "variable-duplicate",
                       "A variable is declared twice in one translation"},
    DiagnosticCodeInfo{C::InvalidType, "invalid-type", "A variable's type is not a known type"},
    DiagnosticCodeInfo{
        C::VariableCount, "variable-count",
        "A translation declares another number of variables than the default language"},
    DiagnosticCodeInfo{C::VariableExtra, "variable-extra",
                       "A variable is declared that the default language does not declare"},
    DiagnosticCodeInfo{C::VariableMismatch, "variable-mismatch",
                       "A variable's name or type differs from the default language's"},
    DiagnosticCodeInfo{C::CategoryDeclaration, "category-declaration",
                       "A key spelt like a plural category declares a variable"},
    DiagnosticCodeInfo{C::CategoryMix, "category-mix",
                       "A translation mixes cardinal and ordinal plural categories"},
    DiagnosticCodeInfo{C::UnknownCategory, "unknown-category",
                       "A plural category key names a category the language does not have"},
    DiagnosticCodeInfo{C::MissingCategory, "missing-category",
                       "A translation has no variant for a plural category of its language"},
    DiagnosticCodeInfo{C::NoPluralRules, "no-plural-rules",
                       "A language CLDR has no plural rules for uses plural category keys"},
    DiagnosticCodeInfo{C::UnknownVariable, "unknown-variable",
                       "A text uses a variable the translation does not declare"},
    DiagnosticCodeInfo{C::VariableFlags, "variable-flags", "A variable use has invalid flags"},
    DiagnosticCodeInfo{C::FlagNumber, "flag-number",
                       "A variable use's width or precision is above 255"},
    DiagnosticCodeInfo{C::DateTimeSpecifier, "datetime-specifier",
                       "A DateTime variable use lacks its specifier or has one too long"},
    DiagnosticCodeInfo{C::ReservedByte, "reserved-byte", "A text holds the reserved byte 0xFF"},
    DiagnosticCodeInfo{C::InvalidEscape, "invalid-escape",
                       "An escape stands for no Unicode character"},
    DiagnosticCodeInfo{C::UnknownEmbedded, "unknown-embedded",
                       "An embedded translation names no namespace or ID of the dictionary"},
    DiagnosticCodeInfo{C::TextTooLong, "text-too-long", "A compiled text is too long"},
    // Lint checks
    DiagnosticCodeInfo{C::PlainScalar, "plain-scalar",
                       "An unquoted YAML key or text reads as a boolean, null or number"},
    DiagnosticCodeInfo{C::CommentCut, "comment-cut",
                       "An unquoted YAML text ends where a comment starts in it"},
    DiagnosticCodeInfo{
        C::MalformedUse, "malformed-use",
        "A text holds what looks like a variable use or an embedded translation but is none"},
    DiagnosticCodeInfo{C::UnknownSetting, "unknown-setting", "Settings has a name no setting has"},
    DiagnosticCodeInfo{C::UnusedVariable, "unused-variable",
                       "A declared variable is used by no variant"},
    DiagnosticCodeInfo{C::VariableDropped, "variable-dropped",
                       "A text leaves out a variable the default language's text uses"},
    DiagnosticCodeInfo{C::VariableAdded, "variable-added",
                       "A text uses a variable the default language's text does not use"},
    DiagnosticCodeInfo{C::UnreachableRule, "unreachable-rule",
                       "A plural variant is never chosen: the variants before it always hold"},
    DiagnosticCodeInfo{C::DuplicateKey, "duplicate-key",
                       "A namespace, ID or setting is written twice and one of them is ignored"},
    DiagnosticCodeInfo{C::CompiledFile, "compiled-file", "A compiled file cannot be read"},
    DiagnosticCodeInfo{C::Output, "output", "An output file cannot be written"},
    DiagnosticCodeInfo{C::Fallback, "fallback", "A language cannot be linked to its fallback"},
    DiagnosticCodeInfo{C::GoOutput, "go-output", "A generated Go file is kept as it is"},
    DiagnosticCodeInfo{C::RemovedOutput, "removed-output",
                       "A compiled file the run no longer owns was removed"},
    DiagnosticCodeInfo{C::Settings, "settings", "The processing settings are not valid"},
    DiagnosticCodeInfo{C::Run, "run", "The run as a whole failed"},
    DiagnosticCodeInfo{C::MinTranslated, "min-translated",
                       "A language has less of its IDs translated than --min-translated asks"},
    DiagnosticCodeInfo{C::Internal, "internal", "An internal error"},
};

// Evaluated by the compiler, so a row out of order stops the build and codeName can index without
// searching. The loop runs over the rows and not over the enumerators: a code added after the last
// one needs its row added by hand, since the rows before it still pass.
static_assert([] {
  // With the rows of YamlSyntax (2) and JsonSyntax (3) swapped, index 2 would hold code 3 and the
  // check would yield false. A row left out in the middle shifts the ones after it and is caught
  // in the same way.
  for (size_t i = 0; i < kCodes.size(); ++i)
    if (static_cast<size_t>(kCodes[i].code) != i) return false;
  return true;
}());

}  // namespace

// The span refers to the table itself and copies nothing. The table has static storage, so the
// caller may keep the span, and the position of an element in it is the numeric value of its code.
std::span<const DiagnosticCodeInfo> diagnosticCodes() {
  return kCodes;
}

// Constant-time lookup that accepts any value of the enum's underlying type, also one cast from a
// number that no enumerator has.
std::string_view codeName(DiagnosticCode code) {
  const auto i = static_cast<size_t>(code);
  // The bound is tested before the table is read. A value past the last row, such as 255, gets the
  // name of the Internal code and not an out-of-range read.
  return i < kCodes.size() ? kCodes[i].name : std::string_view("internal");
}

// Two-way choice: any value other than Error reads as "warning", so a third severity would need
// its own case here.
std::string_view severityName(Severity severity) {
  return severity == Severity::Error ? "error" : "warning";
}

std::optional<LineColumn> lastLineColumn(std::string_view message) {
  // Both spellings have to match the readers' messages byte for byte, including the leading space
  // here and the comma below. If a reader words its place differently, the result is nullopt and
  // no error is raised.
  constexpr std::string_view kAt = " at line ";
  constexpr std::string_view kColumn = ", column ";
  // Each step looks for a marker that starts before the current one. At position 0 the search has
  // to end explicitly: at - 1 would wrap to npos, rfind would start again from the end, and the
  // loop would find the same marker forever.
  for (size_t at = message.rfind(kAt); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : message.rfind(kAt, at - 1)) {
    const char* p = message.data() + at + kAt.size();
    // A string_view need not end in a NUL, so this end pointer is what stops the number scans
    // below.
    const char* end = message.data() + message.size();
    uint32_t line = 0;
    auto r = std::from_chars(p, end, line);
    if (r.ec != std::errc() ||
        std::string_view(r.ptr, end - r.ptr).substr(0, kColumn.size()) != kColumn)
      continue;
    uint32_t column = 0;
    // The marker was just matched in full, so skipping its length stays within the message. The
    // scan stops at the first character that is no digit, so "11: did not" reads as 11.
    auto c = std::from_chars(r.ptr + kColumn.size(), end, column);
    if (c.ec != std::errc()) continue;
    return LineColumn{line, column};
  }
  // Reached when no marker is followed by a complete pair of numbers. The empty optional keeps
  // that apart from a place that was read.
  return std::nullopt;
}

}  // namespace zavrin::text
