#include "devices/ModelChanges.h"

#include <algorithm>

namespace marlo::devices {

int ModelChanges::Listen(Listener listener) {
    std::lock_guard lock(lock_);
    const int token = next_++;
    listeners_.push_back({token, std::make_shared<const Listener>(std::move(listener))});
    return token;
}

void ModelChanges::Forget(int token) {
    const std::lock_guard calling(callLock_);
    std::lock_guard lock(lock_);
    std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
}

void ModelChanges::Announce(uint32_t changes) const {
    if (changes == 0) {
        return;
    }
    const std::lock_guard calling(callLock_);
    std::vector<std::shared_ptr<const Listener>> listeners;
    {
        std::lock_guard lock(lock_);
        listeners.reserve(listeners_.size());
        for (const Entry& e : listeners_) {
            listeners.push_back(e.listener);
        }
    }
    for (const auto& listener : listeners) {
        (*listener)(changes);
    }
}

}  // namespace marlo::devices
