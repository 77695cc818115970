// Diagnostics: every error and warning of a run as a value with its severity, a stable code
// naming the check, the message text as the report prints it, and where it points (the
// language, namespace and ID it concerns, the text file, and the 1-based line and column).
// The table of codes is the one place that names them (diagnostic.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zavrin::text {

enum class Severity : uint8_t { Error, Warning };

// One per kind of message. Names, in kDiagnosticCodes order, are what tools match on and
// never change once published.
enum class DiagnosticCode : uint8_t {
  // Reading the text file
  Unreadable,
  NotUtf8,
  YamlSyntax,
  JsonSyntax,
  FileExtension,
  IdentifierMismatch,
  // The Settings mapping
  SettingsMissing,
  SettingsType,
  SettingMissing,
  SettingType,
  SettingBlank,
  SettingTooLong,
  InvalidIdentifier,
  // Names of the default language's namespaces and IDs
  NamespaceTooLong,
  NamespaceName,
  NamespaceDigit,
  NamespaceDuplicate,
  NamespaceType,
  IdTooLong,
  IdCapital,
  IdName,
  IdDuplicate,
  NoTranslations,
  DictionarySize,
  // The file's structure against the dictionary
  TopLevel,
  NamespaceMissing,
  NamespaceUnreadable,
  ExtraNamespace,
  Missing,
  Extra,
  ValueType,
  VariantType,
  NoRules,
  EmbeddedLoop,
  EmbeddedDepth,
  FileSize,
  // One value: plural keys and variable declarations
  PluralKey,
  TooManyVariants,
  TooManyVariables,
  VariableName,
  VariableNameTooLong,
  VariableDuplicate,
  InvalidType,
  VariableCount,
  VariableExtra,
  VariableMismatch,
  // Plural-category keys against the language's CLDR rules
  CategoryDeclaration,
  CategoryMix,
  UnknownCategory,
  MissingCategory,
  NoPluralRules,
  // One variant's text
  UnknownVariable,
  VariableFlags,
  FlagNumber,
  DateTimeSpecifier,
  ReservedByte,
  InvalidEscape,
  UnknownEmbedded,
  TextTooLong,
  // Lint checks
  PlainScalar,
  CommentCut,
  MalformedUse,
  UnknownSetting,
  UnusedVariable,
  VariableDropped,
  VariableAdded,
  UnreachableRule,
  DuplicateKey,
  // The run around the files
  CompiledFile,
  Output,
  Fallback,
  GoOutput,
  RemovedOutput,
  Settings,
  Run,
  MinTranslated,
  Internal,
};

struct DiagnosticCodeInfo {
  DiagnosticCode code;
  std::string_view name;     // "missing", "yaml-syntax", …
  std::string_view summary;  // one line on what the check finds
};

// Every code, in enum order.
std::span<const DiagnosticCodeInfo> diagnosticCodes();
std::string_view codeName(DiagnosticCode code);
std::string_view severityName(Severity severity);  // "error" or "warning"

struct LineColumn {
  uint32_t line = 0;    // 1-based; 0: no place in the file
  uint32_t column = 0;  // 1-based, in code points
};

struct Diagnostic {
  Severity severity = Severity::Error;
  DiagnosticCode code = DiagnosticCode::Internal;
  std::string message;  // exactly as the text report prints it
  std::string language;
  std::string namespaceName;  // empty when it concerns no namespace
  std::string id;             // empty when it concerns no translation ID
  std::string file;           // the text file's path; empty when it concerns no file
  LineColumn at;              // line 0 when it concerns the file as a whole

  // The text form, today's message.
  const std::string& text() const { return message; }
};

// The last " at line L, column C" of a reader's error message, as the YAML and JSON readers
// write their parse errors.
std::optional<LineColumn> lastLineColumn(std::string_view message);

}  // namespace zavrin::text
