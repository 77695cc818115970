// Part of execute/stale_outputs.h.
#include "execute/stale_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "execute/language_file_names.h"
#include "execute/output_lock.h"
#include "format/compiled_file_type.h"
#include "format/file_stream.h"
#include "text/quoted_text.h"

namespace zavrin::execute {

using format::CompiledFileType;
using format::compiledFileTypeAt;

namespace {

// A file that is to go, once its bytes show that it is what its name says.
struct Candidate {
  std::string name;
  bool gzip = false;                                // by its extension
  CompiledFileType type = CompiledFileType::Other;  // what it must hold
  std::string replacement;  // the file of the run that replaces this twin; empty: an orphan
};

// A compiled file's name taken apart: what comes before ".gtr" or ".gtr.gz", and which.
struct CompiledName {
  std::string_view stem;
  bool gzip = false;
};

std::optional<CompiledName> splitCompiledName(std::string_view name) {
  for (const bool gzip : {true, false}) {
    const std::string extension = ProcessSettings::compiledExtensionFor(gzip);
    if (name.size() > extension.size() && name.ends_with(extension)) {
      return CompiledName{name.substr(0, name.size() - extension.size()), gzip};
    }
  }
  return std::nullopt;
}

// The run has compiled files of `file` in place: written now (`written`, the flag of the
// compiled translation file, or of the dictionary and its variables, which come with the
// default language), or read back unchanged.
bool inPlace(const ProcessedFile& file, ProcessedFileFlag written) {
  if (file.Flags & written) return true;
  return (file.Flags & Load_Compiled) && !(file.Flags & Error_DuringProcessing);
}

// What the name `name` in the compiled output directory is to the run: nothing, or a file
// that is to go if it holds what its name says.
std::optional<Candidate> candidateOf(const ProcessSettings& settings,
                                     const ProcessedFileList& records,
                                     const ProcessedFile& defaultFile, std::string_view name) {
  const std::optional<CompiledName> split = splitCompiledName(name);
  if (!split) return std::nullopt;
  const bool twin = split->gzip != settings.CompressCompiled;
  const auto twinOf = [&](CompiledFileType type) {
    return Candidate{std::string(name), split->gzip, type,
                     std::string(split->stem) + settings.compiledExtension()};
  };
  if (split->stem == kDictionaryFileStem || split->stem == kVariablesFileStem) {
    if (!twin || !inPlace(defaultFile, OutputSuccess_CompiledDictionary)) return std::nullopt;
    return twinOf(split->stem == kDictionaryFileStem ? CompiledFileType::Dictionary
                                                     : CompiledFileType::Variables);
  }
  if (!isLanguageIdentifier(split->stem)) return std::nullopt;
  const auto record = records.find(std::string(split->stem));
  if (record == records.end()) {
    return Candidate{std::string(name), split->gzip, CompiledFileType::Translation, {}};
  }
  if (!twin || !inPlace(*record->second, OutputSuccess_CompiledLanguage)) return std::nullopt;
  return twinOf(CompiledFileType::Translation);
}

// The files of the compiled output directory that are to go if they hold what their names
// say, in name order.
std::vector<Candidate> listCandidates(const ProcessSettings& settings,
                                      const ProcessedFileList& records,
                                      const ProcessedFile& defaultFile) {
  std::vector<Candidate> found;
  auto names = format::listDirectory(settings.CompiledOutputPath);
  // A directory that cannot be read keeps what it holds: nothing of the run depends on it.
  if (!names.ok()) return found;
  for (const std::string& name : names.value) {
    if (auto candidate = candidateOf(settings, records, defaultFile, name)) {
      found.push_back(std::move(*candidate));
    }
  }
  return found;
}

// The identifiers that the input directory's files give now, as a directory run lists
// them; nothing when it cannot be read.
std::optional<std::set<std::string>> listedIdentifiers(const ProcessSettings& settings) {
  auto names = format::listDirectory(settings.InputPath);
  if (!names.ok()) return std::nullopt;
  std::set<std::string> identifiers;
  for (const std::string& name : names.value) {
    if (auto identifier = listedLanguageIdentifier(name)) identifiers.insert(std::move(*identifier));
  }
  return identifiers;
}

bool holdsWhatItsNameSays(const ProcessSettings& settings, const Candidate& candidate) {
  return compiledFileTypeAt(settings.CompiledOutputPath + candidate.name, candidate.gzip) ==
         candidate.type;
}

}  // namespace

int unlinkFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

std::vector<std::string> removeStaleCompiledFiles(const ProcessSettings& settings,
                                                  const ProcessedFileList& records,
                                                  OutputLocks& locks, const RemoveFileFn& remove) {
  std::vector<std::string> lines;
  if (!settings.OutputCompiled) return lines;
  const auto defaultRecord = records.find(settings.DefaultLanguage);
  if (defaultRecord == records.end() || defaultRecord->second->Err) return lines;

  std::vector<Candidate> candidates = listCandidates(settings, records, *defaultRecord->second);
  std::erase_if(candidates, [&](const Candidate& c) { return !holdsWhatItsNameSays(settings, c); });
  if (candidates.empty()) return lines;

  // Another run may have changed the directories until now; under the locks none does. What
  // made a file stale is checked again too: a run with the other CompressCompiled setting
  // may have replaced the file that replaces a twin by its own twin meanwhile, and a
  // language file may have come (and its compiled file with it).
  locks.acquire();
  std::optional<std::set<std::string>> listed;
  bool listedYet = false;
  const auto stillStale = [&](const Candidate& candidate) {
    if (!holdsWhatItsNameSays(settings, candidate)) return false;
    if (!candidate.replacement.empty()) {
      return compiledFileTypeAt(settings.CompiledOutputPath + candidate.replacement,
                                settings.CompressCompiled) == candidate.type;
    }
    if (!listedYet) listed = listedIdentifiers(settings);
    listedYet = true;
    const std::string_view stem = splitCompiledName(candidate.name)->stem;
    return listed && !listed->contains(std::string(stem));
  };
  for (const Candidate& candidate : candidates) {
    if (!stillStale(candidate)) continue;
    const int error = remove(settings.CompiledOutputPath + candidate.name);
    // Gone already, as it was to be.
    if (error == ENOENT) continue;
    if (error != 0) {
      lines.push_back("Could not remove compiled file " + text::quotedName(candidate.name) + ": " +
                      format::systemErrorText(error));
    } else if (candidate.replacement.empty()) {
      lines.push_back("Removed compiled file " + text::quotedName(candidate.name) +
                      ": its language file is gone");
    } else {
      lines.push_back("Removed compiled file " + text::quotedName(candidate.name) + ": " +
                      text::quotedName(candidate.replacement) + " replaces it");
    }
  }
  return lines;
}

}  // namespace zavrin::execute
