// The help text: the program name, the two modes and the flag listing with its three
// section headings. Printed for --help and after a malformed command line.
#pragma once

#include <string>
#include <string_view>

#include "main/command_line.h"

namespace zavrin::cli {

// The invoked program name without its directories ("/usr/bin/zavrin" gives "zavrin";
// "/" and "\" both separate directories).
std::string programBaseName(std::string_view invoked);

// Everything the help printer writes, ending in an empty line.
std::string helpText(std::string_view invokedName, const CommandLine& commandLine);

}  // namespace zavrin::cli
