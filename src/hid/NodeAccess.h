#pragma once

#include <string>

namespace marlo::hid {

// A device node this user may not open, said so that a person can mend it: the package's
// udev rule is what gives the person at the seat the keyboard's and the headset's nodes.
class NodeAccess {
  public:
    // Whether an open's error means "not allowed" (rather than gone or busy).
    static bool IsRefusal(int error);
    // "/dev/hidraw1 may not be opened by this user: …" (English; for programs' output).
    static std::string RefusalText(const std::string& node);
};

}  // namespace marlo::hid
