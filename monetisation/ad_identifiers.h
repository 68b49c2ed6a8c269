// The ad identifiers of a build: opaque strings issued by the two ad networks, kept in the build's
// settings file (content/settings/ads.toml), never in code. The scene hands them to the bootstrap.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace commando::monetisation {

struct AdIdentifiers {
    std::string appId;           // the primary network's application
    std::string BannerId;        // standard banner
    std::string RectangleID;     // medium rectangle
    std::string NativeID;        // square native-style view
    std::string NativeDID;       // square description view
    std::string cSmartBanner;    // wide custom banner
    std::string InterstitialId;  // primary interstitial
    std::string unityID;         // the secondary network's game
};

// The settings file's keys, one per identifier and named as the bootstrap's fields, in field order.
struct AdIdentifierKey {
    std::string_view key;
    std::string AdIdentifiers::*member;
};
inline constexpr std::array<AdIdentifierKey, 8> kAdIdentifierKeys{{
    {"appId", &AdIdentifiers::appId},
    {"BannerId", &AdIdentifiers::BannerId},
    {"RectangleID", &AdIdentifiers::RectangleID},
    {"NativeID", &AdIdentifiers::NativeID},
    {"NativeDID", &AdIdentifiers::NativeDID},
    {"cSmartBanner", &AdIdentifiers::cSmartBanner},
    {"InterstitialId", &AdIdentifiers::InterstitialId},
    {"unityID", &AdIdentifiers::unityID},
}};

// Fills the identifiers from already-parsed settings: `value(key)` gives the string stored under a
// key, or nullopt when there is none. Every key must be present; the values are passed on unchecked
// (the networks judge them). On a missing key: nullopt, and `error` names it.
std::optional<AdIdentifiers> ad_identifiers_from(
    const std::function<std::optional<std::string>(std::string_view key)>& value, std::string& error);

}  // namespace commando::monetisation
