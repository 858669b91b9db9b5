// Profiles1: the device's named profiles and the one in use. The list and the profiles are
// files (marloctl --direct and the window's folder watch see the same); a profile that
// becomes the one in use is read into the model and written to the device on the driver's
// work thread.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bus/BusNames.h"
#include "bus/BusReplies.h"
#include "bus/DeviceObject.h"
#include "bus/Interfaces.h"
#include "profiles/NameRules.h"
#include "profiles/ProfileList.h"

namespace marlo::bus {
namespace {

using profiles::ListResult;
using profiles::ProfileList;

ProfileList ListOf(DeviceObject& object) {
    const DeviceDescription& d = object.description();
    ProfileList list(d.userFolder, d.defaultProfile, d.profileKind);
    list.Load();
    return list;
}

std::optional<int> IndexOf(const ProfileList& list, const std::string& name) {
    for (size_t i = 0; i < list.names().size(); ++i) {
        if (list.names()[i] == name) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The name of the profile in use (empty when the list selects none).
std::string ActiveName(const ProfileList& list) {
    const int selected = list.selected();
    const bool any = selected >= 0 && selected < static_cast<int>(list.names().size());
    return any ? list.names()[static_cast<size_t>(selected)] : std::string();
}

int NoSuchProfile(sd_bus_error* error, const std::string& name) {
    return Refuse(error, kErrorNoSuchProfile,
                  "No profile is called \"" + name + "\"; the Profiles property lists them.");
}

// A list operation that did not go through, said as the program says it.
int Refused(sd_bus_error* error, ListResult result) {
    const char* name = result == ListResult::kFileError ? kErrorBusy : kErrorOutOfRange;
    return Refuse(error, name, std::string(profiles::Describe(result)));
}

// The profile now selected in the list goes into the model and to the device; the choice is
// said at once.
void UseSelected(DeviceObject& object) {
    devices::DeviceDriver& driver = object.driver();
    driver.changes().Announce(devices::kChangeProfile);
    driver.work().Post([&driver] { driver.ApplySelectedProfile(); }, {}, "apply");
}

// `operation` on the profile `name`, which is selected for it; the profile in use before stays
// in use (or, when it is gone, the one the list selects then).
int OnProfile(DeviceObject& object, sd_bus_error* error, const std::string& name,
              ListResult (*operation)(ProfileList&, const std::string&), const std::string& arg) {
    ProfileList list = ListOf(object);
    const auto index = IndexOf(list, name);
    if (!index) {
        return NoSuchProfile(error, name);
    }
    const int active = list.selected();
    const std::string activeName = ActiveName(list);
    if (*index != active) {
        if (const ListResult r = list.SelectProfile(*index); r != ListResult::kDone) {
            return Refused(error, r);
        }
    }
    const size_t count = list.names().size();
    const ListResult result = operation(list, arg);
    if (*index == active) {
        if (result == ListResult::kDone && list.names().size() < count) {
            UseSelected(object);  // the profile in use is gone: the list's new choice is used
        }
    } else if (const auto back = IndexOf(list, activeName); back && *back != list.selected()) {
        list.SelectProfile(*back);
    }
    object.driver().changes().Announce(devices::kChangeProfile);
    return result == ListResult::kDone ? 1 : Refused(error, result);
}

int GetProfiles(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
    const ProfileList list = ListOf(ObjectOf(userdata));
    int r = sd_bus_message_open_container(reply, 'a', "s");
    for (const std::string& name : list.names()) {
        if (r >= 0) {
            r = sd_bus_message_append(reply, "s", name.c_str());
        }
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
}

int GetActive(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
              void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", ActiveName(ListOf(ObjectOf(userdata))).c_str());
}

int Activate(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* name = nullptr;
    if (const int r = sd_bus_message_read(message, "s", &name); r < 0) {
        return r;
    }
    DeviceObject& object = ObjectOf(userdata);
    ProfileList list = ListOf(object);
    const auto index = IndexOf(list, name);
    if (!index) {
        return NoSuchProfile(error, name);
    }
    if (const ListResult r = list.SelectProfile(*index); r != ListResult::kDone) {
        return Refused(error, r);
    }
    UseSelected(object);
    return sd_bus_reply_method_return(message, "");
}

int Create(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* name = nullptr;
    if (const int r = sd_bus_message_read(message, "s", &name); r < 0) {
        return r;
    }
    // The name is checked before anything is made: the profile in use stays when it is
    // refused.
    using profiles::NameRules;
    DeviceObject& object = ObjectOf(userdata);
    ProfileList list = ListOf(object);
    if (NameRules::IsBlank(name)) {
        return Refused(error, ListResult::kBlankName);
    }
    if (!NameRules::IsAcceptable(name)) {
        return Refused(error, ListResult::kBadName);
    }
    if (NameRules::Contains(list.names(), name)) {
        return Refused(error, ListResult::kDuplicateName);
    }
    const std::string before = ActiveName(list);
    if (const ListResult r = list.NewProfile(); r != ListResult::kDone) {
        return Refused(error, r);
    }
    if (const ListResult r = list.RenameProfile(name); r != ListResult::kDone) {
        list.DeleteProfile();  // nothing is left of it, and the profile in use stays
        if (const auto back = IndexOf(list, before)) {
            list.SelectProfile(*back);
        }
        return Refused(error, r);
    }
    UseSelected(object);
    return sd_bus_reply_method_return(message, "");
}

int Rename(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* from = nullptr;
    const char* to = nullptr;
    if (const int r = sd_bus_message_read(message, "ss", &from, &to); r < 0) {
        return r;
    }
    const int r = OnProfile(
        ObjectOf(userdata), error, from,
        [](ProfileList& list, const std::string& name) { return list.RenameProfile(name); }, to);
    return r < 0 ? r : sd_bus_reply_method_return(message, "");
}

int Delete(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* name = nullptr;
    if (const int r = sd_bus_message_read(message, "s", &name); r < 0) {
        return r;
    }
    const int r = OnProfile(
        ObjectOf(userdata), error, name,
        [](ProfileList& list, const std::string&) { return list.DeleteProfile(); }, "");
    return r < 0 ? r : sd_bus_reply_method_return(message, "");
}

// Export(path): the profile in use written to `path`; its name is the answer.
int Export(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* path = nullptr;
    if (const int r = sd_bus_message_read(message, "s", &path); r < 0) {
        return r;
    }
    if (path[0] != '/') {
        return Refuse(error, kErrorOutOfRange, "Give the file's absolute path.");
    }
    ProfileList list = ListOf(ObjectOf(userdata));
    if (const ListResult r = list.ExportProfile(path); r != ListResult::kDone) {
        return Refused(error, r);
    }
    return sd_bus_reply_method_return(message, "s", ActiveName(list).c_str());
}

// Import(path): the profile in `path` added to the list; the name it was given is the answer.
int Import(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const char* path = nullptr;
    if (const int r = sd_bus_message_read(message, "s", &path); r < 0) {
        return r;
    }
    if (path[0] != '/') {
        return Refuse(error, kErrorOutOfRange, "Give the file's absolute path.");
    }
    DeviceObject& object = ObjectOf(userdata);
    ProfileList list = ListOf(object);
    const std::vector<std::string> before = list.names();
    if (const ListResult r = list.ImportProfile(path); r != ListResult::kDone) {
        return Refused(error, r);
    }
    std::string added;
    for (const std::string& name : list.names()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            added = name;
        }
    }
    object.driver().changes().Announce(devices::kChangeProfile);
    return sd_bus_reply_method_return(message, "s", added.c_str());
}

constexpr uint64_t kEmits = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

}  // namespace

const sd_bus_vtable kProfilesVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Profiles", "as", GetProfiles, 0, kEmits),
    SD_BUS_PROPERTY("ActiveProfile", "s", GetActive, 0, kEmits),
    SD_BUS_METHOD_WITH_NAMES("Activate", "s", SD_BUS_PARAM(name), "", , Activate, 0),
    SD_BUS_METHOD_WITH_NAMES("Create", "s", SD_BUS_PARAM(name), "", , Create, 0),
    SD_BUS_METHOD_WITH_NAMES("Rename", "ss", SD_BUS_PARAM(name) SD_BUS_PARAM(new_name), "", ,
                             Rename, 0),
    SD_BUS_METHOD_WITH_NAMES("Delete", "s", SD_BUS_PARAM(name), "", , Delete, 0),
    SD_BUS_METHOD_WITH_NAMES("Export", "s", SD_BUS_PARAM(path), "s", SD_BUS_PARAM(name), Export,
                             0),
    SD_BUS_METHOD_WITH_NAMES("Import", "s", SD_BUS_PARAM(path), "s", SD_BUS_PARAM(name), Import,
                             0),
    SD_BUS_VTABLE_END,
};

}  // namespace marlo::bus
