#pragma once

#include <cstdint>
#include <string>

namespace marlo::sdk {

// The name lighting clients know a keyboard LED by ("Key: Escape", "Key: Number Pad 7"), from
// the key's factory assignment code; "Key: <code>" for a key without a common name.
std::string SdkKeyName(uint32_t code);

}  // namespace marlo::sdk
