// The lighting SDK's conversation with one client, without a socket: packets cut from the
// stream however it arrives, what each version of the protocol is told of a controller, and
// what a client may and may not do to the controllers.
#include "sdk/SdkSession.h"

#include <gtest/gtest.h>

#include <memory>

#include "RecordingDevice.h"
#include "sdk/SdkControllerSet.h"
#include "sdk/SdkPacketReader.h"
#include "sdk/SdkProtocol.h"
#include "sdk/SdkReader.h"
#include "sdk/SdkWriter.h"

namespace marlo::sdk {
namespace {

namespace p = protocol;

std::string Packet(uint32_t device, uint32_t id, const std::string& body) {
    return SdkWriter::Packet(device, id, body);
}

// An update of every LED (or of one zone) as clients send it: its size first.
std::string Colours(const std::vector<SdkColour>& colours, std::optional<uint32_t> zone = {}) {
    SdkWriter w;
    w.U32(0);
    if (zone) {
        w.U32(*zone);
    }
    w.U16(static_cast<uint16_t>(colours.size()));
    for (const auto& c : colours) {
        w.Colour(c.red, c.green, c.blue);
    }
    w.PatchU32(0, static_cast<uint32_t>(w.size()));
    return w.Take();
}

// The answers in a session's output, as (id, body) pairs.
std::vector<SdkPacket> Answers(std::string& out) {
    SdkPacketReader reader;
    reader.Feed(out);
    out.clear();
    std::vector<SdkPacket> packets;
    while (auto packet = reader.Next()) {
        packets.push_back(*packet);
    }
    EXPECT_EQ(reader.state(), SdkPacketReader::State::kOk);
    return packets;
}

TEST(SdkPacketReaderTest, CutsTheSamePacketsHoweverTheStreamArrives) {
    const std::string stream = Packet(0, 0, "") + Packet(3, 1050, std::string(700, 'x')) +
                               Packet(1, 50, std::string("name\0", 5));
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{16}, size_t{100}, stream.size()}) {
        SdkPacketReader reader;
        std::vector<SdkPacket> packets;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(std::string_view(stream).substr(at, piece));
            while (auto packet = reader.Next()) {
                packets.push_back(*packet);
            }
        }
        ASSERT_EQ(packets.size(), 3u) << piece;
        EXPECT_EQ(packets[1].device, 3u);
        EXPECT_EQ(packets[1].id, 1050u);
        EXPECT_EQ(packets[1].body.size(), 700u);
        EXPECT_FALSE(reader.midPacket());
    }
}

TEST(SdkPacketReaderTest, AStreamWithoutTheMarkOrWithAnOversizedPacketIsSpoiltForGood) {
    SdkPacketReader bad;
    bad.Feed("GBRO" + std::string(12, '\0'));
    EXPECT_FALSE(bad.Next());
    EXPECT_EQ(bad.state(), SdkPacketReader::State::kBadMagic);
    bad.Feed(Packet(0, 0, ""));
    EXPECT_FALSE(bad.Next()) << "nothing after it is taken for a packet";

    SdkWriter header;
    header.Bytes("ORGB");
    header.U32(0);
    header.U32(1050);
    header.U32(p::kMaxBodyBytes + 1);
    SdkPacketReader big;
    big.Feed(header.bytes());
    EXPECT_FALSE(big.Next());
    EXPECT_EQ(big.state(), SdkPacketReader::State::kTooLong);
    EXPECT_FALSE(big.midPacket()) << "nothing of it is kept";
}

// Each version adds its fields: the vendor (1), brightness ranges and level per mode (3),
// segment counts per zone (4). The leading size is the answer's own.
TEST(SdkControllerDataTest, EachProtocolVersionAddsItsFields) {
    const SdkControllerData data = RecordingDevice().Describe();
    std::vector<size_t> sizes;
    for (uint32_t version = 0; version <= p::kServerVersion; ++version) {
        const std::string bytes = data.Serialize(version);
        SdkReader r(bytes);
        uint32_t size = 0;
        ASSERT_TRUE(r.U32(size));
        EXPECT_EQ(size, bytes.size()) << version;
        sizes.push_back(bytes.size());
    }
    const size_t vendor = 2 + data.vendor.size() + 1;
    EXPECT_EQ(sizes[1] - sizes[0], vendor);
    EXPECT_EQ(sizes[2], sizes[1]);
    EXPECT_EQ(sizes[3] - sizes[2], data.modes.size() * 12);
    EXPECT_EQ(sizes[4] - sizes[3], data.zones.size() * 2);
}

TEST(SdkControllerDataTest, AModeUpdateIsReadOnlyWhenItHoldsExactlyItsFields) {
    SdkMode mode;
    mode.name = "Breathing";
    mode.value = 2;
    mode.speed = 3;
    mode.brightness = 1;
    mode.colours = {{1, 2, 3}};
    const auto body = [&](uint32_t version, uint16_t colours, size_t extra) {
        SdkWriter w;
        w.U32(0);
        w.U32(1);
        w.String(mode.name);
        w.I32(mode.value);
        for (int i = 0; i < (version >= 3 ? 12 : 9) - 1; ++i) {
            w.U32(i == (version >= 3 ? 7 : 5) ? mode.speed
                  : i == 8 && version >= 3    ? mode.brightness
                                              : 0);
        }
        w.U16(colours);
        w.Colour(1, 2, 3);
        w.Bytes(std::string(extra, '\0'));
        w.PatchU32(0, static_cast<uint32_t>(w.size()));
        return w.Take();
    };
    for (const uint32_t version : {2u, 3u}) {
        const auto update = SdkModeUpdate::Parse(body(version, 1, 0), version);
        ASSERT_TRUE(update) << version;
        EXPECT_EQ(update->index, 1u);
        EXPECT_EQ(update->mode.name, "Breathing");
        EXPECT_EQ(update->mode.value, 2);
        EXPECT_EQ(update->mode.speed, 3u);
        EXPECT_EQ(update->mode.colours, mode.colours);
    }
    EXPECT_EQ(SdkModeUpdate::Parse(body(3, 1, 0), 3)->mode.brightness, 1u);
    EXPECT_FALSE(SdkModeUpdate::Parse(body(3, 2, 0), 3)) << "a colour count past the body";
    EXPECT_FALSE(SdkModeUpdate::Parse(body(3, 1, 4), 3)) << "bytes after the colours";
    EXPECT_FALSE(SdkModeUpdate::Parse(body(3, 1, 0), 2)) << "another version's layout";
    std::string noEnd = body(3, 1, 0);
    noEnd[8 + 2 + mode.name.size()] = 'x';  // the name's NUL
    EXPECT_FALSE(SdkModeUpdate::Parse(noEnd, 3));
}

class SdkSessionTest : public ::testing::Test {
  protected:
    SdkSessionTest() { controllers_.Replace({first_, second_}); }

    std::shared_ptr<RecordingDevice> first_ = std::make_shared<RecordingDevice>();
    std::shared_ptr<RecordingDevice> second_ = std::make_shared<RecordingDevice>(3, 1);
    SdkControllerSet controllers_;
    SdkSession session_{1, controllers_};
};

TEST_F(SdkSessionTest, AnswersTheRequestsAClientStartsWith) {
    SdkWriter version;
    version.U32(5);
    ASSERT_TRUE(session_.Receive(Packet(0, p::kRequestProtocolVersion, version.bytes()) +
                                 Packet(0, p::kSetClientName, std::string("effects\0", 8)) +
                                 Packet(0, p::kRequestControllerCount, "") +
                                 Packet(1, p::kRequestControllerData, std::string(4, '\0')) +
                                 Packet(0, p::kRequestProfileList, "") +
                                 Packet(0, 9999, "anything")));
    EXPECT_EQ(session_.version(), p::kServerVersion) << "the lower of the two";
    EXPECT_EQ(session_.name(), "effects");
    const auto answers = Answers(session_.out());
    ASSERT_EQ(answers.size(), 4u) << "an unknown packet is passed over";
    SdkReader count(answers[1].body);
    uint32_t n = 0;
    ASSERT_TRUE(count.U32(n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(answers[2].device, 1u);
    EXPECT_EQ(answers[2].body, second_->Describe().Serialize(0)) << "the version it asked for";
    EXPECT_EQ(answers[3].body, std::string("\x06\0\0\0\0\0", 6)) << "no profiles";
}

TEST_F(SdkSessionTest, ColoursOfEveryLedAZoneOrOneLedReachTheDeviceTogether) {
    const SdkColour red{255, 0, 0};
    const SdkColour blue{0, 0, 255};
    ASSERT_TRUE(session_.Receive(Packet(0, p::kUpdateLeds, Colours({red, red, red}))));
    ASSERT_TRUE(session_.Receive(Packet(0, p::kUpdateZoneLeds, Colours({blue, blue}, 1))));
    SdkWriter single;
    single.I32(5);
    single.Colour(0, 255, 0);
    ASSERT_TRUE(session_.Receive(Packet(0, p::kUpdateSingleLed, single.bytes())));
    const auto shown = first_->shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], (std::vector<SdkColour>{red, red, red, {}, {}, {}}));
    EXPECT_EQ(shown[1], (std::vector<SdkColour>{red, red, blue, blue, {}, {}})) << "zone 1 "
                                                                                   "from LED 2";
    EXPECT_EQ(shown[2].back(), (SdkColour{0, 255, 0}));
    EXPECT_TRUE(second_->shown().empty());
    // Out of range: passed over, the connection kept.
    ASSERT_TRUE(session_.Receive(Packet(7, p::kUpdateLeds, Colours({red}))));
    ASSERT_TRUE(session_.Receive(Packet(0, p::kUpdateZoneLeds, Colours({red}, 2))));
    ASSERT_TRUE(session_.Receive(Packet(0, p::kUpdateLeds, Colours(std::vector(7, red)))));
    EXPECT_EQ(first_->shown().size(), 3u);
}

TEST_F(SdkSessionTest, APacketThatDoesNotHoldWhatItShouldEndsTheConnection) {
    std::string longer = Colours({{1, 2, 3}});
    longer += "xx";
    std::string wrongSize = Colours({{1, 2, 3}});
    wrongSize[0] = 99;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"colours past the body", Packet(0, p::kUpdateLeds, Colours({{1, 2, 3}}).substr(0, 8))},
        {"bytes after the colours", Packet(0, p::kUpdateLeds, longer)},
        {"a size that is not the body's", Packet(0, p::kUpdateLeds, wrongSize)},
        {"a single LED without its colour", Packet(0, p::kUpdateSingleLed, std::string(7, '\0'))},
        {"data of a controller that is not there", Packet(2, p::kRequestControllerData, "")},
        {"a count request with a body", Packet(0, p::kRequestControllerCount, "x")},
        {"a mode update that is not one", Packet(0, p::kUpdateMode, std::string(12, '\0'))},
        {"a name over 1 KiB", Packet(0, p::kSetClientName, std::string(2000, 'a'))},
        {"no mark", std::string(16, 'x')},
    };
    for (const auto& [what, bytes] : cases) {
        SdkSession session(2, controllers_);
        EXPECT_FALSE(session.Receive(bytes)) << what;
    }
    EXPECT_TRUE(first_->shown().empty());
}

TEST_F(SdkSessionTest, WhatAClientDroveReturnsToTheProgramWhenItLeaves) {
    SdkSession other(2, controllers_);
    ASSERT_TRUE(session_.Receive(Packet(0, p::kSetCustomMode, "")));
    ASSERT_TRUE(other.Receive(Packet(1, p::kSetCustomMode, "")));
    controllers_.ClientLeft(session_.id());
    EXPECT_EQ(first_->releases(), 1);
    EXPECT_EQ(second_->releases(), 0) << "the other client's stays";
    controllers_.ClientLeft(session_.id());
    EXPECT_EQ(first_->releases(), 1) << "released once";
    // A device that goes while a client drives it is released; the list change is news.
    EXPECT_TRUE(controllers_.Replace({first_}));
    EXPECT_EQ(second_->releases(), 1);
    EXPECT_FALSE(controllers_.Replace({first_}));
}

TEST_F(SdkSessionTest, AZoneResizeIsRefusedAndModesGoToTheDevice) {
    SdkWriter resize;
    resize.I32(0);
    resize.I32(40);
    ASSERT_TRUE(session_.Receive(Packet(0, p::kResizeZone, resize.bytes())));
    EXPECT_EQ(controllers_.At(0)->colours.size(), 6u);
    SdkMode mode = first_->Describe().modes[1];
    mode.speed = 3;
    const auto update = [&](uint32_t index) {
        SdkWriter w;
        w.U32(0);
        w.U32(index);
        w.String(mode.name);
        w.I32(mode.value);
        for (const uint32_t v : {mode.flags, 0u, 4u, 0u, 0u, 0u, 0u, mode.speed, 0u, 0u, 0u}) {
            w.U32(v);
        }
        w.U16(0);
        w.PatchU32(0, static_cast<uint32_t>(w.size()));
        return w.Take();
    };
    SdkWriter version;
    version.U32(3);
    ASSERT_TRUE(session_.Receive(Packet(0, p::kRequestProtocolVersion, version.bytes())));
    ASSERT_TRUE(session_.Receive(Packet(0, p::kSaveMode, update(1))));
    ASSERT_TRUE(session_.Receive(Packet(0, p::kUpdateMode, update(9))));
    ASSERT_TRUE(session_.Receive(Packet(0, p::kUpdateMode, update(0))));
    const auto modes = first_->modes();
    ASSERT_EQ(modes.size(), 1u) << "mode 9 does not exist; mode 0 is Direct";
    EXPECT_EQ(modes[0].index, 1u);
    EXPECT_EQ(modes[0].speed, 3u);
    EXPECT_TRUE(modes[0].save);
    EXPECT_EQ(first_->shown().size(), 1u) << "Direct shows the client's colours";
}

}  // namespace
}  // namespace marlo::sdk
