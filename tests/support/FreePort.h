#pragma once

#include <cstdint>

namespace marlo::test {

// A loopback TCP port nothing listens on now (the system's choice).
uint16_t FreeLoopbackPort();

}  // namespace marlo::test
