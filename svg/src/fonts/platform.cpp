#include <kivsvg/fonts/provider.h>
#include <kivsvg/fonts/support.h>
#include <kivsvg/fonts/unix.h>

namespace kivsvg {
namespace {

// fontconfig reads its configuration and caches as it starts, which text that its own families cover
// need not wait for.
class TCoverageOnDemand : public ISVGFontCoverage {
 public:
  std::string CoverFor(char32_t codePoint, const TSVGFontRequest& request) override {
    ISVGFontCoverage* const coverage = SVGPlatformCoverage();
    return coverage ? coverage->CoverFor(codePoint, request) : "";
  }
};

}  // namespace

ISVGFontCoverage* SVGPlatformCoverage() {
  static TSVGFontConfigCoverage coverage;
  return coverage.Active() ? &coverage : nullptr;
}

TSVGFreeTypeProvider* SVGPlatformFontProvider() {
  static TCoverageOnDemand coverage;
  static const std::unique_ptr<TSVGFreeTypeProvider> provider = [] {
    auto created = std::make_unique<TSVGFreeTypeProvider>();
    if (!created->Initialized()) return decltype(created)();
    created->AddSystemFonts();
    created->Coverage = &coverage;
    return created;
  }();
  return provider.get();
}

}  // namespace kivsvg
