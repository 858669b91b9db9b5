#pragma once

#include <gtest/gtest.h>

#include "EndpointDelivery.h"
#include "platform/MessageEndpoint.h"
#include "platform/MessageLoop.h"

namespace marlo::test {

// The program's endpoint served as the program serves it (at the default path of this user's
// runtime folder), handing the requests of other programs to the windows on `loop`.
class ServedEndpoint {
  public:
    explicit ServedEndpoint(platform::MessageLoop& loop) : delivery_(loop) {
        const auto socket = platform::MessageEndpoint::DefaultPath();
        EXPECT_TRUE(socket);
        started_ =
            socket && endpoint_.Start(
                          *socket,
                          [this](const platform::EndpointRequest& r,
                                 platform::EndpointReply reply) { delivery_.Deliver(r, reply); },
                          app::kDeliveryTimeoutMs);
        EXPECT_TRUE(started_);
    }
    ~ServedEndpoint() { endpoint_.Stop(); }
    ServedEndpoint(const ServedEndpoint&) = delete;
    ServedEndpoint& operator=(const ServedEndpoint&) = delete;

    bool started() const { return started_; }

  private:
    app::CEndpointDelivery delivery_;
    platform::MessageEndpoint endpoint_;
    bool started_ = false;
};

}  // namespace marlo::test
