// What is known about the providers: their endpoints, and which services of the directory belong to each.

#pragma once

#include <string>
#include <string_view>

#include <trevi/types.h>

namespace trevi {

inline constexpr std::string_view GoogleApisDomain = "googleapis.com";
inline constexpr std::string_view DefaultApiHost = "https://www.googleapis.com";
inline constexpr std::string_view DefaultDiscoveryURL = "https://www.googleapis.com/discovery/v1/apis";
inline constexpr std::string_view GoogleAuthURL = "https://accounts.google.com/o/oauth2/v2/auth";
inline constexpr std::string_view GoogleTokenURL = "https://oauth2.googleapis.com/token";

TProviderConfig BuildGoogleApisConfig();
TProviderConfig BuildFirebaseConfig();
TProviderConfig BuildGoogleWorkspaceConfig();
TProviderConfig BuildGoogleAdminConfig();
TProviderConfig GetProviderConfig(TProviderType provider);

std::string_view GetProviderName(TProviderType provider);

// The service directory, which all providers share. Set it before any thread fetches.
std::string GetProviderDiscoveryURL(TProviderType provider);
void SetProviderDiscoveryURL(std::string_view url);

// Whether one of the regular expressions matches somewhere in the name. Raises ETrevi for one that is
// invalid.
bool MatchesPattern(std::string_view name, const TStringArray& patterns);

bool IsServiceExcluded(const TProviderConfig& config, std::string_view name);

// True for every name if the configuration lists neither services nor patterns to include.
bool IsServiceIncluded(const TProviderConfig& config, std::string_view name);

bool ShouldIncludeService(const TProviderConfig& config, std::string_view name, bool preferred);

// The service's short name, or its name if it has none.
std::string MapServiceName(const TProviderConfig& config, std::string_view name);

// Whether the service's methods are keyed by their whole id in the resource extension.
bool IsFullyQualifiedMethodService(std::string_view name);

}  // namespace trevi
