/*
 * Decides which services of a directory belong to a provider and which short name each one gets.
 * Each builder starts from the same base configuration and adds its own lists and patterns;
 * ShouldIncludeService then tests a name against the result, and MapServiceName renames it. Listed
 * names are compared exactly, case included, while patterns go through PCRE2 with a cache of
 * compiled expressions in each thread. The directory's URL is one string for the whole process,
 * copied into a configuration when that is built, so a change must come first. Nothing locks that
 * string.
 */
#include <trevi/config.h>

// Must precede the include: it makes the unsuffixed PCRE2 names stand for the 8-bit functions,
// which take the bytes of a std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/core/handle.h>
#include <kiv/core/stringmap.h>
#include <kiv/core/text.h>

namespace trevi {
namespace {

std::string& DiscoveryURL() {
  static std::string Url(DefaultDiscoveryURL);
  return Url;
}

TProviderConfig BasicConfig(TProviderType provider) {
  return {.Name = std::string(GetProviderName(provider)),
          .ProviderType = provider,
          .DiscoveryUrl = DiscoveryURL(),
          .PreferredOnly = true};
}

// The result borrows from the text, so the string must outlive its use and stay unchanged.
PCRE2_SPTR Units(const std::string& text) { return reinterpret_cast<PCRE2_SPTR>(text.c_str()); }

// Each thread compiles a pattern once.
const pcre2_code* Compiled(const std::string& pattern) {
  // The cache owns the compiled code and drops none of it, so a returned pointer serves until its
  // thread ends.
  thread_local kiv::TStringMap<kiv::THandle<pcre2_code, pcre2_code_free>> Cache;
  auto& code = Cache[pattern];
  if (code) return code.get();

  int error = 0;
  PCRE2_SIZE offset = 0;
  code.reset(pcre2_compile(Units(pattern), pattern.size(), 0, &error, &offset, nullptr));
  // The entry stays empty after a failure, so the next use of the pattern compiles it again and
  // raises again.
  if (!code)
    throw ETrevi(kiv::Format("The regular expression \"%s\" is invalid at offset %u", pattern, offset));
  return code.get();
}

}  // namespace

TProviderConfig BuildGoogleApisConfig() {
  TProviderConfig config = BasicConfig(ptGoogleApis);
  config.ExcludedServices = {"iam",
                             "fcm",
                             "testing",
                             "prod_tt_sasportal",
                             "acceleratedmobilepageurl",
                             "customsearch",
                             "domainsrdap",
                             "pagespeedonline",
                             "webfonts",
                             "youtubeAnalytics",
                             "youtubereporting"};
  // These catch a version at the end of the name: "x_v1beta1" is excluded, while "x_v1" and
  // "x_v1p1beta1" are not.
  config.ExcludedPatterns = {R"(^.*_v\d+beta\d*$)", R"(^.*_v\d+alpha\d*$)", "^discovery$"};
  return config;
}

TProviderConfig BuildFirebaseConfig() {
  TProviderConfig config = BasicConfig(ptFirebase);
  config.IncludedPatterns = {"^firebase.*$"};
  // A Firebase service without a mapping keeps its full name.
  config.NameMappings = {{"firebasedatabase", "database"},
                         {"firebasehosting", "hosting"},
                         {"firebasestorage", "storage"},
                         {"firebaseml", "ml"}};
  return config;
}

TProviderConfig BuildGoogleWorkspaceConfig() {
  TProviderConfig config = BasicConfig(ptGoogleWorkspace);
  config.IncludedServices = {"admin", "calendar", "docs", "drive", "gmail", "sheets", "slides", "forms"};
  return config;
}

TProviderConfig BuildGoogleAdminConfig() {
  TProviderConfig config = BasicConfig(ptGoogleAdmin);
  config.IncludedServices = {"admin", "groupssettings", "licensing"};
  return config;
}

TProviderConfig GetProviderConfig(TProviderType provider) {
  switch (provider) {
    case ptFirebase:
      return BuildFirebaseConfig();
    case ptGoogleWorkspace:
      return BuildGoogleWorkspaceConfig();
    case ptGoogleAdmin:
      return BuildGoogleAdminConfig();
    // Also takes any value outside the enumeration.
    default:
      return BuildGoogleApisConfig();
  }
}

std::string_view GetProviderName(TProviderType provider) { return TProviderTypeHelper::ToString(provider); }

// The provider is ignored, since all share one directory.
std::string GetProviderDiscoveryURL(TProviderType) { return DiscoveryURL(); }

void SetProviderDiscoveryURL(std::string_view url) { DiscoveryURL() = url; }

bool MatchesPattern(std::string_view name, const TStringArray& patterns) {
  const std::string subject(name);
  // One pair of offsets is enough, as only the fact of a match counts. A pattern with groups would
  // then return 0, hence the test for >= 0 below.
  const kiv::THandle<pcre2_match_data, pcre2_match_data_free> match(pcre2_match_data_create(1, nullptr));
  return std::ranges::any_of(patterns, [&](const std::string& pattern) {
    return pcre2_match(Compiled(pattern), Units(subject), subject.size(), 0, 0, match.get(), nullptr) >= 0;
  });
}

bool IsServiceExcluded(const TProviderConfig& config, std::string_view name) {
  return TStringArrayHelper::Contains(config.ExcludedServices, name) ||
         MatchesPattern(name, config.ExcludedPatterns);
}

bool IsServiceIncluded(const TProviderConfig& config, std::string_view name) {
  // Without any inclusion rule, every name is in; exclusions still apply in ShouldIncludeService.
  if (config.IncludedServices.empty() && config.IncludedPatterns.empty()) return true;
  return TStringArrayHelper::Contains(config.IncludedServices, name) ||
         MatchesPattern(name, config.IncludedPatterns);
}

bool ShouldIncludeService(const TProviderConfig& config, std::string_view name, bool preferred) {
  // Exclusion beats inclusion, and an entry that is not preferred fails here before any pattern is
  // compiled.
  return (preferred || !config.PreferredOnly) && !IsServiceExcluded(config, name) &&
         IsServiceIncluded(config, name);
}

std::string MapServiceName(const TProviderConfig& config, std::string_view name) {
  const auto found = std::ranges::find(config.NameMappings, name, &TServiceNameMapping::ServiceName);
  return found != config.NameMappings.end() ? found->ShortName : std::string(name);
}

bool IsFullyQualifiedMethodService(std::string_view name) {
  return kiv::IsOneOfText(
      name, {"pubsub",     "spanner",        "logging",       "monitoring",        "cloudtasks",
             "datastore",  "firestore",      "bigtable",      "cloudbuild",        "container",
             "run",        "cloudscheduler", "secretmanager", "dialogflow",        "translate",
             "vision",     "speech",         "language",      "videointelligence", "automl",
             "aiplatform", "healthcare",     "genomics",      "lifesciences",      "notebooks"});
}

}  // namespace trevi
