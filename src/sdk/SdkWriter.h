#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marlo::sdk {

// Builds a packet body in the protocol's encoding (little-endian numbers, sized strings).
class SdkWriter {
  public:
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    // Its size with the NUL (cut to what 16 bits can say), its bytes, a NUL.
    void String(std::string_view text);
    void Colour(uint8_t red, uint8_t green, uint8_t blue);
    void Bytes(std::string_view bytes) { bytes_.append(bytes); }
    // Writes a 32-bit value over the four bytes at `at` (a size known only at the end).
    void PatchU32(size_t at, uint32_t value);
    // A whole packet: the header (the mark, `device`, `id`, the body's size) and `body`.
    static std::string Packet(uint32_t device, uint32_t id, std::string_view body);

    size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

}  // namespace marlo::sdk
