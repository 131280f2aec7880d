#include "zelto_desktop_lib/entry.hpp"

#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" const std::byte zelto_shell_image_begin[];
extern "C" const std::byte zelto_shell_image_end[];

int main(int argc, char** argv) {
  // Arguments are compared as bytes, so text that is not valid UTF-8 can never crash the entry.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = zelto_desktop_lib::helper(args)) std::_Exit(*code);
  return zelto_desktop_lib::run(std::span(zelto_shell_image_begin, zelto_shell_image_end));
}
