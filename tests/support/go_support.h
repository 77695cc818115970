// Running the Go toolchain from the end-to-end tests: offline (no module proxy, Debian's copy
// of golang.org/x/text), with the build cache in the build directory so that x/text is
// compiled once for all tests, and with modules pointed at the runtime of this tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/go_environment.h"
#include "support/run_binary.h"

namespace zavrin::test_support {

// Debian's golang-golang-x-text-dev; the runtime's only dependency outside the standard library.
inline constexpr const char* kOfflineXText = "/usr/share/gocode/src/golang.org/x/text";

// The runtime module's source in this tree.
inline fs::path runtimeSourceDir() { return fs::path(ZAVRIN_SOURCE_DIR) / "runtime/go"; }

// The build directory, where the zavrin binary is.
inline fs::path buildDir() { return fs::path(ZAVRIN_BINARY).parent_path(); }

// Runs `go args...` in `module`; GOPATH and HOME stay inside `scratch`.
inline RunResult runGo(const std::vector<std::string>& args, const fs::path& module,
                       const fs::path& scratch, std::vector<std::string> extraEnv = {}) {
  RunOptions options;
  options.cwd = module;
  options.env = offlineGoEnvironment((buildDir() / "go-cache").string(),
                                     (scratch / "gopath").string(), scratch.string());
  for (auto& e : extraEnv) options.env.push_back(std::move(e));
  options.timeoutSeconds = 240;
  std::string command = "exec go";
  for (const auto& a : args) command += " '" + a + "'";
  return runBinary("/bin/sh", {"-c", command}, options);
}

// Makes `module` take zavrin.dev/translate from `runtime` and golang.org/x/text from
// Debian's copy, whatever its go.mod said before.
inline void useRuntime(const fs::path& module, const fs::path& runtime, const fs::path& scratch) {
  RunResult edit = runGo({"mod", "edit", "-replace=zavrin.dev/translate=" + runtime.string(),
                          "-replace=golang.org/x/text=" + std::string(kOfflineXText)},
                         module, scratch);
  ASSERT_EQ(edit.status, 0) << edit.out << edit.err;
}

}  // namespace zavrin::test_support
