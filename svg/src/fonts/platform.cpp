#include <kivsvg/fonts/provider.h>
#include <kivsvg/fonts/support.h>
#include <kivsvg/fonts/unix.h>

namespace kivsvg {

ISVGFontCoverage* SVGPlatformCoverage() {
  static TSVGFontConfigCoverage coverage;
  return coverage.Active() ? &coverage : nullptr;
}

TSVGFreeTypeProvider* SVGPlatformFontProvider() {
  static const std::unique_ptr<TSVGFreeTypeProvider> provider = [] {
    auto created = std::make_unique<TSVGFreeTypeProvider>();
    if (!created->Initialized()) return decltype(created)();
    created->AddSystemFonts();
    created->Coverage = SVGPlatformCoverage();
    return created;
  }();
  return provider.get();
}

}  // namespace kivsvg
