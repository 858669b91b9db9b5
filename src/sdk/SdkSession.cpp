#include "sdk/SdkSession.h"

#include <algorithm>

#include "platform/DebugOutput.h"
#include "sdk/SdkProtocol.h"
#include "sdk/SdkReader.h"
#include "sdk/SdkWriter.h"

namespace marlo::sdk {

using platform::DebugOutput;
namespace p = protocol;

namespace {

constexpr size_t kMaxNameBytes = 64;

// A client's name as it may appear in a debug line: printable ASCII, at most kMaxNameBytes.
std::string CleanName(std::string_view raw) {
    raw = raw.substr(0, std::min(raw.find('\0'), kMaxNameBytes));
    std::string name;
    for (const char c : raw) {
        name.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return name;
}

// A body of `count` colours after `reader`'s fields, exactly.
bool ReadColours(SdkReader& r, uint16_t count, std::vector<SdkColour>& colours) {
    if (r.left() != size_t{count} * 4) {
        return false;
    }
    colours.resize(count);
    for (SdkColour& c : colours) {
        r.Colour(c.red, c.green, c.blue);
    }
    return true;
}

}  // namespace

bool SdkSession::Receive(std::string_view bytes) {
    reader_.Feed(bytes);
    while (auto packet = reader_.Next()) {
        ++packetsTaken_;
        if (!Handle(*packet)) {
            DebugOutput::Printf(
                "lighting SDK: client %llu (%s) sent packet %u that does not "
                "hold what it should; closing",
                static_cast<unsigned long long>(id_), name_.c_str(), packet->id);
            return false;
        }
    }
    if (reader_.state() != SdkPacketReader::State::kOk) {
        DebugOutput::Printf("lighting SDK: client %llu (%s) sent %s; closing",
                            static_cast<unsigned long long>(id_), name_.c_str(),
                            reader_.state() == SdkPacketReader::State::kTooLong
                                ? "a packet over 1 MiB"
                                : "a packet without the protocol's mark");
        return false;
    }
    return true;
}

void SdkSession::Answer(uint32_t device, uint32_t id, std::string_view body) {
    out_ += SdkWriter::Packet(device, id, body);
}

void SdkSession::NoticeListUpdated() {
    Answer(0, p::kDeviceListUpdated, {});
}

bool SdkSession::Handle(const SdkPacket& packet) {
    const size_t size = packet.body.size();
    switch (packet.id) {
        case p::kRequestControllerCount: {
            if (size != 0) {
                return false;
            }
            SdkWriter w;
            w.U32(static_cast<uint32_t>(controllers_.size()));
            Answer(0, packet.id, w.bytes());
            return true;
        }
        case p::kRequestControllerData:
            return ControllerData(packet);
        case p::kRequestProtocolVersion: {
            // A client of the first version sends no number.
            uint32_t theirs = 0;
            SdkReader r(packet.body);
            if (size != 0 && (size != 4 || !r.U32(theirs))) {
                return false;
            }
            version_ = std::min(theirs, p::kServerVersion);
            SdkWriter w;
            w.U32(p::kServerVersion);
            Answer(0, packet.id, w.bytes());
            return true;
        }
        case p::kSetClientName:
            if (size > 1024) {
                return false;
            }
            name_ = CleanName(packet.body);
            DebugOutput::Printf("lighting SDK: client %llu is \"%s\"",
                                static_cast<unsigned long long>(id_), name_.c_str());
            return true;
        case p::kRequestProfileList: {
            // No profiles are served: an empty list.
            SdkWriter w;
            w.U32(6);
            w.U16(0);
            Answer(0, packet.id, w.bytes());
            return true;
        }
        case p::kRequestPluginList: {
            SdkWriter w;
            w.U32(6);
            w.U16(0);
            Answer(0, packet.id, w.bytes());
            return true;
        }
        case p::kRequestSaveProfile:
        case p::kRequestLoadProfile:
        case p::kRequestDeleteProfile:
        case p::kDeviceListUpdated:
            return size <= 1024;
        case p::kResizeZone:
            DebugOutput::Write("lighting SDK: a zone resize refused (the zones have fixed sizes)");
            return size == 8;
        case p::kUpdateLeds:
            return UpdateLeds(packet);
        case p::kUpdateZoneLeds:
            return UpdateZoneLeds(packet);
        case p::kUpdateSingleLed:
            return UpdateSingleLed(packet);
        case p::kSetCustomMode:
            if (size != 0) {
                return false;
            }
            if (auto* c = controllers_.At(packet.device)) {
                SdkControllerSet::Show(*c, id_);
            }
            return true;
        case p::kUpdateMode:
            return UpdateMode(packet, false);
        case p::kSaveMode:
            return UpdateMode(packet, true);
        default:
            DebugOutput::Printf("lighting SDK: packet %u is not served; passed over", packet.id);
            return true;
    }
}

bool SdkSession::ControllerData(const SdkPacket& packet) {
    uint32_t wanted = version_;
    SdkReader r(packet.body);
    if (packet.body.size() != 0 && (packet.body.size() != 4 || !r.U32(wanted))) {
        return false;
    }
    const SdkControllerSet::Controller* c = controllers_.At(packet.device);
    if (c == nullptr) {
        return false;  // the client would wait for ever for an answer that cannot come
    }
    Answer(packet.device, packet.id,
           c->device->Describe().Serialize(std::min(wanted, p::kServerVersion)));
    return true;
}

bool SdkSession::UpdateLeds(const SdkPacket& packet) {
    SdkReader r(packet.body);
    uint32_t size = 0;
    uint16_t count = 0;
    std::vector<SdkColour> colours;
    if (!r.U32(size) || size != packet.body.size() || !r.U16(count) ||
        !ReadColours(r, count, colours)) {
        return false;
    }
    SdkControllerSet::Controller* c = controllers_.At(packet.device);
    if (c == nullptr || colours.size() > c->colours.size()) {
        return true;  // passed over
    }
    std::copy(colours.begin(), colours.end(), c->colours.begin());
    SdkControllerSet::Show(*c, id_);
    return true;
}

bool SdkSession::UpdateZoneLeds(const SdkPacket& packet) {
    SdkReader r(packet.body);
    uint32_t size = 0;
    uint32_t zone = 0;
    uint16_t count = 0;
    std::vector<SdkColour> colours;
    if (!r.U32(size) || size != packet.body.size() || !r.U32(zone) || !r.U16(count) ||
        !ReadColours(r, count, colours)) {
        return false;
    }
    SdkControllerSet::Controller* c = controllers_.At(packet.device);
    if (c == nullptr || zone >= c->zoneStarts.size() || colours.size() > c->zoneCounts[zone]) {
        return true;
    }
    std::copy(colours.begin(), colours.end(), c->colours.begin() + c->zoneStarts[zone]);
    SdkControllerSet::Show(*c, id_);
    return true;
}

bool SdkSession::UpdateSingleLed(const SdkPacket& packet) {
    SdkReader r(packet.body);
    int32_t led = 0;
    SdkColour colour;
    if (packet.body.size() != 8 || !r.I32(led) ||
        !r.Colour(colour.red, colour.green, colour.blue)) {
        return false;
    }
    SdkControllerSet::Controller* c = controllers_.At(packet.device);
    if (c == nullptr || led < 0 || static_cast<size_t>(led) >= c->colours.size()) {
        return true;
    }
    c->colours[static_cast<size_t>(led)] = colour;
    SdkControllerSet::Show(*c, id_);
    return true;
}

bool SdkSession::UpdateMode(const SdkPacket& packet, bool save) {
    const auto update = SdkModeUpdate::Parse(packet.body, version_);
    if (!update) {
        return false;
    }
    SdkControllerSet::Controller* c = controllers_.At(packet.device);
    if (c == nullptr || !SdkControllerSet::ApplyMode(*c, id_, update->index, update->mode, save)) {
        DebugOutput::Printf("lighting SDK: mode %u of controller %u refused", update->index,
                            packet.device);
    }
    return true;
}

}  // namespace marlo::sdk
