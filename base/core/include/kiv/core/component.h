#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <kiv/core/object.h>

namespace kiv {

enum TOperation : uint8_t { opInsert, opRemove };

// An object that can own other components, and can be told when a component that it refers to is destroyed.
//
// A component without an owner lives wherever its creator puts it, the stack included. One with an owner must
// come from `new`: the owner deletes it, unless it is deleted before.
//
// A component is for one thread at a time, but components of several threads may ask one that they share, and
// that outlives them, for free notification.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  ~TComponent() override;

  std::string Name;

  TComponent* Owner() const { return FOwner; }

  // What it owns, oldest first. They are deleted newest first.
  std::span<TComponent* const> Components() const { return FComponents; }

  // Links the two, so that whichever is destroyed first calls the other's Notification with opRemove. Linking
  // twice counts once.
  void FreeNotification(TComponent& other);
  void RemoveFreeNotification(TComponent& other);

 protected:
  // Tells of a linked component that is being destroyed, or of an owned one that comes or goes. Its derived
  // parts may not exist: use only its address. May link, unlink and destroy other components; must not raise.
  virtual void Notification(TComponent* component, TOperation operation);

  // Tells the linked components, then deletes the owned ones. The destructor does this; that of a descendant
  // calls it first if they must still find the object whole.
  void BeginDestruction();

 private:
  TComponent* TakeLink();

  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FLinks;
};

// A borrowed pointer to a component that becomes null when the component is destroyed.
template <class T>
class TComponentLink final : private TComponent {
 public:
  TComponentLink() = default;
  explicit TComponentLink(T* target) { Reset(target); }
  ~TComponentLink() override { Reset(); }

  T* Get() const { return FTarget; }
  T* operator->() const { return FTarget; }
  T& operator*() const { return *FTarget; }
  explicit operator bool() const { return FTarget != nullptr; }

  void Reset(T* target = nullptr) {
    if (FTarget != nullptr) RemoveFreeNotification(*FTarget);
    FTarget = target;
    if (FTarget != nullptr) FreeNotification(*FTarget);
  }

 private:
  void Notification(TComponent*, TOperation) override { FTarget = nullptr; }

  T* FTarget = nullptr;
};

}  // namespace kiv
