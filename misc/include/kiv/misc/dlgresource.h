#pragma once

#include <kiv/misc/resource.h>

namespace kiv {

inline constexpr uint16_t DialogResourceType = 5;

// A dialog template, kept as raw data. Including this header registers it for its type.
class TDlgResource : public TKivResource {
 public:
  // The name is the number 0.
  TDlgResource() = default;

  // The type is ignored: it stays 5, and refuses to change.
  TDlgResource(const TKivResourceId& type, const TKivResourceId& name);

  TKivResourceId& GetType() override { return FType; }
  TKivResourceId& GetName() override { return FName; }
  bool ChangeDescTypeAllowed(const TKivResourceId& descriptor) const override;
  bool ChangeDescValueAllowed(const TKivResourceId& descriptor) const override;
  void NotifyResourcesLoaded() override {}
  void UpdateRawData() override {}

 private:
  TKivResourceId FType{DialogResourceType, this};
  TKivResourceId FName{uint16_t{0}, this};
};

bool RegisterDlgResource();
inline const bool DlgResourceRegistered = RegisterDlgResource();

}  // namespace kiv
