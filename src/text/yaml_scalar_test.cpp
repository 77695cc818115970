/*
 * Checks the scalar readers through their three public functions. A table of plain scalars with
 * the expected kind and text is run through resolvePlainScalar, a second table gives resolveAs an
 * explicit kind for each text, and base64 samples go to decodeBase64. Near misses stand beside the
 * accepted forms, so a rule that becomes too loose shows up as a row that is no longer a string.
 */
#include "text/yaml_scalar.h"

#include <gtest/gtest.h>

namespace zavrin::text {
namespace {

// For a String row, text repeats plain, since resolvePlainScalar hands back no text of its own for
// that kind.
struct PlainCase {
  const char* plain;
  ScalarKind kind;
  const char* text;  // the text the scalar reads as
};

// Many rows sit on a boundary. 18446744073709551615 is 2^64-1 and still an integer, while one more
// is a string; -9223372036854775808 is -2^63, and one less is a string. 08 fails as octal and has
// neither point nor exponent, so it is a string, whereas 08.5 is a float read in decimal.
// 1234567890123456.0 has sixteen digits before the point, so it is rounded to fifteen and takes
// the exponent form.
const PlainCase kPlainCases[] = {
    // null
    {"", ScalarKind::Null, ""},
    {"~", ScalarKind::Null, ""},
    {"null", ScalarKind::Null, ""},
    {"Null", ScalarKind::Null, ""},
    {"NULL", ScalarKind::Null, ""},
    {"nULL", ScalarKind::String, "nULL"},
    // booleans
    {"y", ScalarKind::Bool, "Yes"},
    {"Y", ScalarKind::Bool, "Yes"},
    {"yes", ScalarKind::Bool, "Yes"},
    {"YES", ScalarKind::Bool, "Yes"},
    {"True", ScalarKind::Bool, "Yes"},
    {"on", ScalarKind::Bool, "Yes"},
    {"ON", ScalarKind::Bool, "Yes"},
    {"n", ScalarKind::Bool, "No"},
    {"No", ScalarKind::Bool, "No"},
    {"FALSE", ScalarKind::Bool, "No"},
    {"off", ScalarKind::Bool, "No"},
    {"Off", ScalarKind::Bool, "No"},
    {"yES", ScalarKind::String, "yES"},
    {"oN", ScalarKind::String, "oN"},
    // integers
    {"0", ScalarKind::Int, "0"},
    {"-0", ScalarKind::Int, "0"},
    {"+12", ScalarKind::Int, "12"},
    {"-12", ScalarKind::Int, "-12"},
    {"1_000", ScalarKind::Int, "1000"},
    {"0x1F", ScalarKind::Int, "31"},
    {"-0x1f", ScalarKind::Int, "-31"},
    {"0x_1_F", ScalarKind::Int, "31"},
    {"0b1010", ScalarKind::Int, "10"},
    {"9223372036854775807", ScalarKind::Int, "9223372036854775807"},
    {"-9223372036854775808", ScalarKind::Int, "-9223372036854775808"},
    {"18446744073709551615", ScalarKind::Int, "18446744073709551615"},
    {"0xFFFFFFFFFFFFFFFF", ScalarKind::Int, "18446744073709551615"},
    // octal: a leading zero followed by [0-7_]+
    {"00", ScalarKind::Int, "0"},
    {"007", ScalarKind::Int, "7"},
    {"017", ScalarKind::Int, "15"},
    {"0755", ScalarKind::Int, "493"},
    {"+017", ScalarKind::Int, "15"},
    {"-017", ScalarKind::Int, "-15"},
    {"-00", ScalarKind::Int, "0"},
    {"0_7", ScalarKind::Int, "7"},
    {"0_", ScalarKind::Int, "0"},
    {"01777777777777777777777", ScalarKind::Int, "18446744073709551615"},
    {"-01000000000000000000000", ScalarKind::Int, "-9223372036854775808"},
    // integers that stay strings as written
    {"18446744073709551616", ScalarKind::String, "18446744073709551616"},
    {"-9223372036854775809", ScalarKind::String, "-9223372036854775809"},
    {"02000000000000000000000", ScalarKind::String, "02000000000000000000000"},
    {"-01000000000000000000001", ScalarKind::String, "-01000000000000000000001"},
    {"08", ScalarKind::String, "08"},
    {"09", ScalarKind::String, "09"},
    {"018", ScalarKind::String, "018"},
    {"0_8", ScalarKind::String, "0_8"},
    {"0B1", ScalarKind::String, "0B1"},
    {"1:30", ScalarKind::String, "1:30"},
    {"190:20:30", ScalarKind::String, "190:20:30"},
    {"0x", ScalarKind::String, "0x"},
    {"0X1F", ScalarKind::String, "0X1F"},
    {"0o17", ScalarKind::String, "0o17"},
    {"0b102", ScalarKind::String, "0b102"},
    {"_1", ScalarKind::String, "_1"},
    {"+", ScalarKind::String, "+"},
    {"-", ScalarKind::String, "-"},
    // floats
    {"1.50", ScalarKind::Float, "1.5"},
    {"1.0", ScalarKind::Float, "1"},
    {"1.", ScalarKind::Float, "1"},
    {".5", ScalarKind::Float, "0.5"},
    {"-.5", ScalarKind::Float, "-0.5"},
    {"1e3", ScalarKind::Float, "1000"},
    {"1E+3", ScalarKind::Float, "1000"},
    {"0.00001", ScalarKind::Float, "1e-05"},
    {"0.0001", ScalarKind::Float, "0.0001"},
    {"123456789012345.0", ScalarKind::Float, "123456789012345"},
    {"1234567890123456.0", ScalarKind::Float, "1.23456789012346e+15"},
    {"3.14159265358979323846", ScalarKind::Float, "3.14159265358979"},
    {"1_000.5", ScalarKind::Float, "1000.5"},
    {".5_0", ScalarKind::Float, "0.5"},
    {"-.5_0", ScalarKind::Float, "-0.5"},
    {"._5", ScalarKind::Float, "0.5"},
    {"1.2_5e1_", ScalarKind::String, "1.2_5e1_"},
    {"1.2_5e1", ScalarKind::Float, "12.5"},
    {"0_1.5", ScalarKind::Float, "1.5"},
    {"08.5", ScalarKind::Float, "8.5"},
    {"0e3", ScalarKind::Float, "0"},
    {"-0.0", ScalarKind::Float, "-0"},
    {".inf", ScalarKind::Float, "+Inf"},
    {"+.Inf", ScalarKind::Float, "+Inf"},
    {"-.INF", ScalarKind::Float, "-Inf"},
    {".nan", ScalarKind::Float, "NaN"},
    {".NaN", ScalarKind::Float, "NaN"},
    // not floats
    {"1.2.3", ScalarKind::String, "1.2.3"},
    {".", ScalarKind::String, "."},
    {"._", ScalarKind::String, "._"},
    {"-.", ScalarKind::String, "-."},
    {"1e", ScalarKind::String, "1e"},
    {"e3", ScalarKind::String, "e3"},
    {"1e999", ScalarKind::String, "1e999"},
    {"-.nan", ScalarKind::String, "-.nan"},
    {".infinity", ScalarKind::String, ".infinity"},
    // timestamps and other text stay as written
    {"2001-12-14", ScalarKind::String, "2001-12-14"},
    {"2001-12-14t21:59:43.10-05:00", ScalarKind::String, "2001-12-14t21:59:43.10-05:00"},
    {"<<", ScalarKind::String, "<<"},
    {"Hello", ScalarKind::String, "Hello"},
    {"12 apples", ScalarKind::String, "12 apples"},
};

TEST(YamlScalar, PlainScalarsResolveByYaml11Rules) {
  for (const PlainCase& c : kPlainCases) {
    // A text that no conversion yields, so a write to converted can be told from no write.
    std::string converted = "untouched";
    const ScalarKind kind = resolvePlainScalar(c.plain, converted);
    EXPECT_EQ(kind, c.kind) << c.plain;
    // Does what a caller has to do: take plain itself for String and converted for the other
    // kinds.
    const std::string text = kind == ScalarKind::String ? std::string(c.plain) : converted;
    EXPECT_EQ(text, c.text) << c.plain;
    // A String result can come after resolveInt and resolveFloat have both failed, as with 1e999,
    // so this also checks that failed readers write nothing.
    if (kind == ScalarKind::String) {
      EXPECT_EQ(converted, "untouched") << c.plain;
    }
  }
}

// The same text can be accepted under one kind and refused under another: 1 is taken as a float
// here, though a plain 1 resolves to an integer, and it is refused as a boolean. 010 is octal and
// gives 8.
TEST(YamlScalar, ExplicitKindsAcceptOnlyTheirOwnForms) {
  struct Case {
    ScalarKind kind;
    const char* text;
    bool ok;
    const char* converted;
  };
  const Case cases[] = {
      {ScalarKind::Int, "12", true, "12"},      {ScalarKind::Int, "0x10", true, "16"},
      {ScalarKind::Int, "010", true, "8"},      {ScalarKind::Int, "09", false, ""},
      {ScalarKind::Int, "1.5", false, ""},      {ScalarKind::Int, "abc", false, ""},
      {ScalarKind::Float, "1", true, "1"},      {ScalarKind::Float, "2.50", true, "2.5"},
      {ScalarKind::Float, "x", false, ""},      {ScalarKind::Bool, "on", true, "Yes"},
      {ScalarKind::Bool, "1", false, ""},       {ScalarKind::Null, "~", true, ""},
      {ScalarKind::Null, "nothing", false, ""}, {ScalarKind::String, "12", true, "12"},
  };
  for (const Case& c : cases) {
    std::string converted;
    EXPECT_EQ(resolveAs(c.kind, c.text, converted), c.ok) << c.text;
    // The text is compared only on success, so the empty strings in the failing rows are fillers
    // and not expectations.
    if (c.ok) {
      EXPECT_EQ(converted, c.converted) << c.text;
    }
  }
}

TEST(YamlScalar, Base64DecodesPaddedAndUnpaddedText) {
  // Seven characters carry 42 bits: five bytes and two zero bits left over, which call for one
  // padding sign.
  EXPECT_EQ(decodeBase64("SGVsbG8="), "Hello");
  // White space inside the text is skipped, and the missing padding is accepted.
  EXPECT_EQ(decodeBase64("SGVs\n bG8"), "Hello");
  // Six characters leave four bits over, so two padding signs are needed.
  EXPECT_EQ(decodeBase64("SGVsbA=="), "Hell");
  EXPECT_EQ(decodeBase64(""), "");
  EXPECT_EQ(decodeBase64("SGVsbG8*"), std::nullopt);
  // Once a padding sign has been seen, another data character is refused.
  EXPECT_EQ(decodeBase64("SGVsbG8=x"), std::nullopt);
  // One character holds six bits, too few for a byte.
  EXPECT_EQ(decodeBase64("S"), std::nullopt);
  // Four bits are left over, but there is one sign instead of two.
  EXPECT_EQ(decodeBase64("SGVsbA="), std::nullopt);
}

}  // namespace
}  // namespace zavrin::text
