// An event without arguments whose handlers the scene binds; firing it runs them in binding order.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace commando::platform::kit {

class KitEvent {
  public:
    void add(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
    void clear() { handlers_.clear(); }
    std::size_t size() const { return handlers_.size(); }
    // Handlers bound while it fires wait for the next firing; handlers cleared while it fires do not
    // run. Each handler runs from a copy: binding or clearing inside a handler reallocates or empties
    // the list, which would destroy the handler that is running.
    void fire() const {
        const std::size_t n = handlers_.size();
        for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) {
            if (!handlers_[i]) continue;
            const std::function<void()> handler = handlers_[i];
            handler();
        }
    }

  private:
    std::vector<std::function<void()>> handlers_;
};

}  // namespace commando::platform::kit
