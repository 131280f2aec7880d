# The kill harness: plans run by zelto-invoke in a child killed with SIGKILL mid-way, then
# recovered and undone (also serves bench/fsops/crash).
add_executable(zelto-kill-harness tests/crash/kill_harness.cpp tests/crash/child.cpp
                                  tests/crash/fixture.cpp)
target_link_libraries(zelto-kill-harness PRIVATE zelto_desktop_lib)
zelto_warnings(zelto-kill-harness)
# Two tests, so that they run side by side: kills at random moments, and at every call of
# each mutating system call of a few steps.
add_test(NAME fsops.kill_random
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/kill_test.sh $<TARGET_FILE:zelto-kill-harness>
                 $<TARGET_FILE:zelto-invoke> --kills 100)
# Undos and recoveries killed, half of them while a tree moves back across the volumes.
add_test(NAME fsops.kill_undo
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/kill_test.sh $<TARGET_FILE:zelto-kill-harness>
                 $<TARGET_FILE:zelto-invoke> --kills 0 --undo-kills 24 --recover-kills 16
                 --big-mib 16)
add_test(NAME fsops.kill_syscalls
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/kill_test.sh $<TARGET_FILE:zelto-kill-harness>
                 $<TARGET_FILE:zelto-invoke> --kills 0 --strace some)

add_test(NAME cli.plans COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/plans_cli_test.sh
                                $<TARGET_FILE:zelto-invoke>)
# Hundreds of plan runs each, and strace slows every call it watches: on a loaded machine
# they need more than the suite's default limit.
set_tests_properties(fsops.kill_random fsops.kill_undo fsops.kill_syscalls cli.plans
                     PROPERTIES TIMEOUT 1500)
