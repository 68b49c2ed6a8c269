// The secondary ad network as the game sees it: a default interstitial placement and named
// placements (the rewarded video) whose show result is delivered on the game's thread.
#pragma once

#include <functional>
#include <string_view>

namespace commando::platform::ads {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    // Called once per show, on the game's thread.
    std::function<void(ShowResult)> result_callback;
};

class SecondaryAdNetwork {
  public:
    virtual ~SecondaryAdNetwork() = default;
    virtual bool is_initialized() const = 0;
    virtual void initialize(std::string_view game_id, bool test_mode) = 0;
    // The default placement.
    virtual bool is_ready() const = 0;
    virtual void show() = 0;
    virtual bool is_ready(std::string_view placement) const = 0;
    virtual void show(std::string_view placement, ShowOptions options) = 0;
};

}  // namespace commando::platform::ads
