#include "zelto_invoke/invoke.hpp"

int main(int argc, char** argv) {
  return zelto_invoke::main(argc, argv, zelto_invoke::real_application);
}
