// Part of execute/driver.h: Directory.
// Directory mode: every language file of InputPath, the default language first and alone,
// then all others as parallel tasks, then the fallback links. While the default language
// compiles, the other languages' text files are already read and parsed, so that only
// their compiling waits for the dictionary, and they compile while the default language
// writes its outputs; only their own outputs wait for those.
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "execute/driver.h"
#include "execute/fallback_links.h"
#include "execute/language_file_names.h"
#include "execute/output_lock.h"
#include "execute/process_file.h"
#include "execute/stale_outputs.h"
#include "format/file_stream.h"

namespace zavrin::execute {

namespace {

// A text file parsed before the dictionary is ready waits as a tree of about twice its
// size (its bytes included). At most this many bytes of text are parsed ahead (or parsed
// and not yet compiled) at once, so that a large project never holds all its trees
// together; a larger file is still parsed, alone. On 15 cores 32 MiB keeps every core busy
// as 48 MiB did, with 25 MB less at the peak (bench/RESULTS.md).
constexpr uint64_t kParseAheadBytes = 32 * 1024 * 1024;

}  // namespace

DriverResult Directory(Run& run, ProcessSettings& settings) {
  if (auto error = settings.checkSettings()) return {{}, error, {}, text::DiagnosticCode::Settings};

  auto names = format::listDirectory(settings.InputPath);
  if (!names.ok()) return {{}, "Error reading input path: " + *names.error};

  ProcessedFileList records;
  std::shared_ptr<ProcessedFile> defaultRecord;
  std::vector<std::shared_ptr<ProcessedFile>> others;
  std::vector<uint64_t> sizes;  // of the others' text files
  for (const auto& name : names.value) {
    std::optional<std::string> listed = listedLanguageIdentifier(name);
    if (!listed) continue;
    const auto status = format::statPath(settings.InputPath + name);
    if (status.isDirectory) continue;
    std::string identifier = std::move(*listed);
    if (records.count(identifier)) {
      return {{}, "Language identity “" + identifier + "” found again in file: " + name};
    }
    auto record = std::make_shared<ProcessedFile>();
    record->LangIdentifier = identifier;
    record->InputFileName = name;
    record->Flags = Load_NotAttempted;
    if (identifier == settings.DefaultLanguage) {
      record->Flags |= Language_IsDefault;
      defaultRecord = record;
    } else {
      others.push_back(record);
      sizes.push_back(status.size);
    }
    records.emplace(std::move(identifier), std::move(record));
  }
  if (!defaultRecord) return {{}, "Default language “" + settings.DefaultLanguage + "” not found"};

  // The default language makes the dictionary current; meanwhile the others' text files
  // are read and parsed, within kParseAheadBytes. No task changes anything but its own
  // slot. A language parsed before the dictionary is ready waits in `parkedLoads`; one
  // compiled before the default language's outputs are written waits in `parkedWrites`.
  // When the default language fails no other language writes anything, and when it fails
  // to load none compiles.
  // Taken by the run's first write, held until it returns; a run that writes nothing takes
  // them only to remove what killed runs left.
  OutputLocks locks(settings);
  locks.removeLeftovers();
  std::vector<TextReadAhead> ahead(others.size());
  std::mutex gateMutex;
  bool dictionaryReady = false;
  bool outputsAllowed = false;
  std::vector<size_t> parkedLoads;
  std::vector<size_t> parkedWrites;
  uint64_t bytesAhead = 0;  // of the files parsing, parsed or compiling
  // Whether a language's text still counts in bytesAhead. One whose compiled file was
  // decompressed ahead, bytes that its language keeps in any case, stops counting as soon
  // as that is known, unless the default language may change the dictionary (its compiled
  // file is not up to date): then every other compiled file may turn out to be made
  // against the old one, and their texts are parsed in their turns within the budget.
  std::vector<char> counted(others.size(), 0);
  const bool dictionaryFromCompiled = !run.changedTexts.contains(settings.DefaultLanguage) &&
                                      compiledLooksUpToDate(settings, *defaultRecord);
  size_t nextToParse = 0;
  // The other languages' work runs in an arena of low priority: every language waits for the
  // default one, so a worker that could help the default language's parsing, compiling or
  // writing (tasks of the calling thread's arena) does that first. One slot is kept for the
  // calling thread, which joins the arena only to wait for the others at the end.
  tbb::task_arena othersArena(tbb::task_arena::automatic, 1, tbb::task_arena::priority::low);
  tbb::task_group group;
  // Each language's step is isolated: a thread that waits for the parallel parts of one
  // language's parsing or compiling helps only with those, instead of taking up another
  // language's whole step and leaving its own language, perhaps the last one, waiting.
  const auto runOther = [&](auto&& task) {
    othersArena.execute([&] {
      group.run([task = std::move(task)] { tbb::this_task_arena::isolate(task); });
    });
  };
  std::function<void(size_t)> parse;
  // Starts the parses the budget allows; call with gateMutex held.
  const auto startParses = [&] {
    while (nextToParse < others.size() &&
           (bytesAhead == 0 || bytesAhead + sizes[nextToParse] <= kParseAheadBytes)) {
      bytesAhead += sizes[nextToParse];
      counted[nextToParse] = 1;
      runOther([&parse, k = nextToParse] { parse(k); });
      ++nextToParse;
    }
  };
  // A compiled language's compressed file, made before it may be written: compressing is
  // the costly part of writing, and need not wait for the default language's outputs.
  std::vector<std::optional<CompressedSave>> compressed(others.size());
  const auto write = [&](size_t k) {
    others[k]->Err = writeLanguageOutputs(settings, *others[k], locks,
                                          compressed[k] ? &*compressed[k] : nullptr);
    compressed[k].reset();
  };
  const auto load = [&](size_t k) {
    bool pending = false;
    others[k]->Err = loadLanguageWith(run, settings, *others[k], &ahead[k], pending);
    {
      std::lock_guard lock(gateMutex);
      if (counted[k]) bytesAhead -= sizes[k];
      counted[k] = 0;
      startParses();
    }
    if (others[k]->Err || !pending) return;
    compressed[k] = compressLanguageOutput(settings, *others[k]);
    {
      std::lock_guard lock(gateMutex);
      if (!outputsAllowed) {
        parkedWrites.push_back(k);
        return;
      }
    }
    write(k);
  };
  parse = [&](size_t k) {
    try {
      ahead[k] = readTextAhead(settings, *others[k]);
    } catch (const std::exception&) {
      // Nothing read: the file is read again in its turn and any failure reported then.
    }
    {
      std::lock_guard lock(gateMutex);
      if (ahead[k].compiled && dictionaryFromCompiled) {
        bytesAhead -= sizes[k];
        counted[k] = 0;
        startParses();
      }
      if (!dictionaryReady) {
        parkedLoads.push_back(k);
        return;
      }
    }
    load(k);
  };
  {
    std::lock_guard lock(gateMutex);
    startParses();
  }
  // Opens a gate and starts what waited at it.
  const auto release = [&](bool& gate, std::vector<size_t>& parked, const auto& step) {
    std::vector<size_t> waiting;
    {
      std::lock_guard lock(gateMutex);
      gate = true;
      waiting.swap(parked);
    }
    for (size_t k : waiting) runOther([&step, k] { step(k); });
  };
  bool defaultPending = false;
  defaultRecord->Err = loadLanguageWith(run, settings, *defaultRecord, nullptr, defaultPending);
  if (!defaultRecord->Err) {
    release(dictionaryReady, parkedLoads, load);
    if (defaultPending) defaultRecord->Err = writeLanguageOutputs(settings, *defaultRecord, locks);
  }
  if (!defaultRecord->Err) release(outputsAllowed, parkedWrites, write);
  othersArena.execute([&] { group.wait(); });
  if (defaultRecord->Err) {
    ProcessedFileList only;
    only.emplace(settings.DefaultLanguage, defaultRecord);
    return {std::move(only), "Default language error: " + *defaultRecord->Err};
  }

  // Every output of the run is in place: what it replaced or what lost its text file goes.
  std::vector<std::string> removed = removeStaleCompiledFiles(settings, records, locks);
  for (const auto& [identifier, record] : records) {
    if (record->Err) {
      return {std::move(records), "There were errors while processing files", std::move(removed)};
    }
  }
  if (linkDirectoryFallbacks(records, settings.DefaultLanguage)) {
    return {std::move(records), "There were errors while processing fallbacks", std::move(removed)};
  }
  return {std::move(records), std::nullopt, std::move(removed)};
}

}  // namespace zavrin::execute
