#include "sdk/SdkLightModes.h"

#include <algorithm>

#include "sdk/SdkProtocol.h"

namespace marlo::sdk {

namespace p = protocol;

namespace {

constexpr uint32_t kMaxLevel = 4;  // brightness and speed are 0-4
constexpr uint32_t kAnyColour = p::kHasModeSpecificColour | p::kHasRandomColour;

}  // namespace

std::vector<SdkLightModes::Entry> SdkLightModes::Offered(std::span<const Entry> entries,
                                                         const std::vector<int>& values) {
    std::vector<Entry> offered{{kDirectValue, "Direct", p::kHasPerLedColour}};
    for (const int value : values) {
        const auto e = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& x) { return x.value == value; });
        if (e != entries.end()) {
            offered.push_back(*e);
        }
    }
    return offered;
}

SdkMode SdkLightModes::Direct() {
    SdkMode m;
    m.name = "Direct";
    m.value = kDirectValue;
    m.flags = p::kHasPerLedColour;
    m.colourMode = p::kColourPerLed;
    return m;
}

SdkMode SdkLightModes::Describe(const Entry& entry, const profiles::LightInfo& light) {
    if (entry.value == kDirectValue) {
        return Direct();
    }
    SdkMode m;
    m.name = entry.name;
    m.value = entry.value;
    m.flags = entry.flags | p::kManualSave;
    if (entry.flags & p::kHasSpeed) {
        m.speedMax = kMaxLevel;
        m.speed = kMaxLevel - std::min<uint32_t>(light.speed, kMaxLevel);
    }
    if (entry.flags & p::kHasBrightness) {
        m.brightnessMax = kMaxLevel;
        m.brightness = std::min<uint32_t>(light.light, kMaxLevel);
    }
    if (entry.flags & p::kHasDirectionLR) {
        m.direction = light.fx == 0 ? p::kLeft : p::kRight;
    } else if (entry.flags & p::kHasDirectionUD) {
        m.direction = light.fx == 0 ? p::kUp : p::kDown;
    }
    if (entry.flags & p::kHasModeSpecificColour) {
        m.coloursMin = 1;
        m.coloursMax = 1;
        m.colours = {SdkColour{light.red, light.green, light.blue}};
        m.colourMode = (entry.flags & p::kHasRandomColour) && light.multiColor != 0
                           ? p::kColourRandom
                           : p::kColourModeSpecific;
    }
    return m;
}

profiles::LightInfo SdkLightModes::Apply(profiles::LightInfo light, const Entry& entry,
                                         const SdkMode& mode, uint8_t selectItem) {
    light.selectItem = selectItem;
    if (entry.flags & p::kHasSpeed) {
        light.speed = static_cast<uint8_t>(kMaxLevel - std::min(mode.speed, kMaxLevel));
    }
    if (entry.flags & p::kHasBrightness) {
        light.light = static_cast<uint8_t>(std::min(mode.brightness, kMaxLevel));
    }
    if (entry.flags & p::kHasDirectionLR) {
        light.fx = mode.direction == p::kRight ? 1 : 0;
    } else if (entry.flags & p::kHasDirectionUD) {
        light.fx = mode.direction == p::kDown ? 1 : 0;
    }
    if (entry.flags & kAnyColour) {
        light.multiColor =
            (entry.flags & p::kHasRandomColour) && mode.colourMode == p::kColourRandom ? 1 : 0;
        if (!mode.colours.empty()) {
            light.red = mode.colours[0].red;
            light.green = mode.colours[0].green;
            light.blue = mode.colours[0].blue;
        }
    }
    return light;
}

void SdkLightModes::DescribeInto(SdkControllerData& data, std::span<const Entry> entries,
                                 const std::vector<int>& values, const profiles::LightInfo& light,
                                 bool outside) {
    const auto offered = Offered(entries, values);
    for (const auto& entry : offered) {
        data.modes.push_back(Describe(entry, light));
    }
    data.activeMode = outside ? 0 : ActiveIndex(offered, values, light);
}

std::optional<profiles::LightInfo> SdkLightModes::Choose(std::span<const Entry> entries,
                                                         const std::vector<int>& values,
                                                         const profiles::LightInfo& light,
                                                         size_t index, const SdkMode& mode) {
    const auto offered = Offered(entries, values);
    if (index == 0 || index >= offered.size() || mode.value != offered[index].value) {
        return std::nullopt;
    }
    const auto at = std::find(values.begin(), values.end(), offered[index].value);
    return Apply(light, offered[index], mode, static_cast<uint8_t>(at - values.begin()));
}

int32_t SdkLightModes::ActiveIndex(const std::vector<Entry>& offered,
                                   const std::vector<int>& values,
                                   const profiles::LightInfo& light) {
    if (light.selectItem >= values.size()) {
        return 0;
    }
    const int value = values[light.selectItem];
    for (size_t i = 1; i < offered.size(); ++i) {
        if (offered[i].value == value) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

}  // namespace marlo::sdk
