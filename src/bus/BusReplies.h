#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>

namespace marlo::bus {

class DeviceObject;

// A refusal: the error `name` with a sentence for a person (sd-bus sends it as the reply).
int Refuse(sd_bus_error* error, const char* name, const std::string& sentence);
// The device object a handler serves.
inline DeviceObject& ObjectOf(void* userdata) { return *static_cast<DeviceObject*>(userdata); }
// The byte a property's Set carries into `out`: 0 when it is at most `high`, else the
// OutOfRange refusal (or sd-bus's own error) as a negative number.
int ReadByte(sd_bus_message* value, const char* property, int high, sd_bus_error* error,
             uint8_t& out);
// 0 while the device is connected, else the NotConnected refusal.
int RefuseUnlessConnected(DeviceObject& object, sd_bus_error* error);

}  // namespace marlo::bus
