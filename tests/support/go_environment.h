// The one offline Go environment of every test that runs the Go toolchain: no module proxy,
// no toolchain download, no user or workspace settings, and the caches where the caller says.
// Used by go_support.h (end-to-end runs) and go_module_check.h (builds of generated code).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace zavrin::test_support {

inline bool haveGo() { return std::system("command -v go >/dev/null 2>&1") == 0; }

// The variables, as "NAME=value", of a go command whose build cache is `cache`, whose GOPATH
// is `gopath` and whose HOME is `home` (so nothing outside the test's own directories).
inline std::vector<std::string> offlineGoEnvironment(const std::string& cache,
                                                     const std::string& gopath,
                                                     const std::string& home) {
  return {"GOPROXY=off", "GOFLAGS=-mod=mod", "GOTOOLCHAIN=local", "GOENV=off", "GOWORK=off",
          "GOCACHE=" + cache, "GOPATH=" + gopath, "HOME=" + home};
}

}  // namespace zavrin::test_support
