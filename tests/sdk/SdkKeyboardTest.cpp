// The keyboard as a lighting SDK controller, against the emulated keyboard: its layout and key
// names, a client's colours streamed to the keyboard while the profile's lighting rests, a mode
// shown or saved into the profile, and the profile's lighting back when the client leaves.
#include "sdk/SdkKeyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "devices/KeyIdentityTable.h"
#include "devices/KeyboardBlock.h"
#include "devices/KeyboardDriver.h"
#include "sdk/SdkProtocol.h"
#include "sim/KeyboardDevice.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Within.h"

namespace marlo::sdk {
namespace {

namespace p = protocol;

class SdkKeyboardTest : public ::testing::Test {
  protected:
    SdkKeyboardTest()
        : server_(dir_.path() / "hid"),
          data_("XDG_DATA_HOME", (dir_ / "data").string()),
          resources_("MARLO_RESOURCE_DIR", std::string(MARLO_DATA_DIR)) {
        server_.Plug("keyboard", sim::SimCatalog::Create("keyboard"));
        driver_.channel().SetTimeouts(300, 300);
        const std::string path =
            (dir_.path() / "hid/dev/hidraw0").string() + "#vid_320f&pid_5055&mi_01&col04";
        EXPECT_TRUE(driver_.channel().OpenInterface(hid::CommandChannel::Path::kCable, path));
        driver_.channel().SetConnected(true);
        driver_.channel().SetMode(1);
        driver_.frame().SetLightCount(devices::kKeyPositions);
        EXPECT_TRUE(driver_.ReadKeyTables());
        EXPECT_EQ(driver_.LoadProfile(), 1);
        EXPECT_TRUE(driver_.ReadLightingBlock());
        driver_.StartLightingThread();
    }
    ~SdkKeyboardTest() override { driver_.Stop(); }

    // The keyboard's block (slot 0) and the colour of the light at `position` in its last
    // streamed frame.
    std::vector<uint8_t> Settings() {
        std::vector<uint8_t> bytes;
        server_.WithDevice("keyboard", [&](sim::SimDevice& d) {
            bytes = dynamic_cast<sim::KeyboardDevice&>(d).model().settings();
        });
        return bytes;
    }
    SdkColour Streamed(size_t position) {
        const size_t slot = driver_.positionMap().streamSlots()[position];
        SdkColour c;
        server_.WithDevice("keyboard", [&](sim::SimDevice& d) {
            const auto& frame = dynamic_cast<sim::KeyboardDevice&>(d).model().frame();
            if (slot * 3 + 2 < frame.size()) {
                c = {frame[slot * 3], frame[slot * 3 + 1], frame[slot * 3 + 2]};
            }
        });
        return c;
    }
    size_t ModeIndex(const SdkControllerData& d, const std::string& name) {
        const auto at = std::find_if(d.modes.begin(), d.modes.end(),
                                     [&](const SdkMode& m) { return m.name == name; });
        return static_cast<size_t>(at - d.modes.begin());
    }

    test::TempDir dir_;
    sim::SimServer server_;
    test::ScopedEnv data_;
    test::ScopedEnv resources_;
    devices::KeyboardDriver driver_{devices::KeyboardDriver::StandardPlaces(),
                                    devices::KeyboardDriver::Lighting::kStepped};
    SdkKeyboard keyboard_{driver_};
};

TEST_F(SdkKeyboardTest, IsAMatrixOfNamedKeysWithDirectAndTheKeyboardsOwnModes) {
    const SdkControllerData d = keyboard_.Describe();
    EXPECT_EQ(d.type, p::kKeyboard);
    ASSERT_EQ(d.zones.size(), 1u);
    const SdkZone& zone = d.zones[0];
    EXPECT_EQ(zone.type, p::kZoneMatrix);
    EXPECT_EQ(zone.ledCount, d.leds.size());
    EXPECT_EQ(d.colours.size(), d.leds.size());
    ASSERT_EQ(zone.matrix.size(), size_t{zone.matrixHeight} * zone.matrixWidth);
    // Esc first in the top row; every LED in exactly one cell.
    const auto first = std::find_if(zone.matrix.begin(), zone.matrix.end(),
                                    [](uint32_t c) { return c != p::kNoLed; });
    ASSERT_TRUE(first < zone.matrix.begin() + zone.matrixWidth);
    ASSERT_LT(*first, d.leds.size());
    EXPECT_EQ(d.leds[*first].name, "Key: Escape");
    std::vector<uint32_t> cells;
    std::copy_if(zone.matrix.begin(), zone.matrix.end(), std::back_inserter(cells),
                 [](uint32_t c) { return c != p::kNoLed; });
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells.size(), d.leds.size());
    EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end());
    for (const char* name : {"Key: A", "Key: Space", "Key: Left Shift", "Key: Number Pad 7",
                             "Key: F12", "Key: Enter", "Key: Up Arrow"}) {
        EXPECT_TRUE(std::any_of(d.leds.begin(), d.leds.end(), [&](const SdkLed& led) {
            return led.name == name;
        })) << name;
    }
    ASSERT_GE(d.modes.size(), 2u);
    EXPECT_EQ(d.modes[0].name, "Direct");
    EXPECT_EQ(d.modes[0].colourMode, p::kColourPerLed);
    const SdkMode& wave = d.modes[ModeIndex(d, "Rainbow Wave")];
    EXPECT_EQ(wave.value, 1);
    EXPECT_EQ(wave.speedMax, 4u);
    EXPECT_TRUE(wave.flags & p::kHasDirectionLR);
    EXPECT_EQ(ModeIndex(d, "Music"), d.modes.size()) << "the program's streamed modes are not "
                                                        "offered";
    EXPECT_EQ(d.activeMode, static_cast<int32_t>(ModeIndex(d, "Rainbow Wave")))
        << "the emulated keyboard starts in its wave";
}

TEST_F(SdkKeyboardTest, DirectColoursReachTheKeyboardAndTheProfileLightingReturnsAfter) {
    const profiles::LightInfo before = driver_.ProfileLightInfo();
    const SdkControllerData d = keyboard_.Describe();
    std::vector<SdkColour> colours(d.leds.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 255};
    }
    keyboard_.ShowColours(colours);
    // Every key's colour as sent, at the key's slot of the stream, the newest winning.
    for (const size_t led : {size_t{0}, d.leds.size() / 2, d.leds.size() - 1}) {
        const size_t position = d.leds[led].value;
        EXPECT_TRUE(test::Within(3000, [&] { return Streamed(position) == colours[led]; }))
            << d.leds[led].name;
    }
    colours[0] = {9, 9, 9};
    keyboard_.ShowColours(colours);
    EXPECT_TRUE(test::Within(3000, [&] { return Streamed(d.leds[0].value) == colours[0]; }));
    EXPECT_EQ(Settings()[1], devices::KeyboardBlock::kHostStreamed) << "its streamed mode";
    EXPECT_EQ(keyboard_.Describe().activeMode, 0);
    EXPECT_TRUE(driver_.ProfileLightInfo() == before) << "the profile keeps its own";

    keyboard_.Release();
    EXPECT_TRUE(test::Within(3000, [&] { return Settings()[1] == 1; })) << "its wave again";
    EXPECT_FALSE(driver_.outsideColours());
    EXPECT_TRUE(driver_.lightInfo() == before);
}

TEST_F(SdkKeyboardTest, AModeIsShownUntilTheClientLeavesOrSavedIntoTheProfile) {
    const SdkControllerData d = keyboard_.Describe();
    const size_t breathing = ModeIndex(d, "Breathing");
    SdkMode mode = d.modes[breathing];
    mode.speed = 4;  // the fastest
    mode.brightness = 2;
    mode.colourMode = p::kColourModeSpecific;
    mode.colours = {{10, 20, 30}};
    ASSERT_TRUE(keyboard_.ApplyMode(breathing, mode, false));
    auto settings = Settings();
    EXPECT_EQ(settings[1], 2) << "breathing on the keyboard";
    EXPECT_EQ(settings[2], 2);
    EXPECT_EQ(settings[3], 4) << "the keyboard's speed byte: 4 the fastest";
    EXPECT_EQ(std::vector<uint8_t>(settings.begin() + 6, settings.begin() + 9),
              (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_NE(driver_.ProfileLightInfo().selectItem, 2);
    keyboard_.Release();
    EXPECT_EQ(Settings()[1], 1) << "the profile's wave back";

    const size_t stat = ModeIndex(d, "Static");
    mode = d.modes[stat];
    mode.brightness = 3;
    ASSERT_TRUE(keyboard_.ApplyMode(stat, mode, true));
    EXPECT_EQ(Settings()[1], 3);
    EXPECT_EQ(driver_.ProfileLightInfo().selectItem, 3);
    EXPECT_EQ(driver_.ProfileLightInfo().light, 3);
    ASSERT_EQ(driver_.LoadProfile(), 1);
    EXPECT_EQ(driver_.ProfileLightInfo().selectItem, 3) << "saved in the profile's file";
    keyboard_.Release();
    EXPECT_EQ(Settings()[1], 3) << "a saved mode stays";

    mode.value = 99;
    EXPECT_FALSE(keyboard_.ApplyMode(stat, mode, false)) << "not the mode at that index";
    EXPECT_FALSE(keyboard_.ApplyMode(d.modes.size(), d.modes[1], false));
}

}  // namespace
}  // namespace marlo::sdk
