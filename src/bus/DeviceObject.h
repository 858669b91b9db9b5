#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bus/BusHandles.h"
#include "devices/DeviceDriver.h"

namespace marlo::devices {
class KeyboardDriver;
class HeadsetDriver;
}  // namespace marlo::devices

namespace marlo::bus {

// What the program tells the bus of a device besides its driver.
struct DeviceDescription {
    std::string objectName;  // the last element of its object path ("keyboard")
    std::string name;        // what a person calls it ("Keyboard")
    std::filesystem::path userFolder;      // its profiles
    std::filesystem::path defaultProfile;  // its factory profile
    int profileKind = 0;                   // its kind of profile list
    // Its lighting modes' names, as marloctl prints them, in the order of its mode list.
    std::vector<std::string> modeNames;
};

// One device's object on the bus: the interfaces it serves (Device1 and Profiles1 always,
// Lighting1 for a device with lights, Keyboard1 or Headset1 by its product), all read from and
// written through the device's driver, which holds the one model. The object keeps no copy:
// it listens to the model's announcements and, on the bus thread, says which properties
// changed.
//
// Made, served and destroyed on the bus thread; the listener it gives the driver only marks
// what changed and wakes that thread.
class DeviceObject {
  public:
    DeviceObject(sd_bus* bus, DeviceDescription description, devices::DeviceDriver& driver,
                 std::function<void()> wake);
    ~DeviceObject();
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;

    const std::string& path() const { return path_; }
    const DeviceDescription& description() const { return description_; }
    // The interfaces it serves, for InterfacesAdded and InterfacesRemoved.
    const std::vector<std::string>& interfaces() const { return interfaces_; }
    // Says on the bus what the model announced since the last call (bus thread).
    void EmitChanges();
    // Whether the model announced something not yet said.
    bool changesPending() const { return pending_.load() != 0; }

    devices::DeviceDriver& driver() { return driver_; }
    // The product's own driver, or null.
    devices::KeyboardDriver* keyboard() { return keyboard_; }
    devices::HeadsetDriver* headset() { return headset_; }
    sd_bus* bus() { return bus_; }

  private:
    void Serve(const char* interface, const sd_bus_vtable* table);

    sd_bus* bus_;
    const DeviceDescription description_;
    const std::string path_;
    devices::DeviceDriver& driver_;
    devices::KeyboardDriver* keyboard_;
    devices::HeadsetDriver* headset_;
    std::vector<std::string> interfaces_;
    std::vector<SlotHandle> slots_;
    std::atomic<uint32_t> pending_{0};
    int listenToken_ = 0;
};

}  // namespace marlo::bus
