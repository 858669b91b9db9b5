// Headset1: the headset's microphone, equaliser and voice effect, through its sound card.
#include <functional>
#include <string>

#include "bus/BusNames.h"
#include "bus/BusReplies.h"
#include "bus/DeviceObject.h"
#include "bus/Interfaces.h"
#include "devices/HeadsetDriver.h"

namespace marlo::bus {
namespace {

using devices::HeadsetDriver;

constexpr int kHighestVolume = 100;
constexpr int kHighestPreset = 12;
constexpr int kVoices = 4;  // voice effects 1-4

HeadsetDriver& HeadsetOf(void* userdata) { return *ObjectOf(userdata).headset(); }

// `change` on the driver's work thread (the chip answers there); what the chip took is
// announced by the driver.
int Change(void* userdata, sd_bus_error* error, std::function<void(HeadsetDriver&)> change,
           const char* kind) {
    if (const int refused = RefuseUnlessConnected(ObjectOf(userdata), error); refused < 0) {
        return refused;
    }
    HeadsetDriver& headset = HeadsetOf(userdata);
    if (!headset.chipReached()) {
        return Refuse(error, kErrorNotConnected, "The headset's sound card is not reached.");
    }
    headset.work().Post([&headset, change = std::move(change)] { change(headset); }, {}, kind);
    return 1;
}

int GetMicVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                 void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "y",
                                 static_cast<uint8_t>(HeadsetOf(userdata).audioState().micVolume));
}

int SetMicVolume(sd_bus*, const char*, const char*, const char* property, sd_bus_message* value,
                 void* userdata, sd_bus_error* error) {
    uint8_t volume = 0;
    if (const int r = ReadByte(value, property, kHighestVolume, error, volume); r < 0) {
        return r;
    }
    return Change(userdata, error, [volume](HeadsetDriver& h) { h.SetMicVolume(volume); },
                  "microphone volume");
}

int GetMicMute(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
               void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", HeadsetOf(userdata).audioState().micMute ? 1 : 0);
}

int SetMicMute(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
               void* userdata, sd_bus_error* error) {
    int mute = 0;
    if (const int r = sd_bus_message_read(value, "b", &mute); r < 0) {
        return r;
    }
    return Change(userdata, error, [mute](HeadsetDriver& h) { h.SetMicMute(mute != 0); },
                  "microphone mute");
}

int GetPreset(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
              void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "y",
                                 static_cast<uint8_t>(HeadsetOf(userdata).stages().eqType));
}

int SetPreset(sd_bus*, const char*, const char*, const char* property, sd_bus_message* value,
              void* userdata, sd_bus_error* error) {
    uint8_t preset = 0;
    if (const int r = ReadByte(value, property, kHighestPreset, error, preset); r < 0) {
        return r;
    }
    return Change(userdata, error, [preset](HeadsetDriver& h) { h.SetEqPreset(preset); },
                  "equaliser");
}

int GetBands(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
             void* userdata, sd_bus_error*) {
    int r = sd_bus_message_open_container(reply, 'a', "i");
    for (const int band : HeadsetOf(userdata).audioState().bands) {
        if (r >= 0) {
            r = sd_bus_message_append(reply, "i", band);
        }
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
}

int GetVoiceEffect(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                   void* userdata, sd_bus_error*) {
    const auto state = HeadsetOf(userdata).audioState();
    return sd_bus_message_append(reply, "y",
                                 static_cast<uint8_t>(state.voiceEffect ? state.voiceSelection : 0));
}

// 0 turns the voice effect off; 1-4 choose one and turn it on.
int SetVoiceEffect(sd_bus*, const char*, const char*, const char* property, sd_bus_message* value,
                   void* userdata, sd_bus_error* error) {
    uint8_t voice = 0;
    if (const int r = ReadByte(value, property, kVoices, error, voice); r < 0) {
        return r;
    }
    return Change(
        userdata, error,
        [voice](HeadsetDriver& h) {
            if (voice != 0) {
                h.SetVoiceSelection(voice);
            }
            h.SetVoiceEffect(voice != 0);
        },
        "voice effect");
}

constexpr uint64_t kEmits = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

}  // namespace

const sd_bus_vtable kHeadsetVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_WRITABLE_PROPERTY("MicrophoneVolume", "y", GetMicVolume, SetMicVolume, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("MicrophoneMute", "b", GetMicMute, SetMicMute, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("EqualiserPreset", "y", GetPreset, SetPreset, 0, kEmits),
    SD_BUS_PROPERTY("EqualiserBands", "ai", GetBands, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("VoiceEffect", "y", GetVoiceEffect, SetVoiceEffect, 0, kEmits),
    SD_BUS_VTABLE_END,
};

}  // namespace marlo::bus
