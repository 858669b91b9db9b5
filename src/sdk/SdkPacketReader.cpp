#include "sdk/SdkPacketReader.h"

#include <cstring>

#include "sdk/SdkProtocol.h"
#include "sdk/SdkReader.h"

namespace marlo::sdk {

void SdkPacketReader::Feed(std::string_view bytes) {
    if (state_ == State::kOk) {
        buffer_.append(bytes);
    }
}

std::optional<SdkPacket> SdkPacketReader::Next() {
    if (state_ != State::kOk || buffer_.size() < protocol::kHeaderBytes) {
        return std::nullopt;
    }
    if (std::memcmp(buffer_.data(), protocol::kMagic, sizeof protocol::kMagic) != 0) {
        state_ = State::kBadMagic;
        buffer_.clear();
        return std::nullopt;
    }
    SdkReader header(std::string_view(buffer_).substr(4, protocol::kHeaderBytes - 4));
    SdkPacket packet;
    uint32_t size = 0;
    header.U32(packet.device);
    header.U32(packet.id);
    header.U32(size);
    if (size > protocol::kMaxBodyBytes) {
        state_ = State::kTooLong;
        buffer_.clear();
        return std::nullopt;
    }
    if (buffer_.size() - protocol::kHeaderBytes < size) {
        return std::nullopt;
    }
    packet.body = buffer_.substr(protocol::kHeaderBytes, size);
    buffer_.erase(0, protocol::kHeaderBytes + size);
    return packet;
}

}  // namespace marlo::sdk
