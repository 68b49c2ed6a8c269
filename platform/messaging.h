// The push-messaging service as the game sees it: registration-token and message notifications.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace commando::platform::messaging {

struct TokenReceivedArgs {
    std::string token;
};

struct Message {
    std::string from;  // the sender
    std::string data;
};

struct MessageReceivedArgs {
    Message message;
};

using Subscription = uint64_t;

class PushMessaging {
  public:
    using TokenHandler = std::function<void(const TokenReceivedArgs&)>;
    using MessageHandler = std::function<void(const MessageReceivedArgs&)>;
    virtual ~PushMessaging() = default;
    virtual Subscription on_token_received(TokenHandler handler) = 0;
    virtual Subscription on_message_received(MessageHandler handler) = 0;
    virtual void unsubscribe(Subscription s) = 0;
};

}  // namespace commando::platform::messaging
