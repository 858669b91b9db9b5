#include "devices/KeyboardColourStream.h"

namespace marlo::devices {

namespace {

// slots × 3 bytes, the colour `colourOf(light)` of each light at its slot.
template <typename ColourOf>
std::vector<uint8_t> Place(const KeyboardPositionMap& map, size_t slots, size_t lights,
                           ColourOf colourOf) {
    std::vector<uint8_t> bytes(slots * 3, 0);
    const auto& slotOf = map.streamSlots();
    for (size_t light = 0; light < lights && light < slotOf.size(); ++light) {
        const size_t slot = slotOf[light];
        if (slot >= slots) {
            continue;  // no slot under it (kNoSlot included)
        }
        const Rgb c = colourOf(light);
        bytes[slot * 3] = c.red;
        bytes[slot * 3 + 1] = c.green;
        bytes[slot * 3 + 2] = c.blue;
    }
    return bytes;
}

}  // namespace

std::vector<uint8_t> KeyboardColourStream::Build(const KeyboardLightingEngine::Elements& elements,
                                                 const KeyboardPositionMap& map, size_t slots) {
    return Place(map, slots, elements.size(), [&](size_t light) {
        const auto& e = elements[light];
        return Rgb{static_cast<uint8_t>(e.colour.red * e.level / 256),
                   static_cast<uint8_t>(e.colour.green * e.level / 256),
                   static_cast<uint8_t>(e.colour.blue * e.level / 256)};
    });
}

std::vector<uint8_t> KeyboardColourStream::BuildColours(std::span<const Rgb> colours,
                                                        const KeyboardPositionMap& map,
                                                        size_t slots) {
    return Place(map, slots, colours.size(), [&](size_t light) { return colours[light]; });
}

KeyboardColourStream::Mask KeyboardColourStream::SelectionMask(
    const KeyboardLightingEngine::Elements& elements, const KeyboardPositionMap& map) {
    Mask mask{};
    for (size_t light = 0; light < elements.size(); ++light) {
        const int slot = map.SlotOf(static_cast<int>(light));
        if (!elements[light].selected || slot == KeyboardPositionMap::kNoSlot ||
            slot / static_cast<int>(kMaskBytes) >= 8) {
            continue;
        }
        mask[static_cast<size_t>(slot) % kMaskBytes] |=
            static_cast<uint8_t>(1u << (slot / static_cast<int>(kMaskBytes)));
    }
    return mask;
}

}  // namespace marlo::devices
