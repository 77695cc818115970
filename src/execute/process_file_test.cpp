// processFile: the text route with its outputs, the compiled route when up to date, the
// recompile after a dictionary change, single-file mode, and every error it reports.
#include "execute/process_file.h"

#include <sys/stat.h>

#include "execute/language_files.h"
#include "execute/output_lock.h"
#include "format/file_stream.h"
#include "support/driver_test_support.h"

namespace zavrin::execute {
namespace {

namespace fs = std::filesystem;
using test_support::defaultYaml;
using test_support::DriverTest;
using test_support::jsonLanguage;
using test_support::yamlLanguage;

// The full flag set of a default language compiled from its text with compiled and Go output both
// on. The Go bit is set only when a namespace file was really written, so a repeat over unchanged
// texts has to be compared with this set less OutputSuccess_GoDictionaries.
constexpr ProcessedFileFlag kDefaultTextOutputs =
    Load_YAML | Language_IsDefault | Language_SuccessNoFallbackSet |
    OutputSuccess_CompiledLanguage | OutputSuccess_CompiledDictionary |
    OutputSuccess_GoDictionaries;

// Fixture in which each call makes a fresh record but works on the shared run_ and settings_. The
// default language has to be processed first in a run, since that makes the dictionary the other
// languages are compiled or loaded against. newRun() starts over on the same project files, which
// is how a test reaches the compiled route.
class ProcessFileTest : public DriverTest {
 protected:
  // Processes the default language en-US from translations/en-US.yaml.
  ProcessedFile processDefault() {
    ProcessedFile file = record("en-US", "en-US.yaml", Load_NotAttempted | Language_IsDefault);
    // The error processFile returns is kept in the record, so that a test gets the error, flags,
    // warnings and language of one attempt together.
    file.Err = processFile(run_, settings_, file, false);
    return file;
  }
  ProcessedFile processOther(const std::string& identifier, const std::string& fileName) {
    ProcessedFile file = record(identifier, fileName);
    file.Err = processFile(run_, settings_, file, false);
    return file;
  }
  // Compiles en-US and fr into compiled/ and makes every compiled file newer than its text.
  // The variable dictionary is dated to when en-US.yaml was saved, the last change of the
  // variables, so that the tests' translation files dated later count as made after it.
  void compileDefaultAndFrench() {
    // ASSERT_* leaves the function it stands in without a value, which is why this helper returns
    // void. A failure here ends the helper, not the test that called it.
    write("translations/en-US.yaml", defaultYaml());
    write("translations/fr.yaml", yamlLanguage("fr", "", {"Hello: Bonjour", "Bye: Au revoir"}));
    // Both texts are dated 1000 seconds after the epoch, and the tests place compiled files around
    // that: 999 is older, 1000 equal, 2000 newer. Compiled files that are not dated keep the
    // present time and so count as newer.
    setMtime("translations/en-US.yaml", 1000);
    setMtime("translations/fr.yaml", 1000);
    ASSERT_EQ(processDefault().Err, std::nullopt);
    ASSERT_EQ(processOther("fr", "fr.yaml").Err, std::nullopt);
    // Left at the present time, this file would be later than a translation file dated 2000, and
    // that translation would no longer count as made after the variables.
    setMtime("compiled/variables.gtr.gz", 1000);
  }
};

TEST_F(ProcessFileTest, DefaultFromTextWritesEveryOutputAtomically) {
  write("translations/en-US.yaml", defaultYaml());
  ProcessedFile file = processDefault();
  ASSERT_EQ(file.Err, std::nullopt);
  EXPECT_EQ(file.Flags, kDefaultTextOutputs);
  ASSERT_NE(file.Lang, nullptr);
  EXPECT_EQ(file.Lang->LanguageIdentifier(), "en-US");
  EXPECT_NE(run_.dictionary, nullptr);
  for (const char* output :
       {"compiled/dictionary.gtr.gz", "compiled/variables.gtr.gz", "compiled/en-US.gtr.gz",
        "const/General/TranslationIDs.go", "const/NamespaceHashes.json"}) {
    EXPECT_TRUE(exists(output)) << output;
  }
  // Outputs are written under a temporary name first, so a finished run must leave none of those
  // names behind.
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(ProcessFileTest, UncompressedOutputsUseThePlainExtension) {
  settings_.CompressCompiled = false;
  write("translations/en-US.yaml", defaultYaml());
  ASSERT_EQ(processDefault().Err, std::nullopt);
  for (const char* output :
       {"compiled/dictionary.gtr", "compiled/variables.gtr", "compiled/en-US.gtr"}) {
    EXPECT_TRUE(exists(output)) << output;
  }
  // The setting changes the name as well as the content: a run writes one form, not both.
  EXPECT_FALSE(exists("compiled/en-US.gtr.gz"));
}

TEST_F(ProcessFileTest, OtherLanguageFromJsonWritesOnlyItsTranslation) {
  write("translations/en-US.yaml", defaultYaml());
  // The dictionary made here has Hello and Bye. The German file below supplies only Hello, which
  // is where its one warning comes from.
  ASSERT_EQ(processDefault().Err, std::nullopt);
  write("translations/de.json", jsonLanguage("de", "", {{"Hello", "Hallo"}}));
  ProcessedFile file = processOther("de", "de.json");
  ASSERT_EQ(file.Err, std::nullopt);
  // The comparison is exact, so it also shows that a language other than the default writes
  // neither the dictionary nor the Go files.
  EXPECT_EQ(file.Flags, Load_JSON | Language_SuccessNoFallbackSet | OutputSuccess_CompiledLanguage);
  EXPECT_TRUE(exists("compiled/de.gtr.gz"));
  // The missing translation is a warning, not an error.
  ASSERT_EQ(file.Warnings.size(), 1u);
  EXPECT_EQ(file.Warnings[0], "General.Bye: Translation is missing from namespace");
}

TEST_F(ProcessFileTest, JsonTrailingCommaOnlyWhenAllowed) {
  write("translations/en-US.yaml", defaultYaml());
  ASSERT_EQ(processDefault().Err, std::nullopt);
  // Two trailing commas, one inside Settings and one after the only translation, so the setting
  // has to hold at both nesting levels.
  write("translations/de.json",
        "{\"Settings\": {\"LanguageIdentifier\": \"de\", \"LanguageName\": \"D\",\n"
        "\"MissingPluralRule\": \"^\",\n},\n\"General\": {\"Hello\": \"Hallo\",\n}\n}\n");
  ProcessedFile refused = processOther("de", "de.json");
  ASSERT_TRUE(refused.Err.has_value());
  EXPECT_TRUE(refused.Err->starts_with("Could not load language file “de.json”: ")) << *refused.Err;
  // The same file is processed again in the same run with only the setting changed. The refused
  // attempt must therefore leave the run's dictionary usable.
  settings_.AllowJSONTrailingComma = true;
  EXPECT_EQ(processOther("de", "de.json").Err, std::nullopt);
}

TEST_F(ProcessFileTest, UpToDateCompiledFilesAreTakenAndNothingIsWritten) {
  compileDefaultAndFrench();
  const std::string frBefore = read("compiled/fr.gtr.gz");
  // 2000 against texts dated 1000 makes both languages up to date. The new run below then has to
  // take its dictionary from the compiled files as well.
  setMtime("compiled/fr.gtr.gz", 2000);
  setMtime("compiled/en-US.gtr.gz", 2000);
  newRun();

  ProcessedFile defaultFile = processDefault();
  ASSERT_EQ(defaultFile.Err, std::nullopt);
  // No OutputSuccess flag is expected: the compiled route ends with the language loaded and writes
  // nothing.
  EXPECT_EQ(defaultFile.Flags, Load_Compiled | Language_IsDefault | Language_SuccessNoFallbackSet);
  ASSERT_NE(defaultFile.Lang, nullptr);
  EXPECT_EQ(defaultFile.Lang->LanguageIdentifier(), "en-US");

  ProcessedFile fr = processOther("fr", "fr.yaml");
  ASSERT_EQ(fr.Err, std::nullopt);
  EXPECT_EQ(fr.Flags, Load_Compiled | Language_SuccessNoFallbackSet);
  EXPECT_EQ(fr.Lang->LanguageIdentifier(), "fr");
  // Not rewritten: the times set above are still there.
  struct stat st;
  ASSERT_EQ(stat(path("compiled/fr.gtr.gz").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 2000);
  // Equal bytes alone would not show that the file was left as it was, because compiling an
  // unchanged text again gives the same bytes. The modification time checked above shows it.
  EXPECT_EQ(read("compiled/fr.gtr.gz"), frBefore);
}

// With lint every language is compiled from its text, also when its compiled file is up to
// date, and another language's texts are compared with the default language's; without lint
// the compiled files are taken and the run keeps nothing for the checks.
TEST_F(ProcessFileTest, LintReadsEveryTextAndComparesWithTheDefaultLanguage) {
  // Both languages declare Name, but only the default language's text uses it. The check is about
  // use in the text, so the French declaration does not spare it the diagnostic.
  write("translations/en-US.yaml",
        yamlLanguage("en-US", "", {"Hello: {\"^\": \"Hi {{.Name}}\", Name: String}"}));
  write("translations/fr.yaml",
        yamlLanguage("fr", "", {"Hello: {\"^\": \"Salut\", Name: String}"}));
  setMtime("translations/en-US.yaml", 1000);
  setMtime("translations/fr.yaml", 1000);
  // Picks the dropped-variable diagnostics out of whatever else was reported and renders each as
  // file:line:column and message, so that position and wording are compared in one string.
  const auto dropped = [](const ProcessedFile& file) {
    std::vector<std::string> found;
    for (const text::Diagnostic& d : file.Diagnostics) {
      if (d.code != text::DiagnosticCode::VariableDropped) continue;
      found.push_back(d.file + ":" + std::to_string(d.at.line) + ":" + std::to_string(d.at.column) +
                      " " + d.message);
    }
    return found;
  };
  // Column 16 is the opening quote of "Salut" in a line indented by two: Hello: takes columns 3 to
  // 8, the brace 10, "^" 11 to 13 and the colon 14. The line number depends on how many lines
  // yamlLanguage puts before the first translation, so a change of that helper moves it.
  const std::vector<std::string> expected{
      path("translations/fr.yaml") +
      ":6:16 General.Hello.^: The text leaves out “Name”, which the default language's text "
      "uses: add “{{.Name}}”"};

  // The order matters: the pass without lint compiles the project and dates the results 2000, so
  // the pass with lint meets compiled files that look up to date and has to read the texts all the
  // same.
  for (const bool lint : {false, true}) {
    settings_.Lint = lint;
    newRun();
    ProcessedFile en = processDefault();
    ASSERT_EQ(en.Err, std::nullopt);
    ProcessedFile fr = processOther("fr", "fr.yaml");
    ASSERT_EQ(fr.Err, std::nullopt);
    if (!lint) {
      EXPECT_EQ(run_.defaultLanguage, nullptr);
      EXPECT_EQ(dropped(fr), std::vector<std::string>{});
      // Up to date from here on.
      for (const char* compiled :
           {"en-US.gtr.gz", "fr.gtr.gz", "dictionary.gtr.gz", "variables.gtr.gz"})
        setMtime(std::string("compiled/") + compiled, 2000);
      continue;
    }
    EXPECT_EQ(en.Flags & Load_Compiled, ProcessedFileFlag{0});
    EXPECT_EQ(fr.Flags & Load_Compiled, ProcessedFileFlag{0});
    // The run holds the very language object of the default record, not another one loaded for the
    // comparison.
    EXPECT_EQ(run_.defaultLanguage, en.Lang);
    EXPECT_EQ(dropped(fr), expected);
  }
}

// The French text and the variable dictionary are both dated exactly 1000 seconds, so each case
// moves only the compiled French file around that instant.
TEST_F(ProcessFileTest, ModificationTimesAreComparedToTheNanosecond) {
  compileDefaultAndFrench();
  struct Case {
    time_t seconds;
    long nanos;
    ProcessedFileFlag load;
  } cases[] = {
      {1000, 0, Load_Compiled},     // equal times: up to date
      {1000, 5, Load_Compiled},     // newer by nanoseconds
      {999, 999999999, Load_YAML},  // older by one nanosecond
      {999, 0, Load_YAML},          // a second older
  };
  for (const auto& c : cases) {
    newRun();
    ASSERT_EQ(processDefault().Err, std::nullopt);
    // Dated anew in each pass, because a pass that compiles from the text writes this file again
    // with the present time.
    setMtime("compiled/fr.gtr.gz", c.seconds, c.nanos);
    ProcessedFile fr = processOther("fr", "fr.yaml");
    ASSERT_EQ(fr.Err, std::nullopt);
    // Masked to the two route flags, as the text route also sets an output flag that is of no
    // interest here.
    EXPECT_EQ(fr.Flags & (Load_Compiled | Load_YAML), c.load) << c.seconds << "." << c.nanos;
  }
}

TEST_F(ProcessFileTest, ATextKnownToHaveChangedIsCompiledWhateverTheTimesSay) {
  compileDefaultAndFrench();
  setMtime("compiled/fr.gtr.gz", 1000);  // as old as the text: a save within one tick
  newRun();
  ASSERT_EQ(processDefault().Err, std::nullopt);
  // Languages are listed by identifier. Equal times count as up to date, so without this entry the
  // compiled file would be taken. The expected flags show that it is written again too.
  run_.changedTexts = {"fr"};
  ProcessedFile fr = processOther("fr", "fr.yaml");
  ASSERT_EQ(fr.Err, std::nullopt);
  EXPECT_EQ(fr.Flags, Load_YAML | Language_SuccessNoFallbackSet | OutputSuccess_CompiledLanguage);
}

TEST_F(ProcessFileTest, IgnoreTimestampsAlwaysReadsTheTextFiles) {
  compileDefaultAndFrench();
  setMtime("compiled/fr.gtr.gz", 5000);
  setMtime("compiled/en-US.gtr.gz", 5000);
  settings_.IgnoreTimestamps = true;
  newRun();
  // The Go bit is taken out because compileDefaultAndFrench already wrote the namespace files and
  // nothing in them changes. The compiled files are written again regardless.
  EXPECT_EQ(processDefault().Flags, kDefaultTextOutputs & ~OutputSuccess_GoDictionaries);
  ProcessedFile fr = processOther("fr", "fr.yaml");
  EXPECT_EQ(fr.Flags, Load_YAML | Language_SuccessNoFallbackSet | OutputSuccess_CompiledLanguage);
}

// Against its own text, dated 1000, the French file of 2000 looks up to date. What sends it back
// to the text is that it was made with a dictionary lacking Thanks.
TEST_F(ProcessFileTest, CompiledFileOfAnotherDictionaryIsRecompiled) {
  compileDefaultAndFrench();
  setMtime("compiled/fr.gtr.gz", 2000);
  setMtime("compiled/en-US.gtr.gz", 2000);
  // The default language gains a translation: a new dictionary.
  write("translations/en-US.yaml",
        yamlLanguage("en-US", "", {"Hello: Hello", "Bye: Goodbye", "Thanks: Thank you"}));
  // 3000 is later than the compiled default file's 2000, so the default language is compiled from
  // its text and a new dictionary is made.
  setMtime("translations/en-US.yaml", 3000);
  newRun();
  ASSERT_EQ(processDefault().Err, std::nullopt);
  const std::string frBefore = read("compiled/fr.gtr.gz");
  ProcessedFile fr = processOther("fr", "fr.yaml");
  ASSERT_EQ(fr.Err, std::nullopt);
  // Load_Compiled is absent: an attempt given up for another dictionary leaves no trace in the
  // flags, and the result reads as a plain compile from text.
  EXPECT_EQ(fr.Flags, Load_YAML | Language_SuccessNoFallbackSet | OutputSuccess_CompiledLanguage);
  EXPECT_NE(read("compiled/fr.gtr.gz"), frBefore);
}

// The same mismatch for the default language, where the dictionary too comes from a compiled file.
// The translation file is exchanged for one made with the earlier dictionary while the dictionary
// on disk stays the new one.
TEST_F(ProcessFileTest, DefaultCompiledFileOfAnotherDictionaryIsRecompiledFromText) {
  compileDefaultAndFrench();
  const std::string oldDefault = read("compiled/en-US.gtr.gz");
  write("translations/en-US.yaml", yamlLanguage("en-US", "", {"Hello: Hi"}));
  setMtime("translations/en-US.yaml", 1000);
  // 500 is older than the text's 1000, which forces the first run through the text, so that it
  // writes a dictionary with Hello alone.
  setMtime("compiled/en-US.gtr.gz", 500);
  newRun();
  ASSERT_EQ(processDefault().Flags & Load_YAML, Load_YAML);
  // The old translation file comes back, newer than the text, next to the new dictionary.
  write("compiled/en-US.gtr.gz", oldDefault);
  setMtime("compiled/en-US.gtr.gz", 2000);
  newRun();
  ProcessedFile file = processDefault();
  ASSERT_EQ(file.Err, std::nullopt);
  // The compiled dictionary loads, the old translation file does not fit it, and the text is
  // compiled instead of an error being reported.
  EXPECT_EQ(file.Flags & (Load_Compiled | Load_YAML), Load_YAML);
  EXPECT_NE(read("compiled/en-US.gtr.gz"), oldDefault);
}

TEST_F(ProcessFileTest, MissingCompiledDictionaryFallsBackToTheTextFile) {
  compileDefaultAndFrench();
  for (const char* removed : {"compiled/dictionary.gtr.gz", "compiled/variables.gtr.gz"}) {
    // Ignoring the times forces a compile from the text, which restores the file removed in the
    // previous pass. Each pass thus starts complete and lacks exactly one file.
    settings_.IgnoreTimestamps = true;
    newRun();
    ASSERT_EQ(processDefault().Err, std::nullopt);  // writes every file back
    settings_.IgnoreTimestamps = false;
    // By its time the translation file would be taken, so only the removed file can be the reason
    // for using the text.
    setMtime("compiled/en-US.gtr.gz", 2000);
    fs::remove(path(removed));
    newRun();
    ProcessedFile file = processDefault();
    ASSERT_EQ(file.Err, std::nullopt) << removed;
    EXPECT_EQ(file.Flags & (Load_Compiled | Load_YAML), Load_YAML) << removed;
  }
}

// Unlike a file made with another dictionary, a damaged one is an error and is not quietly
// replaced from the text. The second half of each pass shows the way out: with IgnoreTimestamps
// the text is compiled and the damaged file overwritten.
TEST_F(ProcessFileTest, CorruptCompiledFilesAreReportedAndIgnoreTimestampsRecovers) {
  compileDefaultAndFrench();
  const std::string good = read("compiled/fr.gtr.gz");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"emptied", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"not gzip", "GTR garbage"},
  };
  for (const auto& c : cases) {
    settings_.IgnoreTimestamps = false;
    newRun();
    ASSERT_EQ(processDefault().Err, std::nullopt);
    write("compiled/fr.gtr.gz", c.bytes);
    setMtime("compiled/fr.gtr.gz", 2000);
    ProcessedFile fr = processOther("fr", "fr.yaml");
    ASSERT_TRUE(fr.Err.has_value()) << c.name;
    EXPECT_TRUE(fr.Err->starts_with("Could not load compiled translation file “fr.gtr.gz”: "))
        << *fr.Err;
    // Load_Compiled stays set beside the error flag, which tells that the compiled route was the
    // one that failed.
    EXPECT_EQ(fr.Flags, Load_Compiled | Error_DuringProcessing) << c.name;

    settings_.IgnoreTimestamps = true;
    newRun();
    ASSERT_EQ(processDefault().Err, std::nullopt);
    EXPECT_EQ(processOther("fr", "fr.yaml").Err, std::nullopt) << c.name;
    // The rebuilt file equals the first one byte for byte, so nothing that varies between runs,
    // such as the time of writing, may enter the compiled output.
    EXPECT_EQ(read("compiled/fr.gtr.gz"), good) << c.name;
  }
}

TEST_F(ProcessFileTest, CorruptCompiledDictionaryStopsProcessing) {
  compileDefaultAndFrench();
  setMtime("compiled/en-US.gtr.gz", 2000);
  struct Case {
    const char* file;
    const char* error;
  } cases[] = {
      {"compiled/dictionary.gtr.gz",
       "Could not load compiled dictionary file “dictionary.gtr.gz”: "},
      {"compiled/variables.gtr.gz",
       "Could not load compiled variable dictionary file “variables.gtr.gz”: "},
  };
  // One file is broken at a time. With the variables broken, the dictionary itself has already
  // loaded and must be dropped again. Each pass puts the good bytes back at its end, so the next
  // case does not stop at the earlier file.
  for (const auto& c : cases) {
    const std::string good = read(c.file);
    write(c.file, "broken");
    newRun();
    ProcessedFile file = processDefault();
    ASSERT_TRUE(file.Err.has_value()) << c.file;
    EXPECT_TRUE(file.Err->starts_with(c.error)) << *file.Err;
    // Neither a broken dictionary nor one without its variables stays current.
    EXPECT_EQ(run_.dictionary, nullptr) << c.file;
    write(c.file, good);
  }
}

// The German text is valid, but its compiled file is a copy of the French one and newer than the
// text. The identifier stored inside has to match the record, and a mismatch is refused without
// turning to the text.
TEST_F(ProcessFileTest, CompiledFileDeclaringAnotherLanguageIsRefused) {
  compileDefaultAndFrench();
  write("translations/de.yaml", yamlLanguage("de", "", {"Hello: Hallo"}));
  setMtime("translations/de.yaml", 1000);
  fs::copy_file(path("compiled/fr.gtr.gz"), path("compiled/de.gtr.gz"));
  setMtime("compiled/de.gtr.gz", 2000);
  // A run of its own: the run that made the project found no variables to compare with and
  // so compiles every other language from its text.
  newRun();
  ASSERT_EQ(processDefault().Err, std::nullopt);
  ProcessedFile de = processOther("de", "de.yaml");
  EXPECT_EQ(de.Err,
            "Compiled translation file “de.gtr.gz” language identifier “fr” does not match");
  EXPECT_EQ(de.Flags, Load_Compiled | Error_DuringProcessing);
}

// The flags tell how far a file got: Load_NotAttempted when it has no usable file info,
// Load_NotFound when its extension is refused or it cannot be opened, and Load_YAML with the error
// flag once it was opened as YAML and then failed.
TEST_F(ProcessFileTest, TextFileErrors) {
  write("translations/en-US.yaml", defaultYaml());
  ASSERT_EQ(processDefault().Err, std::nullopt);
  write("translations/de.yaml", yamlLanguage("fr", "", {"Hello: Salut"}));
  write("translations/fr.YAML", yamlLanguage("fr", "", {"Hello: Salut"}));
  write("translations/bad.yaml", "Settings: [unclosed\n");
  fs::create_directory(path("translations/dir.yaml"));
  // A plain open of a FIFO for reading waits until a writer comes. This case therefore also shows
  // that opening a language file gives an error instead of hanging.
  ASSERT_EQ(mkfifo(path("translations/fifo.yaml").c_str(), 0644), 0);
  struct Case {
    const char* identifier;
    const char* fileName;
    std::string error;  // a prefix when it ends in ": "
    ProcessedFileFlag flags;
  } cases[] = {
      {"de", "de.yaml", "Language file “de.yaml” language identifier “fr” does not match",
       Load_YAML | Error_DuringProcessing},
      {"fr", "fr.YAML", "Extension “YAML” for file “fr.YAML” must be yaml or json", Load_NotFound},
      {"bad", "bad.yaml", "Could not load language file “bad.yaml”: Error reading the file: ",
       Load_YAML | Error_DuringProcessing},
      {"it", "it.yaml", "Could not get file info for “it.yaml”", Load_NotAttempted},
      {"dir", "dir.yaml", "Could not get file info for “dir.yaml”", Load_NotAttempted},
      {"fifo", "fifo.yaml", "Could not open language file “fifo.yaml”: ", Load_NotFound},
  };
  for (const auto& c : cases) {
    ProcessedFile file = processOther(c.identifier, c.fileName);
    ASSERT_TRUE(file.Err.has_value()) << c.fileName;
    // What follows the colon is the parser's or the system's own wording, so only the part before
    // it is compared. Messages without a cause are compared whole.
    if (c.error.ends_with(": ")) {
      EXPECT_TRUE(file.Err->starts_with(c.error)) << *file.Err;
    } else {
      EXPECT_EQ(*file.Err, c.error);
    }
    EXPECT_EQ(file.Flags, c.flags) << c.fileName;
    // Only a file that loaded keeps its language, also when it declares another one.
    EXPECT_EQ(file.Lang != nullptr,
              c.flags == (Load_YAML | Error_DuringProcessing) && std::string(c.identifier) == "de")
        << c.fileName;
  }
}

TEST_F(ProcessFileTest, GoDictionariesOnlyWhenCompiledOutputIsOff) {
  settings_.OutputCompiled = false;
  write("translations/en-US.yaml", defaultYaml());
  EXPECT_EQ(processDefault().Flags, Load_YAML | Language_IsDefault | Language_SuccessNoFallbackSet |
                                        OutputSuccess_GoDictionaries);
  EXPECT_TRUE(exists("const/General/TranslationIDs.go"));
  EXPECT_TRUE(fs::is_empty(path("compiled")));
  // Nothing changed: no namespace file is written, so the flag stays off.
  newRun();
  EXPECT_EQ(processDefault().Flags, Load_YAML | Language_IsDefault | Language_SuccessNoFallbackSet);

  settings_.OutputGoDictionary = false;
  // The namespace files are removed first, since files left by the earlier runs would hide whether
  // this run wrote any.
  fs::remove_all(path("const/General"));
  newRun();
  EXPECT_EQ(processDefault().Flags, Load_YAML | Language_IsDefault | Language_SuccessNoFallbackSet);
  EXPECT_FALSE(exists("const/General"));
}

// Each case blocks one target and names a flag that must already be set when the run stops there,
// which pins the order: the dictionary files come before the translation file.
TEST_F(ProcessFileTest, OutputErrorsNameTheFileAndKeepWarningsAndEarlierOutputs) {
  write("translations/en-US.yaml", defaultYaml());
  write("translations/fr.yaml", yamlLanguage("fr", "", {"Hello: Salut"}));
  struct Case {
    const char* blocked;  // made a directory: the target is refused before writing
    std::string error;
    ProcessedFileFlag written;
  } cases[] = {
      {"dictionary.gtr.gz",
       "Could not open compiled dictionary file “dictionary.gtr.gz”: Is a directory",
       OutputSuccess_GoDictionaries},
      {"variables.gtr.gz",
       "Could not open compiled variable dictionary file “variables.gtr.gz”: Is a directory", 0},
      {"en-US.gtr.gz", "Could not open compiled translation file “en-US.gtr.gz”: Is a directory",
       OutputSuccess_CompiledDictionary},
  };
  for (const auto& c : cases) {
    // Clears the compiled files of the previous case but not const/. Only the first case can
    // therefore expect the Go flag, as the namespace files are unchanged afterwards.
    fs::remove_all(path("compiled"));
    fs::create_directories(path("compiled/") + c.blocked);
    settings_.IgnoreTimestamps = true;
    newRun();
    ProcessedFile file = processDefault();
    ASSERT_TRUE(file.Err.has_value()) << c.blocked;
    EXPECT_EQ(*file.Err, c.error);
    // Checks just the listed bits. Other outputs that succeeded before the failure may be set too.
    EXPECT_EQ(file.Flags & c.written, c.written) << c.blocked;
    // A failed output withholds the success flag even though the language itself compiled.
    EXPECT_EQ(file.Flags & Language_SuccessNoFallbackSet, 0u) << c.blocked;
    EXPECT_TRUE(leftoverTempFiles().empty()) << c.blocked;
  }

  // A missing output directory fails at creating the file.
  fs::remove_all(path("compiled"));
  newRun();
  ProcessedFile file = processDefault();
  ASSERT_TRUE(file.Err.has_value());
  EXPECT_TRUE(
      file.Err->starts_with("Could not open compiled dictionary file “dictionary.gtr.gz”: "))
      << *file.Err;

  // Warnings survive a failed output.
  fs::create_directories(path("compiled/fr.gtr.gz"));
  // The default language failed only while writing, so its dictionary is still the run's current
  // one and French can be compiled against it.
  ProcessedFile fr = processOther("fr", "fr.yaml");
  ASSERT_TRUE(fr.Err.has_value());
  EXPECT_EQ(*fr.Err, "Could not open compiled translation file “fr.gtr.gz”: Is a directory");
  EXPECT_EQ(fr.Warnings,
            std::vector<std::string>{"General.Bye: Translation is missing from namespace"});
}

TEST_F(ProcessFileTest, ReadOnlyOutputDirectoryLeavesPreviousOutputs) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  compileDefaultAndFrench();
  const std::string before = read("compiled/fr.gtr.gz");
  // Without write permission the directory can still be searched and its files read, but no
  // temporary file can be created in it.
  fs::permissions(path("compiled"), fs::perms::owner_read | fs::perms::owner_exec);
  settings_.IgnoreTimestamps = true;
  newRun();
  ProcessedFile file = processDefault();
  // Restored before the first assertion, because a failing ASSERT would leave the test with the
  // directory still closed to writing.
  fs::permissions(path("compiled"), fs::perms::owner_all);
  ASSERT_TRUE(file.Err.has_value());
  EXPECT_TRUE(
      file.Err->starts_with("Could not open compiled dictionary file “dictionary.gtr.gz”: "));
  EXPECT_EQ(read("compiled/fr.gtr.gz"), before);
}

TEST_F(ProcessFileTest, SingleFileModeTakesOnlyTheCompiledDictionary) {
  write("translations/en-US.yaml", defaultYaml());
  ProcessedFile missing = record("en-US", "en-US.yaml");
  // Only the text file exists at this point. Directory mode would compile it, whereas this mode
  // reports the missing compiled dictionary as an error.
  EXPECT_EQ(processFile(run_, settings_, missing, true), "Loading compiled dictionary failed");

  compileDefaultAndFrench();
  fs::remove(path("translations/en-US.yaml"));  // not read in this mode
  newRun();
  ProcessedFile file = record("en-US", "en-US.yaml");
  EXPECT_EQ(processFile(run_, settings_, file, true), std::nullopt);
  EXPECT_EQ(file.Flags, Load_Compiled | Language_IsDefault | Language_SuccessfullyLoaded);
  // Only the dictionary was taken and no translation file was loaded, hence no language in the
  // record and Language_SuccessfullyLoaded in place of the usual success flag.
  EXPECT_EQ(file.Lang, nullptr);
  EXPECT_NE(run_.dictionary, nullptr);

  settings_.IgnoreTimestamps = true;
  // The dictionary from the single-file call serves a language compiled from its text, although
  // the default language's own text is gone.
  ProcessedFile fr = processOther("fr", "fr.yaml");
  EXPECT_EQ(fr.Err, std::nullopt);
  EXPECT_EQ(fr.Flags & Load_YAML, Load_YAML);
}

// The default language's text saved again between its reading and the writing of its
// outputs: its compiled dictionary, variables and translation files are dated just before
// the text as read, so the next run compiles it again, also when the save kept the
// modification time (two saves within one tick of a coarse clock) and changed the size.
TEST_F(ProcessFileTest, OutputsOfATextSavedDuringTheRunAreDatedBeforeIt) {
  write("translations/en-US.yaml", defaultYaml());
  setMtime("translations/en-US.yaml", 1'700'000'000, 500);
  // The same instant as the line above in nanoseconds: 1,700,000,000 seconds times 10^9, plus 500.
  const int64_t readAt = 1'700'000'000'000'000'500;
  ProcessedFile file = record("en-US", "en-US.yaml", Load_NotAttempted | Language_IsDefault);
  bool pending = false;
  // Loading and writing are called separately, since processDefault would do both with no chance
  // to save the text in between. The null argument means that nothing was read ahead.
  ASSERT_EQ(loadLanguageWith(run_, settings_, file, nullptr, pending), std::nullopt);
  ASSERT_TRUE(pending);
  write("translations/en-US.yaml", yamlLanguage("en-US", "", {"Hello: Hi", "Bye: Goodbye"}));
  // The time is put back to the one first read, so a comparison of modification times alone would
  // miss this save. The new texts make the file a different size.
  setMtime("translations/en-US.yaml", 1'700'000'000, 500);
  {
    OutputLocks locks(settings_);  // the run's, given back when it ends
    ASSERT_EQ(writeLanguageOutputs(settings_, file, locks), std::nullopt);
  }
  for (const char* output :
       {"compiled/dictionary.gtr.gz", "compiled/variables.gtr.gz", "compiled/en-US.gtr.gz"}) {
    // One nanosecond before the text, ending in 499 against 500, is enough to count as older,
    // while an equal time would count as up to date.
    EXPECT_EQ(format::statPath(path(output)).mtimeNanos, readAt - 1) << output;
  }

  newRun();
  ProcessedFile next = processDefault();
  ASSERT_EQ(next.Err, std::nullopt);
  // The Go bit is part of this set, so the new texts led to at least one namespace file being
  // written.
  EXPECT_EQ(next.Flags, kDefaultTextOutputs);
  // Made from the text as it is: ordinary times again, and up to date from now on.
  EXPECT_GT(format::statPath(path("compiled/en-US.gtr.gz")).mtimeNanos, readAt);
  newRun();
  // The second run replaced the back-dated files, so the compile does not repeat itself on every
  // later run.
  EXPECT_EQ(processDefault().Flags & Load_Compiled, Load_Compiled);
}

}  // namespace
}  // namespace zavrin::execute
