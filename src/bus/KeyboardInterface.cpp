// Keyboard1: the keyboard's settings and its keys. A key is named by its position on the
// keyboard's drawing ("65"), as marloctl's key lines name it; an assignment is the six hex
// digits of its code ("200004").
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "bus/BusNames.h"
#include "bus/BusReplies.h"
#include "bus/DeviceObject.h"
#include "bus/Interfaces.h"
#include "devices/KeyIdentityTable.h"
#include "devices/KeyboardDriver.h"

namespace marlo::bus {
namespace {

using devices::KeyboardDriver;

constexpr std::array<uint16_t, 4> kPollingRates = {125, 250, 500, 1000};  // Hz, by option

KeyboardDriver& KeyboardOf(void* userdata) { return *ObjectOf(userdata).keyboard(); }

// The settings changed by `edit` in the model, then into the profile and, for the settings
// the keyboard keeps (`inBlock`), to the keyboard, as the page's own change goes.
int ChangeStages(void* userdata, sd_bus_error* error, bool inBlock,
                 const std::function<void(profiles::KeyboardSystemStages&)>& edit) {
    if (const int refused = RefuseUnlessConnected(ObjectOf(userdata), error); refused < 0) {
        return refused;
    }
    KeyboardDriver& keyboard = KeyboardOf(userdata);
    profiles::KeyboardSystemStages stages = keyboard.systemStages();
    edit(stages);
    keyboard.SetSystemStages(stages);
    keyboard.PostWrite(
        [&keyboard, inBlock] {
            keyboard.TakeSystemStages(keyboard.systemStages(), inBlock);
            return 1;
        },
        {}, inBlock ? "settings block" : "settings");
    return 1;
}

int GetPollingRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                   void* userdata, sd_bus_error*) {
    const uint16_t option = KeyboardOf(userdata).systemStages().pollingRate;
    return sd_bus_message_append(reply, "q", option < kPollingRates.size() ? kPollingRates[option]
                                                                           : kPollingRates[0]);
}

int SetPollingRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                   void* userdata, sd_bus_error* error) {
    uint16_t hz = 0;
    if (const int r = sd_bus_message_read(value, "q", &hz); r < 0) {
        return r;
    }
    for (size_t option = 0; option < kPollingRates.size(); ++option) {
        if (kPollingRates[option] == hz) {
            return ChangeStages(userdata, error, true, [option](auto& stages) {
                stages.pollingRate = static_cast<uint16_t>(option);
            });
        }
    }
    return Refuse(error, kErrorOutOfRange,
                  "The polling rate is 125, 250, 500 or 1000 Hz; " + std::to_string(hz) +
                      " is none of them.");
}

int GetRepeatRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                  void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "q", KeyboardOf(userdata).systemStages().repeat);
}

int SetRepeatRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                  void* userdata, sd_bus_error* error) {
    uint16_t rate = 0;
    if (const int r = sd_bus_message_read(value, "q", &rate); r < 0) {
        return r;
    }
    if (rate > 255) {
        return Refuse(error, kErrorOutOfRange,
                      "The repeat rate is 0 to 255; " + std::to_string(rate) +
                          " is out of range.");
    }
    return ChangeStages(userdata, error, false, [rate](auto& stages) { stages.repeat = rate; });
}

int GetWindowsKeyLock(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                      void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "b",
                                 KeyboardOf(userdata).systemStages().winFlag != 0 ? 1 : 0);
}

int SetWindowsKeyLock(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                      void* userdata, sd_bus_error* error) {
    int locked = 0;
    if (const int r = sd_bus_message_read(value, "b", &locked); r < 0) {
        return r;
    }
    return ChangeStages(userdata, error, true, [locked](auto& stages) {
        stages.winFlag = static_cast<uint16_t>(locked != 0 ? 1 : 0);
    });
}

std::string Hex6(uint32_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", code & 0xFFFFFF);
    return text;
}

int GetAssignments(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                   void* userdata, sd_bus_error*) {
    KeyboardDriver& keyboard = KeyboardOf(userdata);
    int r = sd_bus_message_open_container(reply, 'a', "{ss}");
    for (int position = 0; position < devices::kKeyPositions && r >= 0; ++position) {
        if (!keyboard.KeyHasSlot(position)) {
            continue;
        }
        r = sd_bus_message_append(reply, "{ss}", std::to_string(position).c_str(),
                                  Hex6(keyboard.KeyCodesAt(position).assignment).c_str());
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
}

std::optional<uint32_t> Parse(std::string_view text, int base) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The key named `key`, when the keyboard has a slot for it.
std::optional<int> KeyAt(KeyboardDriver& keyboard, const char* key) {
    const auto position = Parse(key, 10);
    if (!position || *position >= devices::kKeyPositions ||
        !keyboard.KeyHasSlot(static_cast<int>(*position))) {
        return std::nullopt;
    }
    return static_cast<int>(*position);
}

// The key's assignment into the model, then the keys to the profile and the keyboard.
int AssignKey(sd_bus_message* message, void* userdata, sd_bus_error* error, const char* key,
              std::optional<uint32_t> code) {
    if (const int refused = RefuseUnlessConnected(ObjectOf(userdata), error); refused < 0) {
        return refused;
    }
    KeyboardDriver& keyboard = KeyboardOf(userdata);
    const auto position = KeyAt(keyboard, key);
    if (!position) {
        return Refuse(error, kErrorNoSuchKey,
                      std::string("The keyboard has no key \"") + key +
                          "\"; the Assignments property lists its keys.");
    }
    keyboard.SetKeyAssignment(*position, code.value_or(keyboard.KeyCodesAt(*position).byDefault));
    keyboard.PostWrite([&keyboard] { return keyboard.SaveKeys(); }, {}, "keys");
    return sd_bus_reply_method_return(message, "");
}

int Assign(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* key = nullptr;
    const char* function = nullptr;
    if (const int r = sd_bus_message_read(message, "ss", &key, &function); r < 0) {
        return r;
    }
    const auto code = Parse(function, 16);
    if (!code || std::string_view(function).size() != 6) {
        return Refuse(error, kErrorOutOfRange,
                      std::string("An assignment is six hexadecimal digits; \"") + function +
                          "\" is not.");
    }
    return AssignKey(message, userdata, error, key, code);
}

int Default(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* key = nullptr;
    if (const int r = sd_bus_message_read(message, "s", &key); r < 0) {
        return r;
    }
    return AssignKey(message, userdata, error, key, std::nullopt);
}

constexpr uint64_t kEmits = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

}  // namespace

const sd_bus_vtable kKeyboardVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_WRITABLE_PROPERTY("PollingRate", "q", GetPollingRate, SetPollingRate, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("RepeatRate", "q", GetRepeatRate, SetRepeatRate, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("WindowsKeyLock", "b", GetWindowsKeyLock, SetWindowsKeyLock, 0,
                             kEmits),
    SD_BUS_PROPERTY("Assignments", "a{ss}", GetAssignments, 0, kEmits),
    SD_BUS_METHOD_WITH_NAMES("Assign", "ss", SD_BUS_PARAM(key) SD_BUS_PARAM(assignment), "",
                             , Assign, 0),
    SD_BUS_METHOD_WITH_NAMES("Default", "s", SD_BUS_PARAM(key), "", , Default, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace marlo::bus
