#include "sdk/SdkServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/DebugOutput.h"

namespace marlo::sdk {

using platform::DebugOutput;

namespace {

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

std::optional<SdkServer::Address> SdkServer::Address::Parse(const std::string& text,
                                                            std::string* error) {
    Address a;
    const size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 ||
            value > 65535) {
            if (error) {
                *error = "\"" + port + "\" is not a port (1-65535)";
            }
            return std::nullopt;
        }
        a.port = static_cast<uint16_t>(value);
    }
    if (host == "localhost") {
        host = "127.0.0.1";
    }
    if (!host.empty()) {
        in_addr probe{};
        if (inet_pton(AF_INET, host.c_str(), &probe) != 1) {
            if (error) {
                *error = "\"" + host + "\" is not an IPv4 address";
            }
            return std::nullopt;
        }
        a.host = host;
    }
    return a;
}

bool SdkServer::Address::loopback() const {
    in_addr addr{};
    return inet_pton(AF_INET, host.c_str(), &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
}

SdkServer::SdkServer(uint32_t packetTimeoutMs) : packetTimeoutMs_(packetTimeoutMs) {}

SdkServer::~SdkServer() {
    Stop();
}

bool SdkServer::Start(const Address& address, std::string* error) {
    Stop();
    const auto fail = [&](const char* what) {
        if (error) {
            *error = std::string(what) + " " + address.host + ":" + std::to_string(address.port) +
                     ": " + std::strerror(errno);
        }
        listen_.Reset();
        return false;
    };
    listen_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listen_.valid()) {
        return fail("cannot make a socket for");
    }
    const int on = 1;
    ::setsockopt(listen_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(address.port);
    inet_pton(AF_INET, address.host.c_str(), &sa.sin_addr);
    if (::bind(listen_.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        return fail("cannot listen at");
    }
    if (::listen(listen_.get(), 16) != 0) {
        return fail("cannot listen at");
    }
    socklen_t len = sizeof sa;
    ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    if (!address.loopback()) {
        DebugOutput::Printf(
            "lighting SDK: listening at %s:%u, beyond this computer: the "
            "protocol has no authentication",
            address.host.c_str(), port_);
    }
    thread_.Start([this](platform::Event& stop) { Run(stop); }, "lighting sdk");
    return true;
}

void SdkServer::Stop() {
    if (thread_.IsRunning()) {
        thread_.Stop(platform::kInfinite);
    }
    listen_.Reset();
}

void SdkServer::SetDevices(std::vector<std::shared_ptr<SdkDevice>> devices) {
    {
        std::lock_guard lock(lock_);
        devices_ = std::move(devices);
        devicesChanged_ = true;
    }
    wake_.Set();
}

size_t SdkServer::clientCount() const {
    std::lock_guard lock(lock_);
    return clientCount_;
}

void SdkServer::TakeDevices() {
    std::vector<std::shared_ptr<SdkDevice>> devices;
    {
        std::lock_guard lock(lock_);
        if (!devicesChanged_) {
            return;
        }
        devicesChanged_ = false;
        devices = devices_;
    }
    if (controllers_.Replace(devices)) {
        for (Client& c : clients_) {
            c.session->NoticeListUpdated();
        }
    }
}

void SdkServer::Run(platform::Event& stop) {
    TakeDevices();
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({stop.fd(), POLLIN, 0});
        fds.push_back({wake_.fd(), POLLIN, 0});
        fds.push_back({listen_.get(), POLLIN, 0});
        uint64_t now = platform::MonotonicMs();
        int timeoutMs = -1;
        for (const Client& c : clients_) {
            const short events =
                static_cast<short>(POLLIN | (c.session->out().empty() ? 0 : POLLOUT));
            fds.push_back({c.fd.get(), events, 0});
            if (c.packetSinceMs != 0) {
                const uint64_t due = c.packetSinceMs + packetTimeoutMs_;
                const int left = due > now ? static_cast<int>(due - now) : 0;
                timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
            }
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) {
            DebugOutput::Printf("lighting SDK: poll failed: %s", std::strerror(errno));
            stop.Wait(100);
        }
        if (stop.Wait(0)) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            wake_.TryConsume();
            TakeDevices();
        }
        now = platform::MonotonicMs();
        size_t at = 3;
        for (auto it = clients_.begin(); it != clients_.end(); ++at) {
            const short revents = at < fds.size() ? fds[at].revents : 0;
            bool keep = true;
            if (revents & (POLLIN | POLLHUP | POLLERR)) {
                keep = Serve(*it);
            }
            if (keep && (revents & POLLOUT)) {
                keep = Flush(*it);
            }
            if (keep && it->packetSinceMs != 0 && now >= it->packetSinceMs + packetTimeoutMs_) {
                DebugOutput::Printf("lighting SDK: client %llu left a packet half sent; closing",
                                    static_cast<unsigned long long>(it->session->id()));
                keep = false;
            }
            if (keep) {
                ++it;
            } else {
                Left(*it);
                it = clients_.erase(it);
            }
        }
        if (fds[2].revents & POLLIN) {
            Accept();
        }
        std::lock_guard lock(lock_);
        clientCount_ = clients_.size();
    }
    clients_.clear();
    controllers_.ReleaseAll();
    std::lock_guard lock(lock_);
    clientCount_ = 0;
}

void SdkServer::Accept() {
    for (;;) {
        const int fd = ::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        if (clients_.size() >= kMaxClients) {
            DebugOutput::Printf("lighting SDK: %zu clients already; a new one is refused",
                                clients_.size());
            platform::UniqueFd refused(fd);
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Client c;
        c.fd.Reset(fd);
        c.session = std::make_unique<SdkSession>(nextClient_++, controllers_);
        clients_.push_back(std::move(c));
    }
}

bool SdkServer::Serve(Client& client) {
    char buffer[kReadChunk];
    const ssize_t got = ::recv(client.fd.get(), buffer, sizeof buffer, 0);
    if (got == 0) {
        return false;  // the client left
    }
    if (got < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    if (!client.session->Receive(std::string_view(buffer, static_cast<size_t>(got)))) {
        Flush(client);
        return false;
    }
    // The time-out runs from the start of a packet; a packet taken starts it again.
    const uint64_t taken = client.session->packetsTaken();
    if (!client.session->midPacket()) {
        client.packetSinceMs = 0;
    } else if (client.packetSinceMs == 0 || taken != client.packetsTaken) {
        client.packetSinceMs = platform::MonotonicMs();
    }
    client.packetsTaken = taken;
    return Flush(client);
}

bool SdkServer::Flush(Client& client) {
    std::string& out = client.session->out();
    while (!out.empty()) {
        const ssize_t sent = ::send(client.fd.get(), out.data(), out.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        out.erase(0, static_cast<size_t>(sent));
    }
    if (out.size() > kMaxPendingBytes) {
        DebugOutput::Printf("lighting SDK: client %llu does not read its answers; closing",
                            static_cast<unsigned long long>(client.session->id()));
        return false;
    }
    return true;
}

void SdkServer::Left(Client& client) {
    controllers_.ClientLeft(client.session->id());
}

}  // namespace marlo::sdk
