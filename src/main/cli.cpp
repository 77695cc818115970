#include "main/cli.h"

#include <cstdio>

namespace zavrin::cli {

int run(int, char**) {
  std::fputs("zavrin: the command line is not built yet\n", stderr);
  return 1;
}

}  // namespace zavrin::cli
