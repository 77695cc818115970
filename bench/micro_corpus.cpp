/*
 * Builds a translation file as one string, in YAML or JSON, from a fixed seed and a small
 * multilingual word list. A settings block comes first, then the namespaces, whose entries cycle
 * through plural, typed and plain values. The seed is handed by reference from one text to the
 * next, so the texts vary within a file while repeated calls with the same arguments give the same
 * bytes.
 */
#include "micro_corpus.h"

#include <cstdint>

namespace zavrin::bench {

namespace {

const char* kWords[] = {"lorem", "ipsum", "dolor", "sit",  "amet",   "straße", "déjà",
                        "привет", "мир",   "κόσμε", "世界", "مرحبا", "consectetur"};

std::string words(uint32_t& seed, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    // A linear congruential step; unsigned arithmetic wraps modulo 2^32 by definition.
    seed = seed * 1103515245u + 12345u;
    if (i) out += ' ';
    // Takes the high half because the low bits of such a generator repeat quickly. From seed 1 the
    // first state is 1103527590; shifted it is 16838, and modulo 13 words that is 3, "sit".
    out += kWords[(seed >> 16) % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  return out;
}

}  // namespace

std::string syntheticTranslationFile(Format format, int namespaces, int ids,
                                     const char* identifier) {
  uint32_t seed = 1;
  bool yaml = format == Format::YAML;
  std::string out = yaml ? "Settings:\n  LanguageIdentifier: " + std::string(identifier) +
                               "\n  LanguageName: Bench\n  MissingPluralRule: missing\n"
                         : "{\"Settings\": {\"LanguageIdentifier\": \"" + std::string(identifier) +
                               "\", \"LanguageName\": \"Bench\", \"MissingPluralRule\": \"m\"}";
  for (int n = 0; n < namespaces; ++n) {
    std::string ns = "Namespace" + std::to_string(n);
    // The JSON comma can lead here because the settings object always precedes.
    out += yaml ? ns + ":\n" : ",\n\"" + ns + "\": {";
    for (int i = 0; i < ids; ++i) {
      std::string id = "Message" + std::to_string(i);
      std::string sep = (i == 0 || yaml) ? "" : ",";
      // Of 1000 IDs, 200 are plural, 200 typed and 600 plain.
      switch (i % 5) {
        case 0:
          out += yaml ? "  " + id + ":\n    \"=0\": \"" + words(seed, 3) + "\"\n    \"^\": \"{{.PluralCount}} " +
                            words(seed, 5) + "\"\n"
                      : sep + "\n  \"" + id + "\": {\"=0\": \"" + words(seed, 3) +
                            "\", \"^\": \"{{.PluralCount}} " + words(seed, 5) + "\"}";
          break;
        case 1:
          out += yaml ? "  " + id + ":\n    Name: String\n    When: DateTime\n    \"^\": \"" +
                            words(seed, 4) + " {{.Name}} {{.When!%Y-%m-%d}}\"\n"
                      : sep + "\n  \"" + id + "\": {\"Name\": \"String\", \"When\": \"DateTime\", \"^\": \"" +
                            words(seed, 4) + " {{.Name}} {{.When!%Y-%m-%d}}\"}";
          break;
        default:
          out += yaml ? "  " + id + ": \"" + words(seed, 8) + "\"\n"
                      : sep + "\n  \"" + id + "\": \"" + words(seed, 8) + "\"";
      }
    }
    if (!yaml) out += "}";
  }
  if (!yaml) out += "}\n";
  return out;
}

}  // namespace zavrin::bench
