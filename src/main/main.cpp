/*
 * Hands the arguments to run(), whose result becomes the exit status.
 */
#include "main/cli.h"

int main(int argc, char** argv) {
  return zavrin::cli::run(argc, argv);
}
