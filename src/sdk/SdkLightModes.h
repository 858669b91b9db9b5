#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "profiles/ProfileRecords.h"
#include "sdk/SdkControllerData.h"

namespace marlo::sdk {

// A device's own lighting modes as lighting clients see them, and the profile's lighting
// (LightInfo: mode, brightness 0-4, speed 0-4 with 0 the fastest, direction, one colour or
// many) in their terms.
class SdkLightModes {
  public:
    // The value "Direct" is given (no mode of a device has it).
    static constexpr int kDirectValue = 0xFFFF;

    struct Entry {
        int value = 0;  // the device's mode value
        const char* name = "";
        uint32_t flags = 0;
    };

    // The mode list a client sees: "Direct", then every entry of `entries` whose value is one
    // of `values` (the device's mode list), in the device's order.
    static std::vector<Entry> Offered(std::span<const Entry> entries,
                                      const std::vector<int>& values);
    // "Direct": the client sets every LED.
    static SdkMode Direct();
    // An entry with the settings of `light`.
    static SdkMode Describe(const Entry& entry, const profiles::LightInfo& light);
    // `light` with the mode at `selectItem` of the device's list and what the client set (in
    // range; what the entry does not offer stays as it was).
    static profiles::LightInfo Apply(profiles::LightInfo light, const Entry& entry,
                                     const SdkMode& mode, uint8_t selectItem);
    // The modes offered of `entries` described with `light`, into `data`, and the active one
    // (0, "Direct", while outside colours show or when `light` selects none of them).
    static void DescribeInto(SdkControllerData& data, std::span<const Entry> entries,
                             const std::vector<int>& values, const profiles::LightInfo& light,
                             bool outside);
    // The lighting for the client's choice of mode `index` of those offered: `light` with the
    // mode and its settings; nothing for Direct, an index past the list or a mode whose value
    // is not the one at that index.
    static std::optional<profiles::LightInfo> Choose(std::span<const Entry> entries,
                                                     const std::vector<int>& values,
                                                     const profiles::LightInfo& light, size_t index,
                                                     const SdkMode& mode);
    // The index in `offered` of the mode `light` selects among `values`; 0 ("Direct") when
    // none.
    static int32_t ActiveIndex(const std::vector<Entry>& offered, const std::vector<int>& values,
                               const profiles::LightInfo& light);
};

}  // namespace marlo::sdk
