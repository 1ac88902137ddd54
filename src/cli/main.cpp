/*
 * Hands the words after the program name, with the standard streams, to RunKavo.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/kavo_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kavo::cli::RunKavo(args, std::cin, std::cout, std::cerr);
}
