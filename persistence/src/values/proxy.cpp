#include <ledra/proxy.h>

#include <kiv/core/scopeexit.h>

namespace ledra {

void TOPLazyBase::SetLoader(TLazyLoadEvent loader, std::shared_ptr<void> keeper) {
  FOnLoad = std::move(loader);
  FKeeper = std::move(keeper);
}

void TOPLazyBase::Reset(TObject* target, TLazyLoadEvent loader) {
  FValue = target;
  FLoaded = false;
  SetLoader(std::move(loader));
}

TObject* TOPLazyBase::Load() const {
  // Marked first, so that a loader that reads the member again gets the target.
  if (std::exchange(FLoaded, true) || !FOnLoad || FValue == nullptr) return FValue;
  TScopeExit unmark([&] { FLoaded = false; });
  // Copies, since the loader may replace itself.
  const std::shared_ptr<void> keeper = FKeeper;
  const TLazyLoadEvent loader = FOnLoad;
  loader(*FValue);
  unmark.Dismiss();
  return FValue;
}

}  // namespace ledra
