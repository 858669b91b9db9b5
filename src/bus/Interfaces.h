#pragma once

#include <systemd/sd-bus.h>

// The vtables of a device object's interfaces; their userdata is the DeviceObject.
namespace marlo::bus {

extern const sd_bus_vtable kDeviceVtable[];
extern const sd_bus_vtable kProfilesVtable[];
extern const sd_bus_vtable kLightingVtable[];
extern const sd_bus_vtable kKeyboardVtable[];
extern const sd_bus_vtable kHeadsetVtable[];

}  // namespace marlo::bus
