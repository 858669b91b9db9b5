// Lighting1: the device's lighting effect, brightness, speed and colour, by the mode names
// marloctl prints.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "bus/BusNames.h"
#include "bus/BusReplies.h"
#include "bus/DeviceObject.h"
#include "bus/Interfaces.h"
#include "devices/HeadsetDriver.h"
#include "devices/KeyboardDriver.h"

namespace marlo::bus {
namespace {

constexpr uint8_t kHighestLevel = 4;  // brightness and speed are 0-4

profiles::LightInfo LightOf(DeviceObject& object) {
    if (object.keyboard() != nullptr) {
        return object.keyboard()->lightInfo();
    }
    return object.headset()->lightInfo();
}

// The lighting changed by `edit` in the model (announced at once), then into the profile and
// to the device on the driver's work thread, as the page's own pick goes.
int ChangeLight(DeviceObject& object, sd_bus_error* error,
                const std::function<void(profiles::LightInfo&)>& edit) {
    if (const int refused = RefuseUnlessConnected(object, error); refused < 0) {
        return refused;
    }
    profiles::LightInfo light = LightOf(object);
    edit(light);
    if (devices::KeyboardDriver* keyboard = object.keyboard()) {
        keyboard->SetLightInfo(light);
        keyboard->PostWrite(
            [keyboard] { return keyboard->TakeLightSettings(keyboard->lightInfo()) ? 1 : 0; }, {},
            "lighting");
    } else if (devices::HeadsetDriver* headset = object.headset()) {
        headset->SetLightInfo(light);
        headset->work().Post([headset] { headset->TakeLightSettings(headset->lightInfo()); }, {},
                             "lighting");
    }
    return 1;
}

int GetModes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
             void* userdata, sd_bus_error*) {
    int r = sd_bus_message_open_container(reply, 'a', "s");
    for (const std::string& name : ObjectOf(userdata).description().modeNames) {
        if (r >= 0) {
            r = sd_bus_message_append(reply, "s", name.c_str());
        }
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
}

int GetMode(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
            void* userdata, sd_bus_error*) {
    DeviceObject& object = ObjectOf(userdata);
    const auto& names = object.description().modeNames;
    const size_t item = LightOf(object).selectItem;
    const std::string name = item < names.size() ? names[item] : "mode-" + std::to_string(item);
    return sd_bus_message_append(reply, "s", name.c_str());
}

int SetMode(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
            void* userdata, sd_bus_error* error) {
    const char* wanted = nullptr;
    if (const int r = sd_bus_message_read(value, "s", &wanted); r < 0) {
        return r;
    }
    DeviceObject& object = ObjectOf(userdata);
    const auto& names = object.description().modeNames;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == wanted) {
            return ChangeLight(object, error, [i](profiles::LightInfo& light) {
                light.selectItem = static_cast<uint8_t>(i);
            });
        }
    }
    return Refuse(error, kErrorOutOfRange,
                  std::string("No lighting mode is called \"") + wanted +
                      "\"; the Modes property lists them.");
}

// Brightness and Speed: a byte of the lighting, 0-4.
template <uint8_t profiles::LightInfo::*Field>
int GetLevel(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
             void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "y", LightOf(ObjectOf(userdata)).*Field);
}

template <uint8_t profiles::LightInfo::*Field>
int SetLevel(sd_bus*, const char*, const char*, const char* property, sd_bus_message* value,
             void* userdata, sd_bus_error* error) {
    uint8_t level = 0;
    if (const int r = ReadByte(value, property, kHighestLevel, error, level); r < 0) {
        return r;
    }
    return ChangeLight(ObjectOf(userdata), error,
                       [level](profiles::LightInfo& light) { light.*Field = level; });
}

int GetColour(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
              void* userdata, sd_bus_error*) {
    const profiles::LightInfo light = LightOf(ObjectOf(userdata));
    return sd_bus_message_append(reply, "(yyy)", light.red, light.green, light.blue);
}

int SetColour(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
              void* userdata, sd_bus_error* error) {
    std::array<uint8_t, 3> rgb{};
    if (const int r = sd_bus_message_read(value, "(yyy)", &rgb[0], &rgb[1], &rgb[2]); r < 0) {
        return r;
    }
    return ChangeLight(ObjectOf(userdata), error, [rgb](profiles::LightInfo& light) {
        light.red = rgb[0];
        light.green = rgb[1];
        light.blue = rgb[2];
    });
}

constexpr uint64_t kEmits = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

}  // namespace

const sd_bus_vtable kLightingVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Modes", "as", GetModes, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Mode", "s", GetMode, SetMode, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("Brightness", "y", GetLevel<&profiles::LightInfo::light>,
                             SetLevel<&profiles::LightInfo::light>, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("Speed", "y", GetLevel<&profiles::LightInfo::speed>,
                             SetLevel<&profiles::LightInfo::speed>, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("Colour", "(yyy)", GetColour, SetColour, 0, kEmits),
    SD_BUS_VTABLE_END,
};

}  // namespace marlo::bus
