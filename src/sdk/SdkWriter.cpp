#include "sdk/SdkWriter.h"

#include <algorithm>

#include "sdk/SdkProtocol.h"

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

std::string SdkWriter::Packet(uint32_t device, uint32_t id, std::string_view body) {
    SdkWriter w;
    w.Bytes(std::string_view(protocol::kMagic, sizeof protocol::kMagic));
    w.U32(device);
    w.U32(id);
    w.U32(static_cast<uint32_t>(body.size()));
    w.Bytes(body);
    return w.Take();
}

}  // namespace marlo::sdk
