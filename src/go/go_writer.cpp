// The Go dictionary generator: one task per namespace builds and hashes its file while the
// hash file is read, then one task per namespace writes the files whose hash changed (or
// that are missing), and the hash file is written once at the end. Messages come out in
// namespace order whatever the timing of the tasks. The file of a namespace that has left
// the dictionary is removed when it is still the one written for it. A namespace directory
// that is a symbolic link is never followed, neither to write nor to remove.
#include "go/go_writer.h"

#include <errno.h>
#include <sys/stat.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "format/file_stream.h"
#include "go/go_source.h"
#include "go/namespace_hashes.h"
#include "model/compiled_headers.h"
#include "text/join.h"
#include "text/quoted_text.h"

namespace zavrin::go {

using format::AtomicFileWriter;
using format::FileStatus;
using format::statPath;
using format::systemErrorText;
using format::writeFileAtomically;
using model::kMaxNamespaceNameBytes;
using model::Language;
using model::languageDict;
using model::namespace_;
using model::WriteResult;
using text::Error;
using text::joinLines;
using text::quotedName;
using text::Result;

namespace {

// Mode of created namespace directories, before the process's mask.
constexpr mode_t kDirectoryMode = 0777;
// Mode of the generated Go files and of the hash file.
constexpr mode_t kGoFileMode = 0644;

struct NamespaceJob {
  const namespace_* ns = nullptr;
  std::string content;
  std::string hash;
  std::vector<std::string> errors;
  bool written = false;
};

std::string lowerAscii(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Go refuses two import paths that differ only in letter case; the later namespace of
// such a pair gets the error.
void checkCaseCollisions(std::vector<NamespaceJob>& jobs) {
  std::unordered_map<std::string, std::string_view> firstByLower;
  for (NamespaceJob& job : jobs) {
    if (!job.ns) continue;
    auto [it, inserted] = firstByLower.emplace(lowerAscii(job.ns->name), job.ns->name);
    if (!inserted) {
      job.errors.push_back("Namespace “" + job.ns->name +
                           "” cannot be a Go package: its directory differs from that of "
                           "namespace “" +
                           std::string(it->second) + "” only in letter case");
    }
  }
}

// The message for a namespace directory that is a symbolic link. A link there could lead a
// write or a removal to files outside the output directory, so it is never followed.
std::string symbolicLinkMessage(const std::string& name) {
  return "Namespace directory " + name + ": Is a symbolic link, which is not followed";
}
// The same for the directory of a namespace that left, whose file would be removed.
std::string goneSymbolicLinkMessage(const std::string& name) {
  return "Namespace directory " + name +
         " (of a namespace no longer in the dictionary): Is a symbolic link, which is not "
         "followed";
}

// Makes sure `dir` (outputDirectory + name, examined without a trailing "/" so that a file
// there is told apart) is a directory of its own, not a link; returns the message otherwise.
Error ensureNamespaceDirectory(const std::string& dir, const std::string& name) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      return "Error accessing namespace directory " + name + ": " + systemErrorText(errno);
    }
    if (::mkdir(dir.c_str(), kDirectoryMode) != 0) {
      int err = errno;
      // Created meanwhile by someone else: use it if it is a directory.
      const bool appeared = err == EEXIST && ::lstat(dir.c_str(), &st) == 0;
      if (appeared && S_ISLNK(st.st_mode)) return symbolicLinkMessage(name);
      if (!(appeared && S_ISDIR(st.st_mode))) {
        return "Error creating namespace directory " + name + ": " + systemErrorText(err);
      }
    }
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode)) return symbolicLinkMessage(name);
  if (!S_ISDIR(st.st_mode)) return "Namespace directory " + name + ": Is not a directory";
  return std::nullopt;
}

void writeNamespace(NamespaceJob& job, const std::string& outputDirectory,
                    const NamespaceHashes& savedHashes) {
  if (!job.errors.empty()) return;
  const std::string& name = job.ns->name;
  const std::string dir = outputDirectory + name;
  const std::string file = dir + "/" + std::string(kGoFileName);
  // Checked first, so that a link is refused even where nothing would be written.
  if (Error e = ensureNamespaceDirectory(dir, name)) {
    job.errors.push_back(*e);
    return;
  }
  auto saved = savedHashes.find(name);
  // An unchanged file is skipped; only its presence is checked, it is never read.
  if (saved != savedHashes.end() && saved->second == job.hash && statPath(file).exists) return;
  if (Error e = writeFileAtomically(file, job.content, kGoFileMode)) {
    job.errors.push_back("Error writing " + std::string(kGoFileName) + " for " + name + ": " + *e);
    return;
  }
  job.written = true;
}

// A name of the hash file that can be one of our namespace directories: ASCII letters,
// digits and underscores only, so that a hash file holding "../x" cannot lead a removal
// outside the output directory; no longer than a dictionary's namespace name can be.
bool isPlainNamespaceName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNamespaceNameBytes) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// What the removal of the files of namespaces that left the dictionary leaves behind.
struct GoneNamespaces {
  std::vector<std::string> errors;
  // The names whose entries matter still: their file stays where a later run may remove it
  // (or warn about it again).
  std::unordered_set<std::string> keptEntries;
};

// A namespace of the hash file that has left the dictionary: its TranslationIDs.go would
// go on declaring constants that now name other translations. The file goes when it is
// still the one written for it (its hash is the saved one), and its directory too when
// nothing else is in it; a changed, foreign or unreadable file stays, with a warning, and a
// directory that is a symbolic link is an error. A name that differs from a namespace of
// the dictionary only in letter case is left alone where the file system takes both for
// one directory (then it is that namespace's); elsewhere its directory is another one, and
// goes like any other.
GoneNamespaces removeGoneNamespaces(const languageDict& dict, const std::string& outputDirectory,
                                    const NamespaceHashes& savedHashes,
                                    std::vector<std::string>& warnings) {
  GoneNamespaces result;
  std::unordered_map<std::string, std::string> currentByLower;
  for (const std::string& name : dict.namespacesInOrder) {
    currentByLower.emplace(lowerAscii(name), name);
  }
  for (const auto& entry : savedHashes) {
    // Plain references, not a structured binding: the lambda below captures the name.
    const std::string& name = entry.first;
    const std::string& savedHash = entry.second;
    if (!isPlainNamespaceName(name) || dict.namespaces.count(name) != 0) continue;
    const std::string dir = outputDirectory + name;
    struct stat gone;
    if (::lstat(dir.c_str(), &gone) != 0 || !(S_ISDIR(gone.st_mode) || S_ISLNK(gone.st_mode))) {
      continue;  // nothing there to remove
    }
    auto sameLetters = currentByLower.find(lowerAscii(name));
    if (sameLetters != currentByLower.end()) {
      struct stat current;
      const std::string currentDir = outputDirectory + sameLetters->second;
      if (::lstat(currentDir.c_str(), &current) == 0 && gone.st_dev == current.st_dev &&
          gone.st_ino == current.st_ino) {
        continue;
      }
    }
    if (S_ISLNK(gone.st_mode)) {
      result.errors.push_back(goneSymbolicLinkMessage(name));
      result.keptEntries.insert(name);
      continue;
    }
    const std::string relative = name + "/" + std::string(kGoFileName);
    const std::string file = outputDirectory + relative;
    auto kept = [&](const std::string& reason) {
      warnings.push_back("Namespace " + quotedName(name) + " is no longer in the dictionary, but " +
                         relative + " was kept: " + reason);
      result.keptEntries.insert(name);
    };
    const FileStatus status = statPath(file);
    if (status.error) {
      kept(*status.error);
      continue;
    }
    if (!status.exists) continue;  // removed before, by a run or by hand
    Result<std::string> hash = sha1HexOfFile(file);
    if (!hash.ok()) {
      kept(*hash.error);
      continue;
    }
    if (hash.value != savedHash) {
      kept("it differs from the file generated for it");
      continue;
    }
    if (::unlink(file.c_str()) != 0) {
      kept(systemErrorText(errno));
      continue;
    }
    ::rmdir(dir.c_str());  // fails, harmlessly, when anything else is in it
  }
  return result;
}

// The entries a written hash file keeps: those of the dictionary's namespaces, and of the
// first kMaxGoneNamespaceMembers others (in name order) whose file stays.
void dropEntriesOfNoUse(const languageDict& dict, const GoneNamespaces& gone,
                        NamespaceHashes& hashes) {
  size_t goneKept = 0;
  for (auto it = hashes.begin(); it != hashes.end();) {
    const bool current = dict.namespaces.count(it->first) != 0;
    if (current ||
        (gone.keptEntries.count(it->first) != 0 && goneKept++ < kMaxGoneNamespaceMembers)) {
      ++it;
    } else {
      it = hashes.erase(it);
    }
  }
}

Error writeHashFile(const std::string& path, const NamespaceHashes& hashes) {
  const std::string content = encodeNamespaceHashes(hashes);
  // Never reached by the entries kept (see kMaxGoneNamespaceMembers); a file above it would
  // be ignored by the next run.
  if (content.size() > kMaxNamespaceHashesFileBytes) {
    return "Error encoding to hash file: it would hold " + std::to_string(content.size()) +
           " bytes, more than the " + std::to_string(kMaxNamespaceHashesFileBytes) + " a run reads";
  }
  Result<std::unique_ptr<AtomicFileWriter>> writer = AtomicFileWriter::create(path, kGoFileMode);
  if (!writer.ok()) return "Error opening hash file for writing: " + *writer.error;
  WriteResult written = writer.value->write(content);
  if (written.error) return "Error encoding to hash file: " + *written.error;
  if (Error e = writer.value->commit()) return "Error encoding to hash file: " + *e;
  return std::nullopt;
}

std::pair<Error, size_t> generate(const Language& lang, std::string outputDirectory,
                                  std::string header, std::vector<std::string>& warnings) {
  if (lang.fallback == nullptr) {
    return {std::string("Language.SetFallback() was not called on this language"), 0};
  }
  if (lang.fallback != &lang) {
    return {std::string("Only the default language file can be used to write go dictionary files"),
            0};
  }
  if (!lang.dict || !lang.dict->hasVarsLoaded) {
    return {std::string("Can only compile to go dictionaries when default language was read from "
                        "translation text files"),
            0};
  }
  const languageDict& dict = *lang.dict;
  if (outputDirectory.empty() || outputDirectory.back() != '/') outputDirectory += '/';
  if (!header.empty() && header.back() != '\n') header += '\n';

  std::vector<NamespaceJob> jobs(dict.namespacesInOrder.size());
  for (size_t k = 0; k < jobs.size(); ++k) {
    auto it = dict.namespaces.find(dict.namespacesInOrder[k]);
    if (it != dict.namespaces.end()) jobs[k].ns = &it->second;
  }
  checkCaseCollisions(jobs);

  NamespaceHashes savedHashes;
  tbb::task_group group;
  group.run([&] {
    // Only entries that can matter are kept: those of the dictionary's namespaces, and those
    // of other names that are in the output directory, whose files may have to be removed.
    // However many members the file holds, this costs what the directory really holds.
    auto listed = format::listDirectory(outputDirectory);
    const std::vector<std::string> present =
        listed.ok() ? std::move(listed.value) : std::vector<std::string>{};
    const std::unordered_set<std::string_view> current(dict.namespacesInOrder.begin(),
                                                       dict.namespacesInOrder.end());
    savedHashes = readNamespaceHashes(
        outputDirectory + std::string(kNamespaceHashesFileName), [&](std::string_view name) {
          return current.count(name) != 0 ||
                 (isPlainNamespaceName(name) &&
                  std::binary_search(present.begin(), present.end(), name));
        });
  });
  group.run([&] {
    tbb::parallel_for(size_t{0}, jobs.size(), [&](size_t k) {
      NamespaceJob& job = jobs[k];
      if (!job.ns) return;
      for (std::string& e : checkGoPackageName(job.ns->name)) job.errors.push_back(std::move(e));
      for (std::string& e : checkGoConstantNames(*job.ns)) job.errors.push_back(std::move(e));
      if (!job.errors.empty()) return;
      job.content = createGoFileContent(*job.ns, lang, header);
      job.hash = sha1Hex(job.content);
    });
  });
  group.wait();

  tbb::parallel_for(size_t{0}, jobs.size(), [&](size_t k) {
    if (jobs[k].ns) writeNamespace(jobs[k], outputDirectory, savedHashes);
  });
  GoneNamespaces gone = removeGoneNamespaces(dict, outputDirectory, savedHashes, warnings);
  dropEntriesOfNoUse(dict, gone, savedHashes);

  std::vector<std::string> messages;
  size_t written = 0;
  for (NamespaceJob& job : jobs) {
    for (std::string& e : job.errors) messages.push_back(std::move(e));
    if (!job.written) continue;
    ++written;
    savedHashes[job.ns->name] = job.hash;
  }
  for (std::string& e : gone.errors) messages.push_back(std::move(e));
  if (written > 0) {
    if (Error e =
            writeHashFile(outputDirectory + std::string(kNamespaceHashesFileName), savedHashes)) {
      messages.push_back(*e);
    }
  }
  if (messages.empty()) return {std::nullopt, written};
  return {joinLines(messages), written};
}

}  // namespace

std::pair<Error, size_t> SaveGoDictionaries(const Language& lang,
                                            const std::string& outputDirectory,
                                            const std::string& header,
                                            std::vector<std::string>* warnings) {
  std::vector<std::string> dropped;
  try {
    return generate(lang, outputDirectory, header, warnings ? *warnings : dropped);
  } catch (const std::exception& e) {
    return {std::string("Could not write the go dictionaries: ") + e.what(), 0};
  }
}

}  // namespace zavrin::go
