#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/UniqueFd.h"
#include "platform/WorkerThread.h"
#include "sdk/SdkControllerSet.h"
#include "sdk/SdkDevice.h"
#include "sdk/SdkSession.h"

namespace marlo::sdk {

// The lighting SDK's TCP server: the program's keyboard and headset as controllers for the
// lighting programs that speak the protocol. One thread serves every client in one poll();
// a client that stalls, floods or sends what the protocol does not allow is closed without
// holding up the others. The protocol has no authentication: it listens on the loopback
// address unless the person names another.
class SdkServer {
  public:
    static constexpr size_t kMaxClients = 16;
    // A packet begun and not finished within this time closes its connection.
    static constexpr uint32_t kPacketTimeoutMs = 10'000;
    // Answers a client does not read beyond this close its connection.
    static constexpr size_t kMaxPendingBytes = 8u << 20;

    struct Address {
        std::string host = "127.0.0.1";
        uint16_t port = 6742;
        // "HOST:PORT", "HOST" or ":PORT" (an IPv4 address or "localhost"); nothing when it is
        // not one, with the reason in `error`.
        static std::optional<Address> Parse(const std::string& text, std::string* error);
        bool loopback() const;
    };

    explicit SdkServer(uint32_t packetTimeoutMs = kPacketTimeoutMs);
    ~SdkServer();
    SdkServer(const SdkServer&) = delete;
    SdkServer& operator=(const SdkServer&) = delete;

    // Listens at `address` and starts serving; false (with the reason in `error`) when the
    // address cannot be taken. A running server stops first.
    bool Start(const Address& address, std::string* error);
    // Closes every connection (what clients drove returns to the program's lighting).
    void Stop();
    bool running() const { return thread_.IsRunning(); }
    // The port listened on (the one the system chose when asked for port 0).
    uint16_t port() const { return port_; }

    // The devices offered from now on, in their order; any thread. The clients are told when
    // the list changed.
    void SetDevices(std::vector<std::shared_ptr<SdkDevice>> devices);
    // The clients connected now (any thread).
    size_t clientCount() const;

  private:
    struct Client {
        platform::UniqueFd fd;
        std::unique_ptr<SdkSession> session;
        uint64_t packetSinceMs = 0;  // when the packet in progress began (or the last one
                                     // ended while another began); 0 none
        uint64_t packetsTaken = 0;
    };

    void Run(platform::Event& stop);
    void Accept();
    // Reads and answers; false when the client is to be closed.
    bool Serve(Client& client);
    bool Flush(Client& client);
    // What the client drove returns to the program's lighting (its socket closes with it).
    void Left(Client& client);
    void TakeDevices();

    const uint32_t packetTimeoutMs_;
    platform::UniqueFd listen_;
    uint16_t port_ = 0;
    uint64_t nextClient_ = 1;
    std::list<Client> clients_;     // the server thread's
    SdkControllerSet controllers_;  // the server thread's

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<SdkDevice>> devices_;  // under lock_
    bool devicesChanged_ = false;                      // under lock_
    size_t clientCount_ = 0;                           // under lock_
    platform::Event wake_{platform::Event::Reset::kAuto};
    platform::WorkerThread thread_;
};

}  // namespace marlo::sdk
