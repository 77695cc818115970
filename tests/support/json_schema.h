// A JSON Schema check for the tests, of the keywords the report schemas use (draft-04 and
// draft-07 alike): $ref to "#/definitions/…", type, enum, const, properties, required,
// additionalProperties, items, minItems, uniqueItems, minimum, maximum, pattern, anyOf,
// oneOf, allOf. Other keywords (format, default, descriptions) are not checked. A keyword
// it does not know that would constrain the document makes the check fail loudly.
#pragma once

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "text/json_value.h"

namespace zavrin::test_support {

// Validation walks the schema rather than the document: validate() takes each keyword of a schema
// object in turn, tests the value against it and recurses into subschemas with a longer path.
// Violations are appended to one shared list, so a check reports all it finds instead of stopping
// at the first. Combining keywords go through valid(), which collects into a list of its own so
// that a failed branch does not leak messages. The object keeps only a reference to the schema,
// which must outlive it, and a check changes no state in it.
class JsonSchemaCheck {
 public:
  explicit JsonSchemaCheck(const text::JsonValue& schema) : root_(schema) {}

  // Every violation as "path: what"; empty when the document is valid.
  std::vector<std::string> check(const text::JsonValue& document) const {
    std::vector<std::string> errors;
    validate(root_, document, "$", errors);
    return errors;
  }

 private:
  using V = text::JsonValue;

  // A linear search that returns the first member of that name, or null when there is none. The
  // pointer refers into the object passed in, so it is valid only as long as that object is.
  static const V* member(const V& object, std::string_view name) {
    for (const auto& m : object.members)
      if (m.first == name) return &m.second;
    return nullptr;
  }

  // Deep equality used by enum, const and uniqueItems. Kinds must match first, so the string "1"
  // never equals the number 1.
  static bool equal(const V& a, const V& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case V::Kind::Null:
        return true;
      case V::Kind::Bool:
        return a.boolean == b.boolean;
      case V::Kind::Number:
        // Numbers are kept as text, so they are compared by value as doubles: 1, 1.0 and 1e0 are
        // all equal.
        return std::strtod(a.text.c_str(), nullptr) == std::strtod(b.text.c_str(), nullptr);
      case V::Kind::String:
        return a.text == b.text;
      case V::Kind::Array:
        if (a.items.size() != b.items.size()) return false;
        for (size_t i = 0; i < a.items.size(); ++i)
          if (!equal(a.items[i], b.items[i])) return false;
        return true;
      case V::Kind::Object:
        // With equal member counts, finding each member of one object in the other is enough, and
        // the order of members does not matter.
        if (a.members.size() != b.members.size()) return false;
        for (const auto& m : a.members) {
          const V* other = member(b, m.first);
          if (!other || !equal(m.second, *other)) return false;
        }
        return true;
    }
    return false;
  }

  static bool hasType(const V& value, const std::string& type) {
    switch (value.kind) {
      case V::Kind::Null:
        return type == "null";
      case V::Kind::Bool:
        return type == "boolean";
      case V::Kind::String:
        return type == "string";
      case V::Kind::Array:
        return type == "array";
      case V::Kind::Object:
        return type == "object";
      case V::Kind::Number:
        // Whether a number is an integer is judged by its spelling: 5 passes as both "number" and
        // "integer", while 5.0 and 5e0 pass only as "number".
        return type == "number" ||
               (type == "integer" && value.text.find_first_of(".eE") == std::string::npos);
    }
    return false;
  }

  // Looks up everything after the prefix as a single name in the root schema's definitions, so
  // "#/definitions/Item" finds the member "Item". Failures return a shared placeholder instead of
  // throwing, and validate() reports any target that is not an object as unresolved.
  const V& resolve(const std::string& ref) const {
    static const V kNothing;
    const std::string prefix = "#/definitions/";
    if (ref.rfind(prefix, 0) != 0) return kNothing;
    const V* definitions = member(root_, "definitions");
    const V* target = definitions ? member(*definitions, ref.substr(prefix.size())) : nullptr;
    return target ? *target : kNothing;
  }

  // Answers yes or no for one branch of anyOf, oneOf or allOf. The messages are dropped, so the
  // empty path passed here is never shown.
  bool valid(const V& schema, const V& value) const {
    std::vector<std::string> errors;
    validate(schema, value, "", errors);
    return errors.empty();
  }

  void validate(const V& schema, const V& value, const std::string& path,
                std::vector<std::string>& errors) const {
    // Boolean schemas and arrays of schemas end up here as errors. Only additionalProperties
    // handles a boolean, before it would recurse.
    if (schema.kind != V::Kind::Object) {
      errors.push_back(path + ": the schema here is not an object");
      return;
    }
    // Keywords are independent, and one that applies only to another kind of value is skipped with
    // continue: "required" says nothing about a string, for example. Restricting the kind is left
    // to "type".
    for (const auto& [key, rule] : schema.members) {
      if (key == "$ref") {
        const V& target = resolve(rule.text);
        if (target.kind != V::Kind::Object)
          errors.push_back(path + ": unresolved " + rule.text);
        else
          validate(target, value, path, errors);
      } else if (key == "type") {
        // The rule may be one name or a list of names, and matching any one of them is enough.
        bool ok = false;
        if (rule.kind == V::Kind::String) ok = hasType(value, rule.text);
        for (const V& t : rule.items) ok |= hasType(value, t.text);
        if (!ok) errors.push_back(path + ": not of the type asked for");
      } else if (key == "enum") {
        bool ok = false;
        for (const V& item : rule.items) ok |= equal(item, value);
        if (!ok) errors.push_back(path + ": not one of the values of its enum");
      } else if (key == "const") {
        if (!equal(rule, value)) errors.push_back(path + ": not the constant");
      } else if (key == "properties") {
        if (value.kind != V::Kind::Object) continue;
        // Properties absent from the value are passed over, since only "required" demands
        // presence.
        for (const auto& [name, sub] : rule.members)
          if (const V* m = member(value, name)) validate(sub, *m, path + "." + name, errors);
      } else if (key == "required") {
        if (value.kind != V::Kind::Object) continue;
        for (const V& name : rule.items)
          if (!member(value, name.text)) errors.push_back(path + ": lacks " + name.text);
      } else if (key == "additionalProperties") {
        if (value.kind != V::Kind::Object) continue;
        // Only the "properties" beside this keyword count as declared. Names declared in a $ref
        // target or an allOf branch are still treated as additional here.
        const V* properties = member(schema, "properties");
        for (const auto& [name, sub] : value.members) {
          if (properties && member(*properties, name)) continue;
          if (rule.kind == V::Kind::Bool) {
            if (!rule.boolean) errors.push_back(path + ": property " + name + " is not allowed");
          } else {
            validate(rule, sub, path + "." + name, errors);
          }
        }
      } else if (key == "items") {
        if (value.kind != V::Kind::Array) continue;
        for (size_t i = 0; i < value.items.size(); ++i)
          validate(rule, value.items[i], path + "[" + std::to_string(i) + "]", errors);
      } else if (key == "minItems") {
        // The bound must be a number written as plain digits, since std::stoul throws on text that
        // does not start with one.
        if (value.kind == V::Kind::Array && value.items.size() < std::stoul(rule.text))
          errors.push_back(path + ": fewer items than " + rule.text);
      } else if (key == "uniqueItems") {
        if (value.kind != V::Kind::Array || !rule.boolean) continue;
        // Compares each pair once and reports each equal pair, so three equal items give three
        // messages.
        for (size_t i = 0; i < value.items.size(); ++i)
          for (size_t j = i + 1; j < value.items.size(); ++j)
            if (equal(value.items[i], value.items[j])) errors.push_back(path + ": items repeat");
      } else if (key == "minimum" || key == "maximum") {
        if (value.kind != V::Kind::Number) continue;
        const double v = std::strtod(value.text.c_str(), nullptr);
        const double bound = std::strtod(rule.text.c_str(), nullptr);
        // Both bounds are inclusive: with a maximum of 5, the value 5 passes and 5.1 is reported.
        if (key == "minimum" ? v < bound : v > bound) errors.push_back(path + ": out of bounds");
      } else if (key == "pattern") {
        // The search is unanchored, so the pattern "b" accepts "abc" unless the schema adds ^ and
        // $.
        if (value.kind == V::Kind::String && !std::regex_search(value.text, std::regex(rule.text)))
          errors.push_back(path + ": does not match " + rule.text);
      } else if (key == "anyOf" || key == "oneOf" || key == "allOf") {
        // Every branch is tried, because oneOf needs the exact count: two matches satisfy anyOf
        // but break oneOf. With an empty list allOf holds, as 0 equals 0, while the other two
        // fail.
        size_t matching = 0;
        for (const V& sub : rule.items) matching += valid(sub, value);
        const bool ok = key == "anyOf"   ? matching >= 1
                        : key == "oneOf" ? matching == 1
                                         : matching == rule.items.size();
        if (!ok) errors.push_back(path + ": " + key + " does not hold");
      } else if (kIgnored.count(key) == 0) {
        errors.push_back(path + ": the schema keyword " + key + " is not checked here");
      }
    }
  }

  // Keywords listed here are accepted without a check. "definitions" is among them because its
  // schemas take effect only when a $ref reaches them. Adding a keyword that constrains values
  // would silence the error that validate() otherwise gives for it.
  inline static const std::set<std::string> kIgnored{
      "$schema", "$id",    "id",          "title",      "description",
      "default", "format", "definitions", "deprecated", "markdownDescription"};

  const V& root_;
};

}  // namespace zavrin::test_support
