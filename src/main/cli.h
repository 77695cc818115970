// The command line front end: flags, the settings file, mode selection, the help text,
// the report and the exit status. main() only forwards to run(); runWith() does the same
// work on given arguments and streams, so that it can be tested.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zavrin::cli {

// Exit statuses of the program.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a failed run, and after the help text
inline constexpr int kExitUsage = 2;    // a malformed command line

// Runs the whole program; returns the exit status.
int run(int argc, char** argv);

// `invokedName` is the program name as invoked, `args` the arguments after it. Results go
// to `out`, the help text and the front end's own messages to `err`.
int runWith(std::string_view invokedName, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err);

// Writes the default settings file into the working directory; returns the exit status.
int createSettingsFile(std::ostream& err);

}  // namespace zavrin::cli
