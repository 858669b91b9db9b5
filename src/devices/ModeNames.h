#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/DeviceModeList.h"

namespace marlo::devices {

// The names a person types for a device's lighting modes, as marloctl prints them and the
// session bus serves them: the English names the program shows, in lower case with hyphens
// ("wave", "colour-cycle"); "mode-N" where the program has none. Read from the English
// language file of the resource folder, whatever language the program shows.
class ModeNames {
  public:
    explicit ModeNames(const std::vector<DeviceMode>& modes);

    const std::string& Name(size_t index) const { return names_.at(index); }
    const std::vector<std::string>& names() const { return names_; }
    size_t size() const { return names_.size(); }
    // The mode's index, by its name (any case) or its number.
    std::optional<size_t> Find(std::string_view typed) const;

  private:
    std::vector<std::string> names_;
};

}  // namespace marlo::devices
