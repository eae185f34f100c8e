# SPDX-License-Identifier: MIT
# Fails the first run after the file FORMAT_DEMO_FAIL_ONCE names is gone,
# making it, and passes every later one: a repeat that fails, as a race
# does, for the control contention-fails-on-a-failing-repeat. Without the
# variable it has nothing to check.

if(DEFINED ENV{FORMAT_DEMO_FAIL_ONCE} AND NOT EXISTS "$ENV{FORMAT_DEMO_FAIL_ONCE}")
    file(WRITE "$ENV{FORMAT_DEMO_FAIL_ONCE}" "")
    check_failed("failing once, as FORMAT_DEMO_FAIL_ONCE asks")
endif()
check_held("no failure asked for, or given already")
