#include "hid/NodeAccess.h"

#include <cerrno>

namespace marlo::hid {

bool NodeAccess::IsRefusal(int error) {
    return error == EACCES || error == EPERM;
}

std::string NodeAccess::RefusalText(const std::string& node) {
    return node +
           " may not be opened by this user: the package's udev rule (70-marlo-gear.rules) "
           "gives the person at the seat the keyboard and the headset; install the package, "
           "then plug the device in again";
}

}  // namespace marlo::hid
