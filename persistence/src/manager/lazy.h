#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <ledra/manager.h>

namespace ledra {

// Fills one lazy member, which is its only owner. The manager knows its bindings, and disarms them when it
// goes.
class TOPManager::TLazyBinding {
 public:
  enum class TKind : uint8_t { Children, Associations, Parent };

  // The binding that fills `target` for `owner`, or null if no relation or link explains the target.
  static std::shared_ptr<TLazyBinding> Create(TOPManager& manager, TObject& owner, const TObject& target);

  TLazyBinding(TOPManager& manager, TObject& owner, TKind kind, TClass targetClass,
               std::string foreignKey = {});
  TLazyBinding(const TLazyBinding&) = delete;
  TLazyBinding& operator=(const TLazyBinding&) = delete;
  ~TLazyBinding();

  void ForgetManager() { FManager = nullptr; }
  void DoLoad(TObject& target) const;

 private:
  void LoadParent(TObject& parent) const;
  TVariant ReadForeignKey() const;

  TOPManager* FManager;
  TObject& FOwner;
  TKind FKind;
  TClass FTargetClass;
  std::string FForeignKey;  // Of Parent.
};

}  // namespace ledra
