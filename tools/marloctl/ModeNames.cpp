#include "ModeNames.h"

#include <cctype>

#include "ArgNumbers.h"
#include "platform/Paths.h"
#include "ui/ResourceManager.h"

namespace marloctl {

namespace {

std::string Typed(std::string_view shown) {
    std::string name;
    for (const char c : shown) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    while (!name.empty() && name.back() == '-') {
        name.pop_back();
    }
    return name;
}

}  // namespace

ModeNames::ModeNames(const std::vector<marlo::devices::DeviceMode>& modes) {
    marlo::ui::CResourceManager& texts = marlo::ui::CResourceManager::GetInstance();
    const bool english = texts.LoadLanguage(
        (marlo::platform::Paths::ResourceDir() / "skin" / "lang" / "lang_en_US.xml").string());
    for (size_t i = 0; i < modes.size(); ++i) {
        const auto shown = english ? texts.FindText(modes[i].name) : std::nullopt;
        std::string name = shown ? Typed(*shown) : std::string();
        names_.push_back(name.empty() ? "mode-" + std::to_string(i) : name);
    }
}

std::optional<size_t> ModeNames::Find(std::string_view typed) const {
    if (const auto number = Number<size_t>(typed)) {
        return *number < names_.size() ? number : std::nullopt;
    }
    const std::string wanted = Typed(typed);
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace marloctl
