// The program's lighting SDK server with a real third-party client: the npm package
// openrgb-sdk under node, against marlo-gear on the offscreen display and the emulated
// keyboard and headset. The client lists the controllers, reads their zones and modes, sets
// Direct colours (which reach the emulated keyboard), saves a hardware mode (in the profile and
// the keyboard) and hears of a device plugged and unplugged.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "devices/KeyboardDriver.h"
#include "sim/KeyboardDevice.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "support/FreePort.h"
#include "support/PipedChild.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Within.h"

namespace marlo::sdk {
namespace {

const std::string kBin = MARLO_BIN_DIR;
const std::string kClient = MARLO_SDK_CLIENT_DIR;

Json::Value Parse(const std::string& line) {
    Json::Value value;
    std::istringstream in(line);
    Json::CharReaderBuilder builder;
    std::string errors;
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

class SdkClientTest : public ::testing::Test {
  protected:
    SdkClientTest() : server_(dir_.path() / "hid") {
        std::filesystem::create_directories(dir_ / "run");
        chmod((dir_ / "run").c_str(), 0700);
        env_ = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
                "XDG_DATA_HOME=" + (dir_ / "data").string(),
                "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
    }
    // A command to the client and its answer.
    Json::Value Ask(const std::string& command, int ms = 10000) {
        EXPECT_TRUE(client_->Send(command));
        const std::string line = client_->ReadLine(ms);
        EXPECT_FALSE(line.empty()) << command << ": no answer; " << client_->Stderr();
        const Json::Value answer = Parse(line);
        EXPECT_FALSE(answer.isMember("error")) << command << ": " << line;
        return answer;
    }
    // The controllers once `count` are listed and the first is in a mode of its own (the
    // program attaches and reads devices as they come).
    Json::Value ControllersOnce(Json::ArrayIndex count) {
        Json::Value list;
        for (int i = 0; i < 100; ++i) {
            list = Ask("list")["controllers"];
            if (list.size() == count && list[0]["activeMode"].asInt() != 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return list;
    }
    // How many lights of the emulated keyboard's last streamed frame have this colour.
    int KeysStreamed(uint8_t r, uint8_t g, uint8_t b) {
        int count = 0;
        server_.WithDevice("keyboard", [&](sim::SimDevice& d) {
            const auto& frame = dynamic_cast<sim::KeyboardDevice&>(d).model().frame();
            for (size_t i = 0; i + 2 < frame.size(); i += 3) {
                count += frame[i] == r && frame[i + 1] == g && frame[i + 2] == b;
            }
        });
        return count;
    }
    uint8_t KeyboardMode() {
        uint8_t mode = 0;
        server_.WithDevice("keyboard", [&](sim::SimDevice& d) {
            mode = dynamic_cast<sim::KeyboardDevice&>(d).model().settings()[1];
        });
        return mode;
    }
    test::TempDir dir_;
    sim::SimServer server_;
    std::vector<std::string> env_;
    std::unique_ptr<test::PipedChild> client_;
};

TEST_F(SdkClientTest, ARealClientListsSetsColoursSavesAModeAndHearsOfAPlug) {
    ASSERT_TRUE(server_.Plug("keyboard", sim::SimCatalog::Create("keyboard")));
    const uint16_t port = test::FreeLoopbackPort();
    test::PipedChild program({kBin + "/marlo-gear", "--hid-root", (dir_ / "hid").string(),
                              "--sdk-server=127.0.0.1:" + std::to_string(port), "--report-ready"},
                             env_);
    ASSERT_TRUE(program.WaitForLine("ready", 30000)) << program.Stderr();
    // The program attaches the keyboard once it runs. The client library hears a notice only
    // while it waits for one (the client keeps one wait, from its connection): a first client
    // waits until the keyboard is listed, and the client of the test connects after it, so
    // that the notices it hears are those of the plug and the unplug below.
    client_ = std::make_unique<test::PipedChild>(
        std::vector<std::string>{"/usr/bin/env", "node", kClient + "/sdk-client.js"});
    Ask("connect " + std::to_string(port));
    ASSERT_EQ(ControllersOnce(1).size(), 1u);
    Ask("quit");
    EXPECT_EQ(client_->Wait(5000), 0);
    client_ = std::make_unique<test::PipedChild>(
        std::vector<std::string>{"/usr/bin/env", "node", kClient + "/sdk-client.js"});
    const Json::Value connected = Ask("connect " + std::to_string(port));
    EXPECT_EQ(connected["version"].asInt(), 4) << "the server's newest version";

    // The keyboard: one matrix zone of named keys, Direct first, its own modes after.
    Json::Value list = ControllersOnce(1);
    ASSERT_EQ(list.size(), 1u);
    const Json::Value& keyboard = list[0];
    EXPECT_EQ(keyboard["name"].asString(), "Marlo Keyboard");
    EXPECT_EQ(keyboard["type"].asInt(), 5);
    EXPECT_EQ(keyboard["vendor"].asString(), "Marlo");
    ASSERT_EQ(keyboard["zones"].size(), 1u);
    EXPECT_EQ(keyboard["zones"][0]["height"].asInt(), 6);
    EXPECT_EQ(keyboard["zones"][0]["width"].asInt(), 23);
    EXPECT_EQ(keyboard["zones"][0]["leds"].asUInt(), keyboard["leds"].size());
    EXPECT_EQ(keyboard["leds"][0].asString(), "Key: Escape");
    EXPECT_EQ(keyboard["modes"][0].asString(), "Direct");
    EXPECT_EQ(keyboard["modes"][keyboard["activeMode"].asInt()].asString(), "Rainbow Wave");

    // Direct colours reach the keyboard.
    EXPECT_EQ(Ask("direct 0 10 200 30")["sent"].asUInt(), keyboard["leds"].size());
    EXPECT_TRUE(test::Within(10000, [&] { return KeysStreamed(10, 200, 30) >= 100; }))
        << KeysStreamed(10, 200, 30) << " keys have the colour";

    // A hardware mode saved: on the keyboard and in the profile.
    Ask("mode 0 Static save");
    EXPECT_TRUE(test::Within(10000, [&] { return KeyboardMode() == 3; })) << int{KeyboardMode()};
    {
        test::ScopedEnv data("XDG_DATA_HOME", (dir_ / "data").string());
        devices::KeyboardDriver reader(devices::KeyboardDriver::StandardPlaces());
        ASSERT_EQ(reader.LoadProfile(), 1);
        EXPECT_EQ(reader.ProfileLightInfo().selectItem, 3);
    }

    // A device plugged: the client hears of it and finds the headset.
    ASSERT_TRUE(server_.Plug("headset", sim::SimCatalog::Create("headset")));
    EXPECT_TRUE(Ask("wait-update 15000", 20000)["updated"].asBool());
    list = ControllersOnce(2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["name"].asString(), "Marlo Headset");
    EXPECT_EQ(list[1]["type"].asInt(), 8);
    EXPECT_EQ(list[1]["modes"][0].asString(), "Direct");
    // Its lights take Direct colours too (the headset cuts full blue to 247).
    EXPECT_EQ(Ask("direct 1 0 0 255")["sent"].asUInt(), list[1]["leds"].size());
    EXPECT_TRUE(test::Within(10000, [&] {
        const auto dump = server_.Dump("headset");
        return dump && (*dump)["leds"][0].asString() == "0000f7" &&
               (*dump)["leds"][12].asString() == "0000f7";
    }));

    // And unplugged: the client hears of that too.
    ASSERT_TRUE(server_.Unplug("headset"));
    EXPECT_TRUE(Ask("wait-update 15000", 20000)["updated"].asBool());
    EXPECT_EQ(Ask("list")["controllers"].size(), 1u);

    Ask("quit");
    EXPECT_EQ(client_->Wait(5000), 0);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(15000), 0) << program.Stderr();
    EXPECT_EQ(KeyboardMode(), 3) << "a saved mode stays when the client leaves";
}

}  // namespace
}  // namespace marlo::sdk
