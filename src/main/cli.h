// The command line front end: flags, the settings file, mode selection, the help text,
// the report and the exit status. main() only forwards to run().
#pragma once

namespace zavrin::cli {

// Runs the whole program; returns the exit status (0 success, 1 failure, 2 bad usage).
int run(int argc, char** argv);

}  // namespace zavrin::cli
