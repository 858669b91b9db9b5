// The lighting SDK's packets as a client sends them, in pieces whose sizes come from the input:
// the session never reads past what came, ends the connection or goes on the same way however
// the bytes are cut, and everything it answers is whole packets of the protocol.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "sdk/SdkControllerSet.h"
#include "sdk/SdkPacketReader.h"
#include "sdk/SdkProtocol.h"
#include "sdk/SdkSession.h"

namespace {

using namespace marlo::sdk;

// A controller of eight LEDs in a linear zone and a 2 × 3 matrix, with Direct and one mode.
class Device : public SdkDevice {
  public:
    SdkControllerData Describe() const override {
        SdkControllerData d;
        d.type = protocol::kKeyboard;
        d.name = "fuzz";
        SdkMode direct;
        direct.name = "Direct";
        SdkMode own;
        own.name = "Static";
        own.value = 3;
        own.colours = {{1, 2, 3}};
        d.modes = {direct, own};
        d.zones = {{"line", protocol::kZoneLinear, 2, 0, 0, {}},
                   {"grid", protocol::kZoneMatrix, 6, 2, 3, {0, 1, 2, 3, 4, protocol::kNoLed}}};
        d.leds.resize(8);
        d.colours.resize(8);
        return d;
    }
    void ShowColours(const std::vector<SdkColour>& colours) override {
        if (colours.size() != 8) {
            std::abort();  // the controller's own LED count, always
        }
    }
    bool ApplyMode(size_t index, const SdkMode&, bool) override { return index == 1; }
    void Release() override {}
};

struct Run {
    bool open = true;
    std::string out;
};

Run Feed(std::string_view bytes, size_t step) {
    SdkControllerSet controllers;
    controllers.Replace({std::make_shared<Device>()});
    SdkSession session(1, controllers);
    Run run;
    for (size_t at = 0; at < bytes.size() && run.open; at += step) {
        run.open = session.Receive(bytes.substr(at, step));
        run.out += session.out();
        session.out().clear();
    }
    controllers.ClientLeft(1);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t step = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Run pieces = Feed(bytes, step);
    const Run whole = Feed(bytes, bytes.size() + 1);
    if (pieces.open != whole.open || pieces.out != whole.out) {
        std::abort();
    }
    SdkPacketReader answers;
    answers.Feed(whole.out);
    while (answers.Next()) {
    }
    if (answers.state() != SdkPacketReader::State::kOk || answers.midPacket()) {
        std::abort();
    }
    return 0;
}
