#include "BusPublisher.h"

#include "devices/DeviceModeList.h"
#include "devices/ModeNames.h"
#include "hid/SupportedDevices.h"
#include "pages/ZentrixUSBDevice.h"

namespace marlo::app {

namespace {

struct Kind {
    uint16_t cable;
    uint16_t receiver;
    const char* objectName;
    const char* name;
    int modeModel;    // its entry in the factory mode lists
    int profileKind;  // its kind of profile list
};

constexpr Kind kKinds[] = {
    {hid::kProductKeyboard, hid::kProductKeyboardReceiver, "keyboard", "Keyboard", 1, 1},
    {hid::kProductMouse, hid::kProductMouseReceiver, "mouse", "Mouse", 0, 2},
    {hid::kProductMousePad, hid::kProductMousePad, "mousepad", "Mouse pad", 2, 3},
    {hid::kProductHeadset, hid::kProductHeadset, "headset", "Headset", 3, 7},
};

const Kind* KindOf(uint16_t productCode) {
    for (const Kind& kind : kKinds) {
        if (kind.cable == productCode || kind.receiver == productCode) {
            return &kind;
        }
    }
    return nullptr;
}

}  // namespace

BusPublisher::BusPublisher(std::function<void()> activate) {
    service_.Start(std::move(activate));
}

void BusPublisher::Connected(pages::CZentrixUSBDevice& page, bool connected) {
    if (!serving()) {
        return;
    }
    const Kind* kind = KindOf(page.deviceDriver().identity().productCode);
    if (kind == nullptr) {
        return;
    }
    if (!connected) {
        service_.RemoveDevice(kind->objectName);
        return;
    }
    bus::DeviceDescription description;
    description.objectName = kind->objectName;
    description.name = kind->name;
    description.userFolder = page.UserDataFolder();
    description.defaultProfile = page.DefaultProfilePath();
    description.profileKind = kind->profileKind;
    description.modeNames = devices::ModeNames(devices::LoadDeviceModes(kind->modeModel)).names();
    service_.AddDevice(std::move(description), page.deviceDriver());
}

}  // namespace marlo::app
