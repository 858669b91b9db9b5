#include "bus/BusReplies.h"

#include "bus/BusNames.h"
#include "bus/DeviceObject.h"

namespace marlo::bus {

int Refuse(sd_bus_error* error, const char* name, const std::string& sentence) {
    return sd_bus_error_set(error, name, sentence.c_str());
}

int ReadByte(sd_bus_message* value, const char* property, int high, sd_bus_error* error,
             uint8_t& out) {
    if (const int r = sd_bus_message_read(value, "y", &out); r < 0) {
        return r;
    }
    if (out <= high) {
        return 0;
    }
    return Refuse(error, kErrorOutOfRange,
                  std::string(property) + " is 0 to " + std::to_string(high) + "; " +
                      std::to_string(out) + " is out of range.");
}

int RefuseUnlessConnected(DeviceObject& object, sd_bus_error* error) {
    if (object.driver().connected()) {
        return 0;
    }
    return Refuse(error, kErrorNotConnected,
                  "The " + object.description().objectName + " is not connected.");
}

}  // namespace marlo::bus
