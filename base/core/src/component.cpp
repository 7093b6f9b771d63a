#include <kiv/core/component.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace kiv {
namespace {

// Guards the links of all components. It is never held during a notification.
constinit std::mutex LinkLock;

// Searches from the back, because what came last tends to go first.
void Forget(std::vector<TComponent*>& components, const TComponent* component) {
  const auto found = std::find(components.rbegin(), components.rend(), component);
  if (found != components.rend()) components.erase(std::next(found).base());
}

}  // namespace

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (FOwner == nullptr) return;
  FOwner->FComponents.push_back(this);
  FOwner->Notification(this, opInsert);
}

TComponent::~TComponent() {
  // Leave the owner first: a notification may destroy it.
  if (TComponent* owner = std::exchange(FOwner, nullptr)) {
    Forget(owner->FComponents, this);
    RemoveFreeNotification(*owner);
    owner->Notification(this, opRemove);
  }
  BeginDestruction();
}

void TComponent::FreeNotification(TComponent& other) {
  if (&other == this) return;
  const std::lock_guard lock(LinkLock);
  const bool linked = FLinks.size() < other.FLinks.size() ? std::ranges::count(FLinks, &other) != 0
                                                          : std::ranges::count(other.FLinks, this) != 0;
  if (linked) return;
  FLinks.push_back(&other);
  other.FLinks.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent& other) {
  const std::lock_guard lock(LinkLock);
  Forget(FLinks, &other);
  Forget(other.FLinks, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::BeginDestruction() {
  // One at a time, from the live lists: each callback may change them.
  while (TComponent* linked = TakeLink()) linked->Notification(this, opRemove);
  while (!FComponents.empty()) delete FComponents.back();
}

TComponent* TComponent::TakeLink() {
  const std::lock_guard lock(LinkLock);
  if (FLinks.empty()) return nullptr;
  TComponent* linked = FLinks.back();
  FLinks.pop_back();
  Forget(linked->FLinks, this);
  return linked;
}

}  // namespace kiv
