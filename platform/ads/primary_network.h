// The primary ad network as the game sees it: banner views of given sizes at screen corners, and
// interstitials whose loaded and closed notifications may arrive on the network's own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace commando::platform::ads {

// Width by height in the network's density-independent units.
struct AdSize {
    int width = 0;
    int height = 0;
    bool operator==(const AdSize&) const = default;
};

// The network's own named sizes.
inline constexpr AdSize kBanner{320, 50};
inline constexpr AdSize kMediumRectangle{300, 250};
inline constexpr AdSize kFullBanner{468, 60};

enum class AdPosition { TopLeft, TopRight, BottomLeft, BottomRight };

// "top-left", "top-right", "bottom-left", "bottom-right".
std::string_view position_name(AdPosition p);

// What a load asks the network for. The game sets nothing on it: no keywords, test devices,
// targeting or extras.
struct AdRequest {};

// A handle for removing a notification handler again.
using Subscription = uint64_t;

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

class InterstitialAd {
  public:
    using Handler = std::function<void()>;
    virtual ~InterstitialAd() = default;
    // May be called from a notification handler, on the network's thread.
    virtual void load(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
    // Raised once per completed load, and once per interstitial the player closes; either may
    // arrive on another thread than the game's.
    virtual Subscription on_loaded(Handler handler) = 0;
    virtual Subscription on_closed(Handler handler) = 0;
    virtual void unsubscribe(Subscription s) = 0;
};

class PrimaryAdNetwork {
  public:
    virtual ~PrimaryAdNetwork() = default;
    virtual void initialize(std::string_view app_id) = 0;
    // `label` is the name the caller keeps the view under; the network only reports it. The view
    // lives as long as the network.
    virtual BannerView& create_banner(std::string_view label, std::string_view ad_unit_id, AdSize size,
                                      AdPosition position) = 0;
    // Lives as long as the network.
    virtual InterstitialAd& create_interstitial(std::string_view ad_unit_id) = 0;
};

}  // namespace commando::platform::ads
