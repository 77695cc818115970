// The rooms of src/ include only themselves and the rooms below them: every include of a room
// (`#include "<room>/..."`, `# include <room/...>`) of every file of src/<room>/ is read and
// checked against the map below, and the room libraries' links in CMakeLists.txt are checked
// against the same map (ARCHITECTURE.md draws it for people).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;

// Each room and the rooms it may include besides itself, lowest first. compiler and format
// stand side by side: neither includes the other. The map is closed under "below": a room
// may include everything its lower rooms may.
const std::map<std::string, std::set<std::string>>& allowedIncludes() {
  static const std::map<std::string, std::set<std::string>> rooms = {
      {"text", {}},
      {"model", {"text"}},
      {"compiler", {"text", "model"}},
      {"format", {"text", "model"}},
      {"go", {"text", "model", "compiler", "format"}},
      {"execute", {"text", "model", "compiler", "format", "go"}},
      {"watch", {"text", "model", "compiler", "format", "go", "execute"}},
      {"main", {"text", "model", "compiler", "format", "go", "execute", "watch"}},
  };
  return rooms;
}

// The tests' helpers, tests/support/, reached through the tests' include directory.
const char* const kSupport = "support";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The path of an include line (`#include "a/b.h"`, `  #  include <a/b.h>`) and whether it was
// written in angle brackets; nothing for any other line.
struct Include {
  std::string path;
  bool angle = false;
};
std::optional<Include> includeOf(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return std::nullopt;
  const bool angle = line[at] == '<';
  size_t close = line.find(angle ? '>' : '"', at + 1);
  return Include{line.substr(at + 1, close == std::string::npos ? close : close - at - 1), angle};
}

// The faults of one file of `room`: one line per include of a room above it, of a room that
// does not exist, or of the tests' helpers ("support/") outside a test. An include in angle
// brackets is one of a room when its first directory is a room of the map, "support" or one
// of `srcDirectories` (the directories of src/, which is an include directory of every room);
// any other is a system header (<yaml.h>, <re2/re2.h>, <tbb/...>).
std::vector<std::string> includeFaults(const std::string& room, const std::string& fileName,
                                       const std::string& content,
                                       const std::set<std::string>& srcDirectories) {
  std::vector<std::string> faults;
  const auto& rooms = allowedIncludes();
  const bool isTest = fileName.ends_with("_test.cpp");
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    std::optional<Include> include = includeOf(line);
    if (!include) continue;
    const std::string& path = include->path;
    size_t slash = path.find('/');
    std::string target = slash == std::string::npos ? "" : path.substr(0, slash);
    if (include->angle && target != kSupport && rooms.count(target) == 0 &&
        srcDirectories.count(target) == 0) {
      continue;
    }
    std::string where = room + "/" + fileName + " includes " +
                        (include->angle ? "<" + path + ">" : "\"" + path + "\"") + ": ";
    if (target == room) continue;
    if (target == kSupport) {
      if (!isTest) faults.push_back(where + "the tests' helpers are for tests only");
      continue;
    }
    auto it = rooms.find(target);
    if (it == rooms.end()) {
      faults.push_back(where + "no room \"" + target + "\"");
    } else if (rooms.at(room).count(target) == 0) {
      faults.push_back(where + "\"" + target + "\" is not below \"" + room + "\"");
    }
  }
  return faults;
}

// The entries of `dir`, sorted, so that faults come in the same order on every file system.
std::vector<fs::directory_entry> sortedEntries(const fs::path& dir) {
  std::vector<fs::directory_entry> entries{fs::directory_iterator(dir), fs::directory_iterator()};
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The faults of the tree `src`: every directory is a room of the map and every room of the map
// a directory; rooms are flat (a directory inside one is a fault, its files are not read) and
// no file lies outside them; then the include faults of every file of every room.
std::vector<std::string> treeFaults(const fs::path& src) {
  std::vector<std::string> faults;
  std::set<std::string> directories;
  for (const auto& entry : sortedEntries(src)) {
    if (entry.is_directory()) directories.insert(entry.path().filename().string());
  }
  for (const auto& entry : sortedEntries(src)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_directory()) {
      faults.push_back("src/" + name + " lies outside every room");
      continue;
    }
    if (allowedIncludes().count(name) == 0) {
      faults.push_back("src/" + name + "/ is not a room of the map");
      continue;
    }
    for (const auto& file : sortedEntries(entry.path())) {
      std::string fileName = file.path().filename().string();
      if (file.is_directory()) {
        faults.push_back("src/" + name + "/" + fileName + "/ is a directory inside a room");
        continue;
      }
      for (std::string& f : includeFaults(name, fileName, readFile(file.path()), directories)) {
        faults.push_back(std::move(f));
      }
    }
  }
  for (const auto& [room, below] : allowedIncludes()) {
    if (directories.count(room) == 0) faults.push_back("src/" + room + "/ of the map is missing");
  }
  return faults;
}

std::string lines(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

TEST(IncludeDirection, EveryRoomIncludesOnlyRoomsBelowIt) {
  std::vector<std::string> faults = treeFaults(fs::path(ZAVRIN_SOURCE_DIR) / "src");
  EXPECT_TRUE(faults.empty()) << lines(faults);
}

TEST(IncludeDirection, FaultsNameTheFileAndTheInclude) {
  struct Case {
    const char* room;
    const char* file;
    const char* content;
    std::vector<std::string> faults;
  };
  const std::vector<Case> cases = {
      {"model", "language.h", "#include \"model/language_tag.h\"\n#include \"text/error.h\"\n", {}},
      {"compiler",
       "x.cpp",
       "#include <re2/re2.h>\n#include <yaml.h>\n#include <tbb/parallel_for.h>\n"
       "#include <gtest/gtest.h>\n#include \"compiler/x.h\"\n#include <compiler/y.h>\n",
       {}},
      {"text",
       "utf8.cpp",
       "#include \"model/language.h\"\n",
       {"text/utf8.cpp includes \"model/language.h\": \"model\" is not below \"text\""}},
      {"compiler",
       "a.cpp",
       "  #include \"format/dictionary_file.h\"\n",
       {"compiler/a.cpp includes \"format/dictionary_file.h\": \"format\" is not below "
        "\"compiler\""}},
      // Angle brackets reach the same headers, since src/ is an include directory.
      {"compiler",
       "a.cpp",
       "#include <format/dictionary_file.h>\n",
       {"compiler/a.cpp includes <format/dictionary_file.h>: \"format\" is not below "
        "\"compiler\""}},
      {"text",
       "b.h",
       "#\tinclude \"go/go_writer.h\"\n  # include <execute/driver.h>\n",
       {"text/b.h includes \"go/go_writer.h\": \"go\" is not below \"text\"",
        "text/b.h includes <execute/driver.h>: \"execute\" is not below \"text\""}},
      {"go",
       "b.h",
       "#include \"translate/language.h\"\n#include \"loose.h\"\n",
       {"go/b.h includes \"translate/language.h\": no room \"translate\"",
        "go/b.h includes \"loose.h\": no room \"\""}},
      // A directory of src/ outside the map ("stray", given below) is a room in either form.
      {"go",
       "c.cpp",
       "#include <stray/x.h>\n#include <undeclared/x.h>\n",
       {"go/c.cpp includes <stray/x.h>: no room \"stray\""}},
      {"go", "go_writer_test.cpp", "#include \"support/temp_dir.h\"\n#include <support/x.h>\n", {}},
      {"go",
       "go_writer.cpp",
       "#include \"support/temp_dir.h\"\n#include <support/run_binary.h>\n",
       {"go/go_writer.cpp includes \"support/temp_dir.h\": the tests' helpers are for tests "
        "only",
        "go/go_writer.cpp includes <support/run_binary.h>: the tests' helpers are for tests "
        "only"}},
      // Not include lines.
      {"text", "d.cpp", "// #include \"go/x.h\"\n#define include \"go/x.h\"\n#pragma once\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(includeFaults(c.room, c.file, c.content, {"stray"}), c.faults)
        << c.room << "/" << c.file;
  }
}

TEST(IncludeDirection, TreeFaultsNameLooseFilesSubdirectoriesAndMissingRooms) {
  test_support::TempDir dir("zavrin-include-direction");
  const fs::path src = dir / "src";
  for (const auto& [room, below] : allowedIncludes()) {
    if (room != "watch") fs::create_directories(src / room);
  }
  auto write = [](const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  };
  write(src / "text" / "utf8.cpp", "#include \"text/utf8.h\"\n");
  write(src / "model" / "language.h", "#include <go/x.h>\n");
  write(src / "loose.cpp", "#include \"text/utf8.h\"\n");
  fs::create_directories(src / "compiler" / "plural");
  // Not read: the directory itself is the fault.
  write(src / "compiler" / "plural" / "rule.cpp", "#include \"main/cli.h\"\n");
  fs::create_directories(src / "translate");
  write(src / "translate" / "x.cpp", "#include \"main/cli.h\"\n");

  EXPECT_EQ(treeFaults(src),
            (std::vector<std::string>{
                "src/compiler/plural/ is a directory inside a room",
                "src/loose.cpp lies outside every room",
                "model/language.h includes <go/x.h>: \"go\" is not below \"model\"",
                "src/translate/ is not a room of the map",
                "src/watch/ of the map is missing",
            }));
}

// --- The room libraries of CMakeLists.txt ---

// One command of a CMake file: its name and its arguments, split at white space (quotes
// removed; a parenthesised argument's words are arguments too). Comments are dropped.
struct CMakeCommand {
  std::string name;
  std::vector<std::string> args;
};
std::vector<CMakeCommand> cmakeCommands(const std::string& text) {
  std::vector<CMakeCommand> commands;
  size_t i = 0;
  const size_t n = text.size();
  auto skipComment = [&] {
    while (i < n && text[i] != '\n') ++i;
  };
  while (i < n) {
    char c = text[i];
    if (c == '#') {
      skipComment();
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = i;
      while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      CMakeCommand command{text.substr(start, i - start), {}};
      while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
      if (i >= n || text[i] != '(') continue;
      ++i;
      int depth = 1;
      std::string word;
      auto endWord = [&] {
        if (!word.empty()) command.args.push_back(word);
        word.clear();
      };
      while (i < n && depth > 0) {
        char a = text[i];
        if (a == '"') {
          for (++i; i < n && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < n) ++i;
            word += text[i];
          }
          ++i;
          continue;
        }
        if (a == '#') {
          endWord();
          skipComment();
          continue;
        }
        if (a == '(' || a == ')') {
          endWord();
          depth += a == '(' ? 1 : -1;
        } else if (std::isspace(static_cast<unsigned char>(a))) {
          endWord();
        } else {
          word += a;
        }
        ++i;
      }
      endWord();
      commands.push_back(std::move(command));
    } else {
      ++i;
    }
  }
  return commands;
}

// The library of a room: zavrin_<room>, but zavrin_cli for main (the binary's own main.cpp
// stays outside it).
std::string roomLibrary(const std::string& room) {
  return room == "main" ? "zavrin_cli" : "zavrin_" + room;
}
std::optional<std::string> libraryRoom(const std::string& library) {
  for (const auto& [room, below] : allowedIncludes()) {
    if (roomLibrary(room) == library) return room;
  }
  return std::nullopt;
}

// The faults of a CMakeLists.txt against the map. A room's library is declared by
// zavrin_room(<library> src/<room> <links>...) or add_library(<library> ...); its links are
// those of zavrin_room and of target_link_libraries(<library> ...). Every room of the map
// has a library; a library links only the libraries of rooms below its room, and through
// them reaches each of those (so the map and the links say the same). The rooms' test
// binaries, foreach(room ...), are built for every room of the map.
std::vector<std::string> cmakeFaults(const std::string& cmakeLists) {
  std::vector<std::string> faults;
  const auto& rooms = allowedIncludes();
  std::set<std::string> declared;
  std::map<std::string, std::vector<std::string>> links;  // room -> linked rooms, in order
  std::optional<std::set<std::string>> testedRooms;
  for (const CMakeCommand& command : cmakeCommands(cmakeLists)) {
    if (command.args.empty()) continue;
    std::optional<std::string> room = libraryRoom(command.args[0]);
    size_t firstLink = 0;
    if (command.name == "foreach" && command.args[0] == "room") {
      testedRooms.emplace(command.args.begin() + 1, command.args.end());
    } else if (room && command.name == "add_library") {
      declared.insert(*room);
    } else if (room && command.name == "zavrin_room") {
      declared.insert(*room);
      if (command.args.size() < 2 || command.args[1] != "src/" + *room) {
        faults.push_back("CMakeLists.txt: " + command.args[0] + " is not built from src/" + *room);
      }
      firstLink = 2;
    } else if (room && command.name == "target_link_libraries") {
      firstLink = 1;
    }
    if (!room || firstLink == 0) continue;
    for (size_t a = firstLink; a < command.args.size(); ++a) {
      std::optional<std::string> linked = libraryRoom(command.args[a]);
      if (!linked || *linked == *room) continue;
      links[*room].push_back(*linked);
      if (rooms.at(*room).count(*linked) == 0) {
        faults.push_back("CMakeLists.txt: " + roomLibrary(*room) + " links " + command.args[a] +
                         ": \"" + *linked + "\" is not below \"" + *room + "\"");
      }
    }
  }
  for (const auto& [room, below] : rooms) {
    if (declared.count(room) == 0) {
      faults.push_back("CMakeLists.txt: room \"" + room + "\" has no library " + roomLibrary(room));
      continue;
    }
    std::set<std::string> reached;
    std::vector<std::string> pending = links[room];
    while (!pending.empty()) {
      std::string next = pending.back();
      pending.pop_back();
      if (!reached.insert(next).second) continue;
      for (const std::string& further : links[next]) pending.push_back(further);
    }
    for (const std::string& lower : below) {
      if (reached.count(lower) == 0) {
        faults.push_back("CMakeLists.txt: " + roomLibrary(room) + " does not reach " +
                         roomLibrary(lower) + ", which the map puts below \"" + room + "\"");
      }
    }
    const std::vector<std::string>& direct = links[room];
    for (const std::string& r : reached) {
      // An upward link of its own is reported above.
      if (below.count(r) == 0 && r != room &&
          std::find(direct.begin(), direct.end(), r) == direct.end()) {
        faults.push_back("CMakeLists.txt: " + roomLibrary(room) + " reaches " + roomLibrary(r) +
                         ", which is not below \"" + room + "\"");
      }
    }
  }
  if (!testedRooms) {
    faults.push_back("CMakeLists.txt: no foreach(room ...) builds the rooms' tests");
  } else {
    for (const auto& [room, below] : rooms) {
      if (testedRooms->count(room) == 0) {
        faults.push_back("CMakeLists.txt: the tests of room \"" + room + "\" are not built");
      }
    }
  }
  return faults;
}

TEST(IncludeDirection, RoomLibrariesLinkOnlyRoomsBelowThem) {
  std::string cmakeLists = readFile(fs::path(ZAVRIN_SOURCE_DIR) / "CMakeLists.txt");
  ASSERT_FALSE(cmakeLists.empty());
  std::vector<std::string> faults = cmakeFaults(cmakeLists);
  EXPECT_TRUE(faults.empty()) << lines(faults);
}

TEST(IncludeDirection, CMakeFaultsNameTheLibraryAndTheLink) {
  // The rooms as CMakeLists.txt declares them; each case changes one part.
  const std::string good =
      "# One library per room; zavrin_room(zavrin_go src/go) in a comment is no declaration.\n"
      "function(zavrin_room name dir)\n"
      "  target_link_libraries(${name} PUBLIC ${ARGN})\n"
      "endfunction()\n"
      "zavrin_room(zavrin_text src/text PkgConfig::YAML TBB::tbb)\n"
      "zavrin_room(zavrin_model src/model zavrin_text OpenSSL::Crypto)\n"
      "zavrin_room(zavrin_compiler src/compiler zavrin_model)\n"
      "zavrin_room(zavrin_format src/format zavrin_model \"PkgConfig::ZLIB\")\n"
      "zavrin_room(zavrin_go src/go zavrin_compiler\n"
      "            zavrin_format)  # the two side by side\n"
      "zavrin_room(zavrin_execute src/execute zavrin_go $<$<CONFIG:Release>:-O3>)\n"
      "zavrin_room(zavrin_watch src/watch zavrin_execute)\n"
      "add_library(zavrin_cli STATIC ${MAIN_SOURCES})\n"
      "target_link_libraries(zavrin_cli PUBLIC zavrin_watch)\n"
      "target_link_libraries(zavrin PRIVATE zavrin_cli)\n"
      "foreach(room text model compiler format go execute watch main)\n"
      "  target_link_libraries(${room}_tests PRIVATE zavrin_${room} GTest::gtest)\n"
      "endforeach()\n";
  auto with = [&](const std::string& from, const std::string& to) {
    std::string changed = good;
    size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
  };
  struct Case {
    std::string what;
    std::string cmakeLists;
    std::vector<std::string> faults;
  };
  const std::vector<Case> cases = {
      {"as declared", good, {}},
      {"an upward link",
       with("src/compiler zavrin_model", "src/compiler zavrin_model zavrin_format"),
       {"CMakeLists.txt: zavrin_compiler links zavrin_format: \"format\" is not below "
        "\"compiler\""}},
      {"an upward link by target_link_libraries",
       with("zavrin_cli PUBLIC zavrin_watch)",
            "zavrin_cli PUBLIC zavrin_watch)\n"
            "target_link_libraries(zavrin_format PRIVATE zavrin_compiler)"),
       {"CMakeLists.txt: zavrin_format links zavrin_compiler: \"compiler\" is not below "
        "\"format\""}},
      {"an upward link reached through a lower room",
       with("src/model zavrin_text", "src/model zavrin_text zavrin_compiler"),
       {"CMakeLists.txt: zavrin_model links zavrin_compiler: \"compiler\" is not below "
        "\"model\"",
        "CMakeLists.txt: zavrin_format reaches zavrin_compiler, which is not below \"format\""}},
      {"a room without a library",
       with("add_library(zavrin_cli STATIC ${MAIN_SOURCES})\n", ""),
       {"CMakeLists.txt: room \"main\" has no library zavrin_cli"}},
      {"a lower room not linked",
       with("src/compiler zavrin_model)", "src/compiler)"),
       {"CMakeLists.txt: zavrin_compiler does not reach zavrin_model, which the map puts below "
        "\"compiler\"",
        "CMakeLists.txt: zavrin_compiler does not reach zavrin_text, which the map puts below "
        "\"compiler\""}},
      {"a library built from another room",
       with("zavrin_go src/go zavrin_compiler", "zavrin_go src/compiler zavrin_compiler"),
       {"CMakeLists.txt: zavrin_go is not built from src/go"}},
      {"a room's tests not built",
       with("go execute watch main)", "go execute main)"),
       {"CMakeLists.txt: the tests of room \"watch\" are not built"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults = cmakeFaults(c.cmakeLists);
    std::sort(faults.begin(), faults.end());
    std::vector<std::string> expected = c.faults;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(faults, expected) << c.what;
  }
}

}  // namespace
}  // namespace zavrin::e2e
