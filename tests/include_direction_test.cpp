// The rooms of src/ include only themselves and the rooms below them: every
// `#include "<room>/..."` line of every file of src/<room>/ is read and checked against the
// map below (the same as the libraries' links in CMakeLists.txt and ARCHITECTURE.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;

// Each room and the rooms it may include besides itself, lowest first. compiler and format
// stand side by side: neither includes the other.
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

// The faults of one file of `room`: one line per include of a room above it, of a room that
// does not exist, or of the tests' helpers ("support/") outside a test.
std::vector<std::string> includeFaults(const std::string& room, const std::string& fileName,
                                       const std::string& content) {
  std::vector<std::string> faults;
  const auto& rooms = allowedIncludes();
  const bool isTest = fileName.ends_with("_test.cpp");
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
    size_t open = line.find('"', start);
    if (open == std::string::npos) continue;  // <system> headers
    size_t close = line.find('"', open + 1);
    std::string path = line.substr(open + 1, close == std::string::npos ? close : close - open - 1);
    size_t slash = path.find('/');
    std::string target = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string where = room + "/" + fileName + " includes \"" + path + "\": ";
    if (target == room) continue;
    if (target == "support") {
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

TEST(IncludeDirection, EveryRoomIncludesOnlyRoomsBelowIt) {
  const fs::path src = fs::path(ZAVRIN_SOURCE_DIR) / "src";
  std::vector<std::string> faults;
  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(src)) {
    std::string room = entry.path().filename().string();
    if (!entry.is_directory()) continue;
    if (allowedIncludes().count(room) == 0) {
      faults.push_back("src/" + room + "/ is not a room of the map");
      continue;
    }
    seen.insert(room);
    for (const auto& file : fs::directory_iterator(entry.path())) {
      std::ifstream in(file.path(), std::ios::binary);
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::string& f : includeFaults(room, file.path().filename().string(), content)) {
        faults.push_back(std::move(f));
      }
    }
  }
  EXPECT_EQ(seen.size(), allowedIncludes().size()) << "a room of the map has no directory";
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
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
      {"compiler", "x.cpp", "#include <re2/re2.h>\n#include \"compiler/x.h\"\n", {}},
      {"text", "utf8.cpp", "#include \"model/language.h\"\n",
       {"text/utf8.cpp includes \"model/language.h\": \"model\" is not below \"text\""}},
      {"compiler", "a.cpp", "  #include \"format/dictionary_file.h\"\n",
       {"compiler/a.cpp includes \"format/dictionary_file.h\": \"format\" is not below "
        "\"compiler\""}},
      {"go", "b.h", "#include \"translate/language.h\"\n#include \"loose.h\"\n",
       {"go/b.h includes \"translate/language.h\": no room \"translate\"",
        "go/b.h includes \"loose.h\": no room \"\""}},
      {"go", "go_writer_test.cpp", "#include \"support/temp_dir.h\"\n", {}},
      {"go", "go_writer.cpp", "#include \"support/temp_dir.h\"\n",
       {"go/go_writer.cpp includes \"support/temp_dir.h\": the tests' helpers are for tests "
        "only"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(includeFaults(c.room, c.file, c.content), c.faults) << c.room << "/" << c.file;
  }
}

}  // namespace
}  // namespace zavrin::e2e
