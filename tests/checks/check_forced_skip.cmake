# SPDX-License-Identifier: MIT
# Skips where FORMAT_DEMO_FORCE_SKIP is set, as a test does for want of
# something on the machine: the control skips-fail-in-a-check runs it so,
# and with FORMAT_DEMO_FAIL_ON_SKIP the skip must fail. Otherwise it has
# nothing to check.

if(DEFINED ENV{FORMAT_DEMO_FORCE_SKIP})
    skip_test("forced (FORMAT_DEMO_FORCE_SKIP), to show what a skip comes to here")
endif()
check_held("no skip forced")
