#include "bus/BusReplies.h"

#include "bus/BusNames.h"
#include "bus/DeviceObject.h"

namespace marlo::bus {

int Refuse(sd_bus_error* error, const char* name, const std::string& sentence) {
    return sd_bus_error_set(error, name, sentence.c_str());
}

int RefuseUnlessConnected(DeviceObject& object, sd_bus_error* error) {
    if (object.driver().connected()) {
        return 0;
    }
    return Refuse(error, kErrorNotConnected,
                  "The " + object.description().objectName + " is not connected.");
}

}  // namespace marlo::bus
