// Test helper: compiles generated Go packages with the local Go toolchain, offline. The
// directory becomes module example.com/app, whose go.mod points the runtime package's
// import path at a stub declaring only TransIndex, so no network and no real package.
#pragma once

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "go/go_writer.h"
#include "support/go_environment.h"

namespace zavrin::test_support {

// Runs `command` through the shell; returns its exit status and its output.
inline std::pair<int, std::string> runShell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  return {pclose(pipe), output};
}

// Writes go.mod and the stub runtime package under `root` (which ends with "/").
inline void writeGoModuleWithStub(const std::string& root) {
  const std::string importPath(go::kTranslatePackageImportPath);
  auto write = [](const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  };
  write(root + "go.mod", "module example.com/app\n\ngo 1.19\n\nrequire " + importPath +
                             " v0.0.0\n\nreplace " + importPath + " => ./stub\n");
  write(root + "stub/go.mod", "module " + importPath + "\n\ngo 1.19\n");
  write(root + "stub/translate.go", "package translate\n\ntype TransIndex uint32\n");
}

// `go build ./...` in `root`, offline, with its caches inside `root`.
inline std::pair<int, std::string> goBuildAll(const std::string& root) {
  std::string env;
  for (const std::string& variable : offlineGoEnvironment(root + "cache", root + "gopath", root)) {
    env += " '" + variable + "'";
  }
  return runShell("cd '" + root + "' && env" + env + " go build ./...");
}

}  // namespace zavrin::test_support
