#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/SdkControllerSet.h"
#include "sdk/SdkPacketReader.h"

namespace marlo::sdk {

// One client's conversation: the packets it sends, taken one by one, and the answers for it.
// Everything the client sends is checked before it is used. A packet the protocol does not
// allow in that form (a body longer or shorter than its fields, a string without its end, a
// request for a controller that is not there) ends the connection; a packet the server does
// not serve (an unknown id, a zone resize, a profile change) is passed over.
class SdkSession {
  public:
    SdkSession(uint64_t id, SdkControllerSet& controllers) : id_(id), controllers_(controllers) {}

    // Takes what the client sent; false when the connection is to be closed.
    bool Receive(std::string_view bytes);
    // The answers not yet written to the client.
    std::string& out() { return out_; }
    // The device list changed: the client is told.
    void NoticeListUpdated();

    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }
    const std::string& name() const { return name_; }
    // A packet begun and not yet whole.
    bool midPacket() const { return reader_.midPacket(); }
    // The packets taken so far.
    uint64_t packetsTaken() const { return packetsTaken_; }

  private:
    bool Handle(const SdkPacket& packet);
    void Answer(uint32_t device, uint32_t id, std::string_view body);
    bool ControllerData(const SdkPacket& packet);
    bool UpdateLeds(const SdkPacket& packet);
    bool UpdateZoneLeds(const SdkPacket& packet);
    bool UpdateSingleLed(const SdkPacket& packet);
    bool UpdateMode(const SdkPacket& packet, bool save);

    const uint64_t id_;
    SdkControllerSet& controllers_;
    SdkPacketReader reader_;
    std::string out_;
    uint32_t version_ = 0;  // until the client says which it speaks
    std::string name_;
    uint64_t packetsTaken_ = 0;
};

}  // namespace marlo::sdk
