// Device1: what the device is and how it is reached.
#include "bus/BusReplies.h"
#include "bus/DeviceObject.h"
#include "bus/Interfaces.h"
#include "hid/SupportedDeviceFile.h"
#include "hid/SupportedDevices.h"

namespace marlo::bus {
namespace {

int GetProduct(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
               void* userdata, sd_bus_error*) {
    const uint16_t code = ObjectOf(userdata).driver().identity().productCode;
    return sd_bus_message_append(reply, "s", hid::SupportedDeviceFile::ProductName(code).c_str());
}

int GetName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
            void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", ObjectOf(userdata).description().name.c_str());
}

int GetConnected(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                 void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", ObjectOf(userdata).driver().connected() ? 1 : 0);
}

int GetLink(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
            void* userdata, sd_bus_error*) {
    DeviceObject& object = ObjectOf(userdata);
    const char* link = object.headset() != nullptr        ? "usb"
                       : object.driver().receiver()       ? "receiver"
                                                          : "cable";
    return sd_bus_message_append(reply, "s", link);
}

int GetFirmware(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "q", ObjectOf(userdata).driver().firmwareVersion());
}

constexpr uint64_t kEmits = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

}  // namespace

const sd_bus_vtable kDeviceVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Product", "s", GetProduct, 0, kEmits),
    SD_BUS_PROPERTY("Name", "s", GetName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Connected", "b", GetConnected, 0, kEmits),
    SD_BUS_PROPERTY("Link", "s", GetLink, 0, kEmits),
    SD_BUS_PROPERTY("FirmwareVersion", "q", GetFirmware, 0, kEmits),
    SD_BUS_VTABLE_END,
};

}  // namespace marlo::bus
