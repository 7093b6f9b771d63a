/*
 * Keeps the known render backends in a single list sorted by name and creates instances from it.
 * Lookups by name all go through IndexOf; the creating calls throw ESVGBackend when nothing is
 * found. The list holds plain pointers, so a class object must outlive its registration.
 */
#include <kivsvg/backend.h>

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kivsvg/strings.h>

namespace kivsvg {

void TSVGBackendRegistry::RegisterBackend(const TSVGRenderBackendClass& backendClass) {
  const std::string_view name = backendClass.BackendName;
  if (name.empty()) throw ESVGBackend(kiv::Format(SErrBackendClassHasNoName, backendClass.ClassName));
  if (IndexOf(name) >= 0) throw ESVGBackend(kiv::Format(SErrBackendAlreadyRegistered, name));
  const auto comesLater = [&](const auto* other) { return kiv::CompareText(other->BackendName, name) > 0; };
  // Inserting before the first name that sorts later keeps the order: with "a" and "c" present,
  // "b" lands at index 1.
  FBackends.insert(std::ranges::find_if(FBackends, comesLater), &backendClass);
  if (FDefault.empty()) FDefault = name;
}

void TSVGBackendRegistry::UnregisterBackend(const TSVGRenderBackendClass& backendClass) {
  const int index = IndexOf(backendClass.BackendName);
  if (index < 0) return;
  // No other backend takes over as default; CreateDefaultBackend throws until one is set or newly
  // registered.
  if (kiv::SameText(FDefault, backendClass.BackendName)) FDefault.clear();
  FBackends.erase(FBackends.begin() + index);
}

int TSVGBackendRegistry::IndexOf(std::string_view name) const {
  const auto found = std::ranges::find_if(
      FBackends, [&](const auto* entry) { return kiv::SameText(entry->BackendName, name); });
  return found == FBackends.end() ? -1 : static_cast<int>(found - FBackends.begin());
}

const TSVGRenderBackendClass* TSVGBackendRegistry::FindBackend(std::string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : FBackends[index];
}

const TSVGRenderBackendClass& TSVGBackendRegistry::BackendByName(std::string_view name) const {
  if (const TSVGRenderBackendClass* found = FindBackend(name)) return *found;
  throw ESVGBackend(kiv::Format(SErrNoBackendNamed, name));
}

std::unique_ptr<TSVGRenderBackend> TSVGBackendRegistry::CreateBackend(std::string_view name) const {
  return BackendByName(name).Create();
}

void TSVGBackendRegistry::SetDefaultBackend(std::string_view name) {
  // Called for its exception alone: an unknown name throws before FDefault changes. An empty name
  // is accepted and leaves no default.
  if (!name.empty()) BackendByName(name);
  FDefault = name;
}

std::unique_ptr<TSVGRenderBackend> TSVGBackendRegistry::CreateDefaultBackend() const {
  if (FDefault.empty()) throw ESVGBackend(SErrNoDefaultBackend);
  return CreateBackend(FDefault);
}

TSVGBackendRegistry& SVGBackends() {
  // Built on the first call, so static initialisers elsewhere may register whatever their order.
  static TSVGBackendRegistry registry;
  return registry;
}

}  // namespace kivsvg
