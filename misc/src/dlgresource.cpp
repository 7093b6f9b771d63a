/*
 * Defines the dialog resource, whose name may change but whose type may not, and registers a maker
 * for it with the resource factory.
 */
#include <kiv/misc/dlgresource.h>

namespace kiv {

// The type passed in is ignored. The name gets this object as its owner, so later changes to it
// are put to the two methods below.
TDlgResource::TDlgResource(const TKivResourceId&, const TKivResourceId& name) : FName(name.Value(), this) {}

bool TDlgResource::ChangeDescTypeAllowed(const TKivResourceId& descriptor) const {
  return &descriptor == &FType || &descriptor == &FName;
}

bool TDlgResource::ChangeDescValueAllowed(const TKivResourceId& descriptor) const {
  return &descriptor != &FType;  // A dialog's type is 5 for good.
}

bool RegisterDlgResource() {
  TKivResourceFactory::RegisterResourceClass(DialogResourceType,
                                             [](const TKivResourceId& type, const TKivResourceId& name) {
                                               return std::make_unique<TDlgResource>(type, name);
                                             });
  return true;
}

}  // namespace kiv
