// The simulated push-messaging service: scripts deliver a token or a message, and every handler
// subscribed so far receives it at once, on the caller's thread, in subscription order.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/messaging.h"

namespace commando::platform::messaging {

class SimMessaging final : public PushMessaging {
  public:
    Subscription on_token_received(TokenHandler handler) override;
    Subscription on_message_received(MessageHandler handler) override;
    void unsubscribe(Subscription s) override;

    void deliver_token(std::string_view token);
    void deliver_message(std::string_view sender, std::string_view data = {});

    std::size_t token_handlers() const { return token_handlers_.size(); }
    std::size_t message_handlers() const { return message_handlers_.size(); }

  private:
    std::vector<std::pair<Subscription, TokenHandler>> token_handlers_;
    std::vector<std::pair<Subscription, MessageHandler>> message_handlers_;
    Subscription next_ = 1;
};

}  // namespace commando::platform::messaging
