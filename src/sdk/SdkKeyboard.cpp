#include "sdk/SdkKeyboard.h"

#include <array>
#include <cstdio>

#include "devices/KeyIdentityTable.h"
#include "devices/KeyboardDriver.h"
#include "devices/KeyboardLightGrid.h"
#include "hid/HidPath.h"
#include "hid/HidrawNode.h"
#include "sdk/SdkKeyNames.h"
#include "sdk/SdkProtocol.h"

namespace marlo::sdk {

namespace p = protocol;
using Grid = devices::KeyboardLightGrid;

namespace {

constexpr uint32_t kSpeed = p::kHasSpeed;
constexpr uint32_t kBright = p::kHasBrightness;
constexpr uint32_t kColour = p::kHasModeSpecificColour;
constexpr uint32_t kColours = p::kHasModeSpecificColour | p::kHasRandomColour;

// The keyboard's own effects (the host-streamed ones, music and host animation, are the
// program's and are not offered).
constexpr std::array<SdkLightModes::Entry, 34> kModes{{
    {1, "Rainbow Wave", kSpeed | kBright | kColours | p::kHasDirectionLR},
    {2, "Breathing", kSpeed | kBright | kColours | p::kHasDirectionLR},
    {3, "Static", kBright},
    {4, "Flashing", kSpeed | kBright | kColours | p::kHasDirectionLR},
    {5, "Ripple", kBright | kColour},
    {6, "Reactive", kSpeed | kBright | kColours},
    {7, "Rain", kBright | kColour},
    {8, "Off", 0},
    {9, "Spiral", kSpeed | kBright | kColours},
    {10, "Fade Out", kSpeed | kBright | kColours},
    {11, "Starlight", kSpeed | kBright},
    {12, "Snake", kSpeed | kBright},
    {13, "Cross", kSpeed | kBright | kColours},
    {14, "Radar", kSpeed | kBright | kColours},
    {15, "Aurora", kSpeed | kBright | kColours},
    {16, "Spiral Back", kSpeed | kBright | kColours},
    {17, "Heartbeat", kSpeed | kBright | kColours},
    {18, "Fireworks", kSpeed | kBright | kColours},
    {19, "Flow", kSpeed | kBright | kColours | p::kHasDirectionUD},
    {20, "Tide", kSpeed | kBright | kColours},
    {21, "Custom Keys", 0},
    {22, "Scan", kSpeed | kBright | kColours},
    {23, "Reactive Ripple", kSpeed | kBright | kColours},
    {24, "Spectrum Cycle", kSpeed | kBright | kColours},
    {25, "Game Zones", 0},
    {26, "Reactive Trail", kSpeed | kBright},
    {27, "Ripple Trail", kSpeed | kBright},
    {28, "Lightning", 0},
    {40, "Meteor", kSpeed | kBright},
    {41, "Sine", kSpeed | kBright | kColours},
    {42, "Centre Wave", kSpeed | kBright},
    {43, "Twinkle", kSpeed | kBright | kColours},
    {44, "Pulse", kBright},
    {45, "Kaleidoscope", kSpeed | kBright},
}};

}  // namespace

SdkKeyboard::SdkKeyboard(devices::KeyboardDriver& driver) : driver_(driver) {
    for (size_t light = 0; light < Grid::kPositions; ++light) {
        if (Grid::CellOf(light)) {
            lights_.push_back(light);
        }
    }
}

SdkControllerData SdkKeyboard::Describe() const {
    SdkControllerData d;
    d.type = p::kKeyboard;
    d.name = driver_.receiver() ? "Marlo Keyboard (receiver)" : "Marlo Keyboard";
    d.vendor = "Marlo";
    d.description = "Marlo keyboard, served by Marlo Gear";
    const uint16_t firmware = driver_.firmwareVersion();
    char version[16];
    std::snprintf(version, sizeof version, "%u.%02u", firmware >> 8, firmware & 0xFF);
    d.version = firmware != 0 ? version : "";
    const std::string path = driver_.identity().devicePath;
    d.location = "HID: " + path;
    d.serial = hid::HidrawNode::ReadSerial(hid::HidPath::Root(path), hid::HidPath::NodeName(path));

    SdkLightModes::DescribeInto(d, kModes, driver_.modeValues(), driver_.lightInfo(),
                                driver_.outsideColours());

    SdkZone zone;
    zone.name = "Keyboard";
    zone.type = p::kZoneMatrix;
    zone.ledCount = static_cast<uint32_t>(lights_.size());
    zone.matrixHeight = Grid::kRows;
    zone.matrixWidth = Grid::kColumns;
    zone.matrix.assign(size_t{Grid::kRows} * Grid::kColumns, p::kNoLed);
    const auto& codes = devices::KeyIdentityCodes();
    const std::vector<devices::LightEntry> frame = driver_.frame().Snapshot();
    for (size_t led = 0; led < lights_.size(); ++led) {
        const size_t light = lights_[led];
        const auto cell = Grid::CellOf(light);
        zone.matrix[static_cast<size_t>(cell->row) * Grid::kColumns +
                    static_cast<size_t>(cell->column)] = static_cast<uint32_t>(led);
        d.leds.push_back(
            {SdkKeyName(light < codes.size() ? codes[light] : 0), static_cast<uint32_t>(light)});
        SdkColour colour;
        if (light < frame.size()) {
            const auto& e = frame[light];
            colour = {static_cast<uint8_t>(e.red * e.level / 255),
                      static_cast<uint8_t>(e.green * e.level / 255),
                      static_cast<uint8_t>(e.blue * e.level / 255)};
        }
        d.colours.push_back(colour);
    }
    d.zones.push_back(std::move(zone));
    return d;
}

void SdkKeyboard::ShowColours(const std::vector<SdkColour>& colours) {
    std::vector<devices::Rgb> byLight(Grid::kPositions);
    for (size_t led = 0; led < lights_.size() && led < colours.size(); ++led) {
        byLight[lights_[led]] = {colours[led].red, colours[led].green, colours[led].blue};
    }
    driver_.ShowOutsideColours(byLight);
}

bool SdkKeyboard::ApplyMode(size_t index, const SdkMode& mode, bool save) {
    const auto light = SdkLightModes::Choose(kModes, driver_.modeValues(),
                                             driver_.ProfileLightInfo(), index, mode);
    if (!light) {
        return false;
    }
    driver_.ShowClientLighting(*light, save);
    return true;
}

void SdkKeyboard::Release() {
    driver_.EndClientLighting();
}

}  // namespace marlo::sdk
