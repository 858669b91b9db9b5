#include "SdkService.h"

#include <vector>

#include "DeviceList.h"
#include "LanguageSettings.h"
#include "devices/HeadsetDriver.h"
#include "devices/KeyboardDriver.h"
#include "pages/ZentrixUSBDevice.h"
#include "platform/DebugOutput.h"
#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"
#include "sdk/SdkHeadset.h"
#include "sdk/SdkKeyboard.h"

namespace marlo::app {

SdkService::~SdkService() {
    Stop();
}

// A key refers to its store: the store lives as long as the key.
bool SdkService::SavedOn() {
    const platform::SettingsStore store = platform::SettingsStore::UserStore();
    const auto key = store.OpenKey(LanguageSettings::kKey);
    return key && key->ReadDword(kOnValue).value_or(0) != 0;
}

std::string SdkService::SavedAddress() {
    const platform::SettingsStore store = platform::SettingsStore::UserStore();
    const auto key = store.OpenKey(LanguageSettings::kKey);
    return key ? key->ReadString(kAddressValue).value_or(kDefaultAddress) : kDefaultAddress;
}

bool SdkService::SaveOn(bool on) {
    const platform::SettingsStore store = platform::SettingsStore::UserStore();
    const auto key = store.CreateKey(LanguageSettings::kKey);
    return key && key->WriteDword(kOnValue, on ? 1 : 0);
}

bool SdkService::Start(const std::string& address, std::string* error) {
    const auto parsed = sdk::SdkServer::Address::Parse(address, error);
    if (!parsed) {
        return false;
    }
    if (!server_.Start(*parsed, error)) {
        return false;
    }
    DevicesChanged();
    platform::DebugOutput::Printf("lighting SDK: serving at %s:%u", parsed->host.c_str(),
                                  server_.port());
    return true;
}

void SdkService::Stop() {
    server_.Stop();
    controllers_.clear();
}

void SdkService::DevicesChanged() {
    if (!server_.running()) {
        return;
    }
    std::vector<std::shared_ptr<sdk::SdkDevice>> offered;
    std::map<const devices::DeviceDriver*, std::shared_ptr<sdk::SdkDevice>> kept;
    for (const auto kind : {CDeviceList::kKeyboard, CDeviceList::kHeadset}) {
        for (pages::CZentrixUSBDevice* page : devices_.Devices(kind)) {
            devices::DeviceDriver& driver = page->deviceDriver();
            if (!driver.connected()) {
                continue;
            }
            std::shared_ptr<sdk::SdkDevice>& controller = kept[&driver];
            if (const auto known = controllers_.find(&driver); known != controllers_.end()) {
                controller = known->second;
            } else if (auto* keyboard = dynamic_cast<devices::KeyboardDriver*>(&driver)) {
                controller = std::make_shared<sdk::SdkKeyboard>(*keyboard);
            } else if (auto* headset = dynamic_cast<devices::HeadsetDriver*>(&driver)) {
                controller = std::make_shared<sdk::SdkHeadset>(*headset);
            }
            if (controller) {
                offered.push_back(controller);
            }
        }
    }
    controllers_ = std::move(kept);
    server_.SetDevices(std::move(offered));
}

}  // namespace marlo::app
