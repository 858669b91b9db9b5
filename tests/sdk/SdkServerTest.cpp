// The lighting SDK's server over real sockets: clients that stall, flood or crowd in are closed
// without holding up the others, and connected clients hear when the device list changes.
#include "sdk/SdkServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "RecordingDevice.h"
#include "platform/UniqueFd.h"
#include "sdk/SdkPacketReader.h"
#include "sdk/SdkProtocol.h"
#include "sdk/SdkWriter.h"

namespace marlo::sdk {
namespace {

namespace p = protocol;

// A client socket with the protocol's framing.
class Client {
  public:
    explicit Client(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    bool connected() const { return connected_; }
    void Send(const std::string& bytes) {
        ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void Request(uint32_t device, uint32_t id, const std::string& body = {}) {
        Send(SdkWriter::Packet(device, id, body));
    }
    // The next packet within `ms`; nothing when none came or the server closed.
    std::optional<SdkPacket> Next(int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (auto packet = reader_.Next()) {
                return packet;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd pfd{fd_.get(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t got = ::recv(fd_.get(), buffer, sizeof buffer, 0);
            if (got <= 0) {
                closed_ = true;
                return std::nullopt;
            }
            reader_.Feed(std::string_view(buffer, static_cast<size_t>(got)));
        }
    }
    // Whether the server closed the connection within `ms`.
    bool ClosedWithin(int ms) {
        while (!closed_ && Next(ms)) {
        }
        return closed_;
    }

  private:
    platform::UniqueFd fd_;
    bool connected_ = false;
    bool closed_ = false;
    SdkPacketReader reader_;
};

class SdkServerTest : public ::testing::Test {
  protected:
    SdkServerTest() {
        server_.SetDevices({device_});
        SdkServer::Address address;
        address.port = 0;  // any free port
        std::string error;
        EXPECT_TRUE(server_.Start(address, &error)) << error;
    }
    // Whether a client is answered (a count request) within a second.
    bool Answered(Client& client) {
        client.Request(0, p::kRequestControllerCount);
        const auto answer = client.Next(1000);
        return answer && answer->id == p::kRequestControllerCount;
    }

    std::shared_ptr<RecordingDevice> device_ = std::make_shared<RecordingDevice>();
    SdkServer server_{300};  // a packet left half sent closes after 300 ms
};

TEST_F(SdkServerTest, AClientThatStallsMidPacketIsClosedWhileOthersAreServed) {
    Client stalled(server_.port());
    Client other(server_.port());
    ASSERT_TRUE(stalled.connected());
    stalled.Send("ORGB\0\0\0\0");  // half a header, then nothing
    EXPECT_TRUE(Answered(other)) << "not held up";
    EXPECT_TRUE(stalled.ClosedWithin(3000));
    EXPECT_TRUE(Answered(other));
}

TEST_F(SdkServerTest, AnOversizedOrUnmarkedPacketClosesOnlyItsConnection) {
    Client big(server_.port());
    Client unmarked(server_.port());
    Client other(server_.port());
    SdkWriter header;
    header.Bytes("ORGB");
    header.U32(0);
    header.U32(p::kUpdateLeds);
    header.U32(64u << 20);
    big.Send(header.bytes());
    unmarked.Send(std::string(32, 'z'));
    EXPECT_TRUE(big.ClosedWithin(2000));
    EXPECT_TRUE(unmarked.ClosedWithin(2000));
    EXPECT_TRUE(Answered(other));
}

TEST_F(SdkServerTest, TheSeventeenthClientIsRefused) {
    std::vector<std::unique_ptr<Client>> clients;
    for (size_t i = 0; i < SdkServer::kMaxClients; ++i) {
        clients.push_back(std::make_unique<Client>(server_.port()));
        ASSERT_TRUE(Answered(*clients.back())) << i;
    }
    Client extra(server_.port());
    EXPECT_TRUE(extra.ClosedWithin(2000));
    EXPECT_TRUE(Answered(*clients.front()));
    clients.pop_back();
    Client later(server_.port());
    EXPECT_TRUE(Answered(later)) << "a place that came free is taken";
}

TEST_F(SdkServerTest, ClientsHearOfANewDeviceAndWhatALeavingClientDroveIsReleased) {
    Client a(server_.port());
    Client b(server_.port());
    ASSERT_TRUE(Answered(a));
    ASSERT_TRUE(Answered(b));
    a.Request(0, p::kSetCustomMode);
    ASSERT_TRUE(Answered(a));
    server_.SetDevices({device_, std::make_shared<RecordingDevice>()});
    for (Client* c : {&a, &b}) {
        const auto notice = c->Next(2000);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->id, p::kDeviceListUpdated);
    }
    EXPECT_EQ(device_->releases(), 0);
    { Client gone = std::move(a); }
    for (int i = 0; i < 200 && device_->releases() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(device_->releases(), 1);
}

TEST(SdkServerAddressTest, ReadsAHostAndAPortAndRefusesWhatIsNeither) {
    std::string error;
    const auto both = SdkServer::Address::Parse("0.0.0.0:7000", &error);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->host, "0.0.0.0");
    EXPECT_EQ(both->port, 7000);
    EXPECT_FALSE(both->loopback());
    const auto port = SdkServer::Address::Parse(":7001", &error);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->host, "127.0.0.1");
    EXPECT_TRUE(port->loopback());
    EXPECT_EQ(SdkServer::Address::Parse("localhost", &error)->port, p::kDefaultPort);
    for (const char* bad : {"1.2.3.4:0", "1.2.3.4:65536", "host.example:80", "1.2.3.4:x", ":"}) {
        error.clear();
        EXPECT_FALSE(SdkServer::Address::Parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace marlo::sdk
