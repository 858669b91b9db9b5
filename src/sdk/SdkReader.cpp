#include "sdk/SdkReader.h"

namespace marlo::sdk {

std::optional<std::string_view> SdkReader::Take(size_t count) {
    if (failed_ || bytes_.size() - at_ < count) {
        failed_ = true;
        return std::nullopt;
    }
    const std::string_view taken = bytes_.substr(at_, count);
    at_ += count;
    return taken;
}

bool SdkReader::U16(uint16_t& value) {
    const auto b = Take(2);
    if (!b) {
        return false;
    }
    value =
        static_cast<uint16_t>(static_cast<uint8_t>((*b)[0]) | static_cast<uint8_t>((*b)[1]) << 8);
    return true;
}

bool SdkReader::U32(uint32_t& value) {
    const auto b = Take(4);
    if (!b) {
        return false;
    }
    value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= uint32_t{static_cast<uint8_t>((*b)[i])} << (8 * i);
    }
    return true;
}

bool SdkReader::I32(int32_t& value) {
    uint32_t raw = 0;
    if (!U32(raw)) {
        return false;
    }
    value = static_cast<int32_t>(raw);
    return true;
}

bool SdkReader::String(std::string& text) {
    uint16_t size = 0;
    if (!U16(size) || size == 0) {
        failed_ = true;
        return false;
    }
    const auto b = Take(size);
    if (!b || b->back() != '\0') {
        failed_ = true;
        return false;
    }
    text.assign(b->substr(0, b->size() - 1));
    return true;
}

bool SdkReader::Colour(uint8_t& red, uint8_t& green, uint8_t& blue) {
    const auto b = Take(4);
    if (!b) {
        return false;
    }
    red = static_cast<uint8_t>((*b)[0]);
    green = static_cast<uint8_t>((*b)[1]);
    blue = static_cast<uint8_t>((*b)[2]);
    return true;
}

bool SdkReader::Skip(size_t count) {
    return Take(count).has_value();
}

}  // namespace marlo::sdk
