#include "sdk/SdkHeadset.h"

#include <algorithm>
#include <array>
#include <string>

#include "devices/HeadsetDriver.h"
#include "hid/HidPath.h"
#include "hid/HidrawNode.h"
#include "sdk/SdkLightModes.h"
#include "sdk/SdkProtocol.h"

namespace marlo::sdk {

namespace p = protocol;

namespace {

constexpr uint32_t kBright = p::kHasBrightness;
constexpr uint32_t kColours = p::kHasModeSpecificColour | p::kHasRandomColour;

// The headset's modes are the common effects.
constexpr std::array<SdkLightModes::Entry, 5> kModes{{
    {devices::DeviceDriver::kModeColourCycle, "Spectrum Cycle", p::kHasSpeed | kBright},
    {devices::DeviceDriver::kModeBreathing, "Breathing", p::kHasSpeed | kBright | kColours},
    {devices::DeviceDriver::kModeStatic, "Static", kBright | p::kHasModeSpecificColour},
    {devices::DeviceDriver::kModeBlink, "Flashing", p::kHasSpeed | kBright | kColours},
    {devices::DeviceDriver::kModeOff, "Off", 0},
}};

}  // namespace

SdkControllerData SdkHeadset::Describe() const {
    SdkControllerData d;
    d.type = p::kHeadset;
    d.name = "Marlo Headset";
    d.vendor = "Marlo";
    d.description = "Marlo USB headset, served by Marlo Gear";
    const std::string path = driver_.identity().devicePath;
    d.location = "HID: " + path;
    d.serial = hid::HidrawNode::ReadSerial(hid::HidPath::Root(path), hid::HidPath::NodeName(path));
    SdkLightModes::DescribeInto(d, kModes, driver_.ModeValues(), driver_.lightInfo(),
                                driver_.outsideColours());
    const std::vector<devices::LightEntry> frame = driver_.frame().Snapshot();
    SdkZone zone;
    zone.name = "Headset";
    zone.type = p::kZoneLinear;
    zone.ledCount = static_cast<uint32_t>(frame.size());
    d.zones.push_back(zone);
    for (size_t i = 0; i < frame.size(); ++i) {
        d.leds.push_back({"LED " + std::to_string(i + 1), static_cast<uint32_t>(i)});
        const auto& e = frame[i];
        d.colours.push_back({static_cast<uint8_t>(e.red * e.level / 255),
                             static_cast<uint8_t>(e.green * e.level / 255),
                             static_cast<uint8_t>(e.blue * e.level / 255)});
    }
    return d;
}

void SdkHeadset::ShowColours(const std::vector<SdkColour>& colours) {
    std::vector<devices::Rgb> lights(colours.size());
    std::transform(colours.begin(), colours.end(), lights.begin(), [](const SdkColour& c) {
        return devices::Rgb{c.red, c.green, c.blue};
    });
    driver_.ShowOutsideColours(lights);
}

bool SdkHeadset::ApplyMode(size_t index, const SdkMode& mode, bool save) {
    const auto light =
        SdkLightModes::Choose(kModes, driver_.ModeValues(), driver_.lightInfo(), index, mode);
    if (!light) {
        return false;
    }
    driver_.EndOutsideColours();
    if (save) {
        driver_.work().Post([this, light = *light] { driver_.TakeLightSettings(light); });
    } else {
        driver_.SetLightInfo(*light);
    }
    return true;
}

void SdkHeadset::Release() {
    driver_.EndOutsideColours();
    driver_.RestoreProfileLighting();
}

}  // namespace marlo::sdk
