// Part of execute/settings.h: decodeSettingsFile and encodeSettingsFile.
// Reading and writing the settings file: rows 1 to 8 of ProcessSettings as one JSON object.
#include <variant>

#include "execute/settings.h"
#include "text/json_value.h"

namespace zavrin::execute {

using text::Error;
using text::jsonKindName;
using text::JsonValue;
using text::parseJson;
using text::quoteJson;

namespace {

struct FileField {
  std::string_view name;
  std::variant<std::string ProcessSettings::*, bool ProcessSettings::*> member;
};

// The fields the settings file holds, in record order. The flag-only settings
// (OutputGoDictionary, OutputCompiled, IgnoreTimestamps) are deliberately absent.
const FileField kFileFields[] = {
    {"DefaultLanguage", &ProcessSettings::DefaultLanguage},
    {"InputPath", &ProcessSettings::InputPath},
    {"GoOutputPath", &ProcessSettings::GoOutputPath},
    {"CompiledOutputPath", &ProcessSettings::CompiledOutputPath},
    {"GoDictHeader", &ProcessSettings::GoDictHeader},
    {"CompressCompiled", &ProcessSettings::CompressCompiled},
    {"AllowBigStrings", &ProcessSettings::AllowBigStrings},
    {"AllowJSONTrailingComma", &ProcessSettings::AllowJSONTrailingComma},
};

// Case-folded form of a key: ASCII letters lower-cased, and the two non-ASCII letters
// that fold onto ASCII ones (long s, Kelvin sign) replaced by them.
std::string foldKey(std::string_view key) {
  std::string out;
  for (size_t i = 0; i < key.size();) {
    if (key.substr(i, 2) == "\xC5\xBF") {
      out += 's';
      i += 2;
    } else if (key.substr(i, 3) == "\xE2\x84\xAA") {
      out += 'k';
      i += 3;
    } else {
      char c = key[i++];
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return out;
}

const FileField* findField(std::string_view key) {
  for (const auto& field : kFileFields) {
    if (field.name == key) return &field;
  }
  std::string folded = foldKey(key);
  for (const auto& field : kFileFields) {
    if (foldKey(field.name) == folded) return &field;
  }
  return nullptr;
}

// The kind's name with its article: "a number", "an array".
std::string withArticle(JsonValue::Kind kind) {
  const std::string_view name = jsonKindName(kind);
  const bool vowel = name.starts_with('a') || name.starts_with('o');
  return (vowel ? "an " : "a ") + std::string(name);
}

std::string wrongKind(const FileField& field, JsonValue::Kind kind, std::string_view wanted) {
  return "the value of “" + std::string(field.name) + "” is " + withArticle(kind) +
         ", but must be a " + std::string(wanted);
}

}  // namespace

Error decodeSettingsFile(std::string_view json, ProcessSettings& settings) {
  auto parsed = parseJson(json);
  if (!parsed.ok()) return parsed.error;
  const JsonValue& root = parsed.value;
  if (root.kind == JsonValue::Kind::Null) return std::nullopt;
  if (root.kind != JsonValue::Kind::Object) {
    return "the settings must be a JSON object, not " + withArticle(root.kind);
  }
  // Decoded into a copy, so that a failure leaves the caller's record as it was.
  ProcessSettings decoded = settings;
  for (const auto& [key, value] : root.members) {
    const FileField* field = findField(key);
    if (field == nullptr || value.kind == JsonValue::Kind::Null) continue;
    if (auto text = std::get_if<std::string ProcessSettings::*>(&field->member)) {
      if (value.kind != JsonValue::Kind::String) return wrongKind(*field, value.kind, "string");
      decoded.*(*text) = value.text;
    } else {
      auto flag = std::get<bool ProcessSettings::*>(field->member);
      if (value.kind != JsonValue::Kind::Bool) return wrongKind(*field, value.kind, "boolean");
      decoded.*flag = value.boolean;
    }
  }
  settings = std::move(decoded);
  return std::nullopt;
}

std::string encodeSettingsFile(const ProcessSettings& settings) {
  std::string out = "{\n";
  bool first = true;
  for (const auto& field : kFileFields) {
    if (!first) out += ",\n";
    first = false;
    out += "\t" + quoteJson(field.name) + ": ";
    if (auto text = std::get_if<std::string ProcessSettings::*>(&field.member)) {
      out += quoteJson(settings.*(*text));
    } else {
      out += settings.*std::get<bool ProcessSettings::*>(field.member) ? "true" : "false";
    }
  }
  out += "\n}\n";
  return out;
}

}  // namespace zavrin::execute
