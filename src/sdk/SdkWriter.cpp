#include "sdk/SdkWriter.h"

#include <algorithm>

namespace marlo::sdk {

void SdkWriter::U16(uint16_t value) {
    bytes_.push_back(static_cast<char>(value & 0xFF));
    bytes_.push_back(static_cast<char>(value >> 8));
}

void SdkWriter::U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void SdkWriter::String(std::string_view text) {
    text = text.substr(0, std::min<size_t>(text.size(), 0xFFFE));
    U16(static_cast<uint16_t>(text.size() + 1));
    bytes_.append(text);
    bytes_.push_back('\0');
}

void SdkWriter::Colour(uint8_t red, uint8_t green, uint8_t blue) {
    bytes_.push_back(static_cast<char>(red));
    bytes_.push_back(static_cast<char>(green));
    bytes_.push_back(static_cast<char>(blue));
    bytes_.push_back('\0');
}

void SdkWriter::PatchU32(size_t at, uint32_t value) {
    for (size_t i = 0; i < 4 && at + i < bytes_.size(); ++i) {
        bytes_[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace marlo::sdk
