// The desktop shell's shared object, carried in the executable's read-only data so that
// an update replaces one file and the shell can never be another version than the core.
#include <cstddef>

asm(R"(
  .section .rodata.zelto_shell_image, "a"
  .balign 64
  .globl zelto_shell_image_begin
zelto_shell_image_begin:
  .incbin ")" ZELTO_SHELL_IMAGE R"("
  .globl zelto_shell_image_end
zelto_shell_image_end:
  .previous
)");
