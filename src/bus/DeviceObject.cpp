#include "bus/DeviceObject.h"

#include <algorithm>

#include "bus/BusNames.h"
#include "bus/Interfaces.h"
#include "devices/HeadsetDriver.h"
#include "devices/KeyboardDriver.h"
#include "platform/DebugOutput.h"

namespace marlo::bus {

namespace {

// Which properties a change touches (none named: every property of the interface).
struct ChangeRoute {
    uint32_t changes;
    const char* interface;
    std::vector<const char*> properties;
};
const std::vector<ChangeRoute>& Routes() {
    using namespace devices;
    static const std::vector<ChangeRoute> routes = {
        {kChangeConnection | kChangeLink | kChangeFirmware, kDeviceInterface, {}},
        {kChangeProfile, kProfilesInterface, {}},
        {kChangeLighting | kChangeProfile, kLightingInterface, {}},
        {kChangeSettings | kChangeProfile, kKeyboardInterface,
         {"PollingRate", "RepeatRate", "WindowsKeyLock"}},
        {kChangeKeys | kChangeProfile, kKeyboardInterface, {"Assignments"}},
        {kChangeAudio | kChangeProfile, kHeadsetInterface, {}},
    };
    return routes;
}

}  // namespace

DeviceObject::DeviceObject(sd_bus* bus, DeviceDescription description,
                           devices::DeviceDriver& driver, std::function<void()> wake)
    : bus_(bus),
      description_(std::move(description)),
      path_(std::string(kRootPath) + "/" + description_.objectName),
      driver_(driver),
      keyboard_(dynamic_cast<devices::KeyboardDriver*>(&driver)),
      headset_(dynamic_cast<devices::HeadsetDriver*>(&driver)) {
    Serve(kDeviceInterface, kDeviceVtable);
    Serve(kProfilesInterface, kProfilesVtable);
    if (keyboard_ != nullptr || headset_ != nullptr) {
        Serve(kLightingInterface, kLightingVtable);
    }
    if (keyboard_ != nullptr) {
        Serve(kKeyboardInterface, kKeyboardVtable);
    }
    if (headset_ != nullptr) {
        Serve(kHeadsetInterface, kHeadsetVtable);
    }
    listenToken_ = driver_.changes().Listen([this, wake = std::move(wake)](uint32_t changes) {
        if (pending_.fetch_or(changes) == 0) {
            wake();
        }
    });
}

DeviceObject::~DeviceObject() {
    driver_.changes().Forget(listenToken_);
}

void DeviceObject::Serve(const char* interface, const sd_bus_vtable* table) {
    sd_bus_slot* slot = nullptr;
    const int r = sd_bus_add_object_vtable(bus_, &slot, path_.c_str(), interface, table, this);
    if (r < 0) {
        platform::DebugOutput::Printf("bus: %s cannot serve %s (error %d)", path_.c_str(),
                                      interface, -r);
        return;
    }
    slots_.emplace_back(slot);
    interfaces_.emplace_back(interface);
}

void DeviceObject::EmitChanges() {
    const uint32_t changes = pending_.exchange(0);
    if (changes == 0) {
        return;
    }
    for (const ChangeRoute& route : Routes()) {
        if ((changes & route.changes) == 0 ||
            std::find(interfaces_.begin(), interfaces_.end(), route.interface) ==
                interfaces_.end()) {
            continue;
        }
        // No names: every property of the interface that announces its changes.
        std::vector<char*> names;
        for (const char* property : route.properties) {
            names.push_back(const_cast<char*>(property));
        }
        names.push_back(nullptr);
        sd_bus_emit_properties_changed_strv(bus_, path_.c_str(), route.interface,
                                            route.properties.empty() ? nullptr : names.data());
    }
}

}  // namespace marlo::bus
