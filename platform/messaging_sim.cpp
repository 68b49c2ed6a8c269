/*
 * Stores token and message handlers in two lists and calls them directly when something is
 * delivered. Both lists draw their subscription numbers from the same counter, which lets
 * unsubscribe() work from the number alone.
 */
#include "platform/messaging_sim.h"

#include <string>

namespace commando::platform::messaging {

Subscription SimMessaging::on_token_received(TokenHandler handler) {
    token_handlers_.emplace_back(next_, std::move(handler));
    return next_++;
}

Subscription SimMessaging::on_message_received(MessageHandler handler) {
    message_handlers_.emplace_back(next_, std::move(handler));
    return next_++;
}

void SimMessaging::unsubscribe(Subscription s) {
    // A number sits in at most one list, so searching both removes the right handler; an unknown
    // number changes nothing.
    std::erase_if(token_handlers_, [s](const auto& h) { return h.first == s; });
    std::erase_if(message_handlers_, [s](const auto& h) { return h.first == s; });
}

void SimMessaging::deliver_token(std::string_view token) {
    const TokenReceivedArgs args{std::string(token)};
    // A handler may subscribe others; they hear from the next delivery on.
    const auto handlers = token_handlers_;
    for (const auto& h : handlers)
        h.second(args);
}

void SimMessaging::deliver_message(std::string_view sender, std::string_view data) {
    const MessageReceivedArgs args{Message{std::string(sender), std::string(data)}};
    // Walks a copy, so handlers can subscribe or unsubscribe meanwhile; one removed during the
    // delivery is still called this time.
    const auto handlers = message_handlers_;
    for (const auto& h : handlers)
        h.second(args);
}

}  // namespace commando::platform::messaging
