#pragma once

#include <systemd/sd-bus.h>

#include <string>

namespace marlo::bus {

class DeviceObject;

// A refusal: the error `name` with a sentence for a person (sd-bus sends it as the reply).
int Refuse(sd_bus_error* error, const char* name, const std::string& sentence);
// The device object a handler serves.
inline DeviceObject& ObjectOf(void* userdata) { return *static_cast<DeviceObject*>(userdata); }
// 0 while the device is connected, else the NotConnected refusal.
int RefuseUnlessConnected(DeviceObject& object, sd_bus_error* error);

}  // namespace marlo::bus
