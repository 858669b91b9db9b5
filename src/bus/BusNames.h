#pragma once

// The program's names on the session bus: scripts, desktop programs and marloctl use them, so
// they never change; a new version of an interface gets a new number.
namespace marlo::bus {

inline constexpr const char* kServiceName = "io.github.marlogear.MarloGear";
inline constexpr const char* kRootPath = "/io/github/marlogear/MarloGear";

inline constexpr const char* kDeviceInterface = "io.github.marlogear.MarloGear.Device1";
inline constexpr const char* kProfilesInterface = "io.github.marlogear.MarloGear.Profiles1";
inline constexpr const char* kLightingInterface = "io.github.marlogear.MarloGear.Lighting1";
inline constexpr const char* kKeyboardInterface = "io.github.marlogear.MarloGear.Keyboard1";
inline constexpr const char* kHeadsetInterface = "io.github.marlogear.MarloGear.Headset1";
inline constexpr const char* kApplicationInterface = "org.freedesktop.Application";

// The refusals: each comes with a sentence for a person, and nothing was changed.
inline constexpr const char* kErrorOutOfRange = "io.github.marlogear.MarloGear.Error.OutOfRange";
inline constexpr const char* kErrorNotConnected =
    "io.github.marlogear.MarloGear.Error.NotConnected";
inline constexpr const char* kErrorNoSuchProfile =
    "io.github.marlogear.MarloGear.Error.NoSuchProfile";
inline constexpr const char* kErrorNoSuchKey = "io.github.marlogear.MarloGear.Error.NoSuchKey";
inline constexpr const char* kErrorBusy = "io.github.marlogear.MarloGear.Error.Busy";

}  // namespace marlo::bus
