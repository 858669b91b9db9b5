#pragma once

#include <cstdlib>
#include <string_view>

namespace marlo::test {

// Whether a test runs under a booted kernel with its devices served through uhid
// (MARLO_TEST_UHID=1, set by the kernel suite's runner): then the simulator serves real hidraw
// nodes and the program reads the real /dev and /sys.
inline bool OnTheKernel() {
    const char* uhid = std::getenv("MARLO_TEST_UHID");
    return uhid != nullptr && std::string_view(uhid) == "1";
}

}  // namespace marlo::test
