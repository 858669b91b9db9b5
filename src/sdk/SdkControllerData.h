#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlo::sdk {

struct SdkColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const SdkColour&) const = default;
};

// A lighting mode as a client sees and sets it (the ranges and flags of SdkProtocol.h).
struct SdkMode {
    std::string name;
    int32_t value = 0;
    uint32_t flags = 0;
    uint32_t speedMin = 0;
    uint32_t speedMax = 0;
    uint32_t brightnessMin = 0;
    uint32_t brightnessMax = 0;
    uint32_t coloursMin = 0;
    uint32_t coloursMax = 0;
    uint32_t speed = 0;
    uint32_t brightness = 0;
    uint32_t direction = 0;
    uint32_t colourMode = 0;
    std::vector<SdkColour> colours;
};

// A zone: its LEDs are a run of the controller's LED list; a matrix zone also lays them out
// (row by row, protocol::kNoLed where no LED sits; the cells hold indices within the zone).
struct SdkZone {
    std::string name;
    int32_t type = 0;
    uint32_t ledCount = 0;
    uint32_t matrixHeight = 0;
    uint32_t matrixWidth = 0;
    std::vector<uint32_t> matrix;
};

struct SdkLed {
    std::string name;
    uint32_t value = 0;
};

// What a client is told of one controller, and the mode a client sends back.
struct SdkControllerData {
    int32_t type = 0;
    std::string name;
    std::string vendor;
    std::string description;
    std::string version;
    std::string serial;
    std::string location;
    int32_t activeMode = 0;
    std::vector<SdkMode> modes;
    std::vector<SdkZone> zones;
    std::vector<SdkLed> leds;
    std::vector<SdkColour> colours;

    // The answer to a controller-data request in protocol `protocolVersion` (0-4), its leading size
    // included.
    std::string Serialize(uint32_t protocolVersion) const;
};

// A mode update's body in protocol `version`: the mode's index and what the client set.
// Nothing when the body is not one (short, long, a string without its end, a colour count past
// the body).
struct SdkModeUpdate {
    uint32_t index = 0;
    SdkMode mode;
    static std::optional<SdkModeUpdate> Parse(std::string_view body, uint32_t version);
};

}  // namespace marlo::sdk
