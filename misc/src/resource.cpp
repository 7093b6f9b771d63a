/*
 * Holds the type or name of a resource as a number or a text, and creates resource objects by
 * their type. A changed identifier is checked for its form, then put to the owning resource if it
 * has one, and only then stored. Classes sit in one registry, so a type must be registered before
 * CreateResource is asked for it.
 */
#include <kiv/misc/resource.h>

#include <map>

#include <kiv/core/unicode.h>

namespace kiv {
namespace {

// Being local to the function, the map is built on first use, so registrations made during static
// initialization find it ready.
auto& Classes() {
  static std::map<TKivResourceId::TValue, TKivResourceFactory::TResourceClass> Registry;
  return Registry;
}

std::string TextOf(const TKivResourceId::TValue& value) {
  const auto* number = std::get_if<uint16_t>(&value);
  return number != nullptr ? std::to_string(*number) : std::get<std::string>(value);
}

void Check(const TKivResourceId::TValue& value) {
  const auto* text = std::get_if<std::string>(&value);
  // A resource file holds the text in UTF-16, so what is no UTF-8, such as a NUL in disguise, cannot go
  // there.
  if (text != nullptr && (text->empty() || text->find('\0') != std::string::npos || !IsValidUtf8(*text))) {
    throw EResourceError("A resource type or name given as text must be UTF-8, neither empty nor hold a NUL");
  }
}

}  // namespace

TKivResourceId::TKivResourceId(TValue value, const TKivResource* owner) : FOwner(owner) {
  // The owner is not asked about a first value; it may still be under construction, as in
  // TDlgResource.
  Check(value);
  FValue = std::move(value);
}

// Only the value is taken over: FOwner stays, and may refuse the change.
TKivResourceId& TKivResourceId::operator=(const TKivResourceId& other) {
  SetValue(other.FValue);
  return *this;
}

void TKivResourceId::SetValue(TValue value) {
  Check(value);
  // Setting the value already held asks nobody, so it succeeds even where changes are barred.
  if (FOwner != nullptr && value != FValue) {
    // A number and a text differ in kind even if they read alike: 5 to "5" needs both permissions.
    const bool changesKind = value.index() != FValue.index();
    if (!FOwner->ChangeDescValueAllowed(*this) || (changesKind && !FOwner->ChangeDescTypeAllowed(*this))) {
      throw EResourceError("The resource does not let " + TextOf(FValue) + " become " + TextOf(value));
    }
  }
  FValue = std::move(value);
}

void TKivResourceFactory::RegisterResourceClass(TKivResourceId::TValue type, TResourceClass resourceClass) {
  // A second registration for the same type replaces the first.
  Classes()[std::move(type)] = std::move(resourceClass);
}

std::unique_ptr<TKivResource> TKivResourceFactory::CreateResource(const TKivResourceId& type,
                                                                  const TKivResourceId& name) {
  const auto found = Classes().find(type.Value());
  if (found == Classes().end())
    throw EResourceError("No class is registered for resource type " + TextOf(type.Value()));
  return found->second(type, name);
}

}  // namespace kiv
