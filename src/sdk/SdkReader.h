#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marlo::sdk {

// Reads a packet body that another program sent: every read checks what is left, and a read
// past the end fails (and every later one with it) instead of reading what is not there.
class SdkReader {
  public:
    explicit SdkReader(std::string_view bytes) : bytes_(bytes) {}

    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool I32(int32_t& value);
    // A sized string whose last byte is its NUL; false when it is not one.
    bool String(std::string& text);
    // Red, green, blue and the spare byte.
    bool Colour(uint8_t& red, uint8_t& green, uint8_t& blue);
    bool Skip(size_t count);

    size_t left() const { return failed_ ? 0 : bytes_.size() - at_; }
    bool failed() const { return failed_; }

  private:
    std::optional<std::string_view> Take(size_t count);

    std::string_view bytes_;
    size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace marlo::sdk
