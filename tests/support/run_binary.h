// Helpers of the end-to-end tests: temporary directories (support/temp_dir.h), whole files
// (support/files.h), file snapshots, and running the zavrin binary as a child process with
// its own working directory, extra environment (for preloaded fault libraries), file-size
// limit and a timeout.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zavrin::test_support {

namespace fs = std::filesystem;

// Every regular file below `root`, by relative path, with its content.
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readFile(e.path());
  return files;
}

inline void restore(const fs::path& root, const std::map<std::string, std::string>& files) {
  fs::remove_all(root);
  fs::create_directories(root);
  for (const auto& [name, bytes] : files) writeFile(root / name, bytes);
}

// Where the child's standard output goes: collected, a device that is always full, a
// closed descriptor, or a pipe whose reader has gone away.
enum class StdoutTo { Captured, DevFull, Closed, BrokenPipe };

struct RunOptions {
  fs::path cwd;
  StdoutTo stdoutTo = StdoutTo::Captured;
  std::vector<std::string> env;  // extra NAME=VALUE entries
  rlim_t fileSizeLimit = RLIM_INFINITY;
  int timeoutSeconds = 60;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  long peakRssKb = 0;  // the child's peak resident set size
};

// A child started by startBinary: its process and the read ends of its stdout and stderr.
struct StartedBinary {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

// Starts `binary` with `args`; stdout and stderr go to separate pipes (stdout as
// `options.stdoutTo` says).
inline StartedBinary startBinary(const std::string& binary, const std::vector<std::string>& args,
                                 const RunOptions& options) {
  // putenv and execv take writable strings: copies of our own, made before the fork.
  std::vector<std::string> env = options.env;
  std::vector<std::string> argvStrings{binary};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  int outPipe[2], errPipe[2], brokenPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(brokenPipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    switch (options.stdoutTo) {
      case StdoutTo::Captured:
        dup2(outPipe[1], 1);
        break;
      case StdoutTo::DevFull: {
        int full = open("/dev/full", O_WRONLY);
        if (full < 0) _exit(127);
        dup2(full, 1);
        close(full);
        break;
      }
      case StdoutTo::Closed:
        close(1);
        break;
      case StdoutTo::BrokenPipe:
        dup2(brokenPipe[1], 1);
        break;
    }
    // A SIGPIPE ignored by the test runner would be inherited; the child starts as a shell
    // would start it.
    signal(SIGPIPE, SIG_DFL);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    close(brokenPipe[0]);
    close(brokenPipe[1]);
    if (options.fileSizeLimit != RLIM_INFINITY) {
      rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (std::string& e : env) putenv(e.data());
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  close(brokenPipe[0]);
  close(brokenPipe[1]);
  return {pid, outPipe[0], errPipe[0]};
}

// Collects the output of a started child until it ends (killing it after
// `timeoutSeconds`), with `already` holding what was read from it before.
inline RunResult finishBinary(StartedBinary child, int timeoutSeconds, RunResult already = {}) {
  RunResult result = std::move(already);
  pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child.pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  rusage usage{};
  wait4(child.pid, &status, 0, &usage);
  result.peakRssKb = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Runs `binary` with `args`; stdout and stderr are collected separately.
inline RunResult runBinary(const std::string& binary, const std::vector<std::string>& args,
                           const RunOptions& options) {
  StartedBinary child = startBinary(binary, args, options);
  if (child.pid < 0) return {};
  return finishBinary(child, options.timeoutSeconds);
}

inline RunResult runZavrin(const std::vector<std::string>& args, const RunOptions& options) {
  return runBinary(ZAVRIN_BINARY, args, options);
}

}  // namespace zavrin::test_support
