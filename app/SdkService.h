#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sdk/SdkServer.h"

namespace marlo::devices {
class DeviceDriver;
}

namespace marlo::app {

class CDeviceList;

// The lighting SDK's server in the program: on when the person turned it on in the settings
// (kept for the next starts) or asked for it on the command line, offering the connected
// keyboards and headsets. UI thread only.
class SdkService {
  public:
    // The settings' values under LanguageSettings' key.
    static constexpr const char* kOnValue = "SdkServer";
    static constexpr const char* kAddressValue = "SdkServerAddress";
    static constexpr const char* kDefaultAddress = "127.0.0.1:6742";

    explicit SdkService(const CDeviceList& devices) : devices_(devices) {}
    ~SdkService();
    SdkService(const SdkService&) = delete;
    SdkService& operator=(const SdkService&) = delete;

    // Whether the person turned it on, and the address kept (the default when none).
    static bool SavedOn();
    static std::string SavedAddress();
    static bool SaveOn(bool on);

    // Listens at `address` ("HOST:PORT", see SdkServer::Address); false with the reason in
    // `error` (the server stays off).
    bool Start(const std::string& address, std::string* error);
    void Stop();
    bool running() const { return server_.running(); }
    uint16_t port() const { return server_.port(); }
    // What the clients see follows the devices connected now (after an arrival or removal).
    void DevicesChanged();

  private:
    const CDeviceList& devices_;
    sdk::SdkServer server_;
    // One controller per driver, kept while the driver is there, so that a client sees the
    // same controller across list changes.
    std::map<const devices::DeviceDriver*, std::shared_ptr<sdk::SdkDevice>> controllers_;
};

}  // namespace marlo::app
