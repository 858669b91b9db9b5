#pragma once

#include <cstddef>
#include <cstdint>

namespace marlo::sdk {

// The lighting SDK's wire format: every packet is a 16-byte header ("ORGB", the controller's
// index, the packet's id and the body's size, each a little-endian 32-bit number) and a body.
// Numbers are little-endian; a string is its size (NUL included, 16 bits), its bytes and a NUL;
// a colour is red, green, blue and a spare byte.
namespace protocol {

inline constexpr char kMagic[4] = {'O', 'R', 'G', 'B'};
inline constexpr size_t kHeaderBytes = 16;
// The newest version this server speaks; a client gets the lower of its own and this.
inline constexpr uint32_t kServerVersion = 4;
// No packet of the protocol needs more: a whole keyboard's colours are about 700 bytes.
inline constexpr uint32_t kMaxBodyBytes = 1u << 20;
inline constexpr uint16_t kDefaultPort = 6742;

enum PacketId : uint32_t {
    kRequestControllerCount = 0,
    kRequestControllerData = 1,
    kRequestProtocolVersion = 40,
    kSetClientName = 50,
    kDeviceListUpdated = 100,
    kRequestProfileList = 150,
    kRequestSaveProfile = 151,
    kRequestLoadProfile = 152,
    kRequestDeleteProfile = 153,
    kRequestPluginList = 200,
    kResizeZone = 1000,
    kUpdateLeds = 1050,
    kUpdateZoneLeds = 1051,
    kUpdateSingleLed = 1052,
    kSetCustomMode = 1100,
    kUpdateMode = 1101,
    kSaveMode = 1102,
};

enum DeviceType : int32_t { kKeyboard = 5, kHeadset = 8 };
enum ZoneType : int32_t { kZoneSingle = 0, kZoneLinear = 1, kZoneMatrix = 2 };

// A mode's flags: what it lets a client set.
enum ModeFlag : uint32_t {
    kHasSpeed = 1u << 0,
    kHasDirectionLR = 1u << 1,
    kHasDirectionUD = 1u << 2,
    kHasDirectionHV = 1u << 3,
    kHasBrightness = 1u << 4,
    kHasPerLedColour = 1u << 5,
    kHasModeSpecificColour = 1u << 6,
    kHasRandomColour = 1u << 7,
    kManualSave = 1u << 8,
};
enum ColourMode : uint32_t {
    kColourNone = 0,
    kColourPerLed = 1,
    kColourModeSpecific = 2,
    kColourRandom = 3
};
enum Direction : uint32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
// A matrix cell without a LED.
inline constexpr uint32_t kNoLed = 0xFFFFFFFF;

}  // namespace protocol
}  // namespace marlo::sdk
