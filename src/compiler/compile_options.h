// What a run asks of the text compiler: built once by the driver from its settings and
// passed unchanged from the loaders (language_files.h) through the language assembly down
// to the value compiler (translation_values.h).
#pragma once

namespace zavrin::model {
struct Language;
}  // namespace zavrin::model

namespace zavrin::compiler {

struct CompileOptions {
  // A rule's text may take up to model::kLangMaxWideRuleText bytes instead of
  // model::kLangMaxNarrowRuleText (model/compiled_headers.h).
  bool allowBigStrings = false;
  // Also run the additional checks of lint.h, reported as warnings.
  bool lint = false;
  // With lint, for a language other than the default one: the default language, whose
  // compiled texts tell which variables each translation uses (lint.h). Null leaves that
  // comparison out.
  const model::Language* lintDefaultLanguage = nullptr;
};

}  // namespace zavrin::compiler
