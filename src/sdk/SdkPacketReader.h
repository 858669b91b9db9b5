#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marlo::sdk {

// One packet as it came: its header's fields and its body.
struct SdkPacket {
    uint32_t device = 0;
    uint32_t id = 0;
    std::string body;
};

// Cuts a connection's byte stream into packets. Bytes are fed as the socket gives them; a
// header without the magic or announcing a body over the protocol's limit spoils the stream
// for good (the connection is closed), so nothing past it is taken for a packet.
class SdkPacketReader {
  public:
    enum class State { kOk, kBadMagic, kTooLong };

    void Feed(std::string_view bytes);
    // The next whole packet, or nothing while it is not all there (or the stream is spoilt).
    std::optional<SdkPacket> Next();
    State state() const { return state_; }
    // Bytes of a packet begun and not yet whole.
    bool midPacket() const { return !buffer_.empty(); }

  private:
    std::string buffer_;
    State state_ = State::kOk;
};

}  // namespace marlo::sdk
