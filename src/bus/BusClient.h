#pragma once

#include <optional>
#include <string>

#include "bus/BusHandles.h"

namespace marlo::bus {

// A client of the running program on the session bus (marloctl, a second start): it reaches
// the program only when the program owns its name there.
class BusClient {
  public:
    // Connects to the session bus; connected() says whether it could.
    BusClient();
    bool connected() const { return bus_ != nullptr; }
    // Whether the running program owns its name.
    bool ProgramRuns();
    // Asks the running program for its window (org.freedesktop.Application.Activate); false,
    // with the reason in `problem`, when it could not be asked.
    bool Activate(std::string* problem = nullptr);
    sd_bus* bus() { return bus_.get(); }

  private:
    BusHandle bus_;
};

}  // namespace marlo::bus
