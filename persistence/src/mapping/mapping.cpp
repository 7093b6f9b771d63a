/*
 * Ties mapping documents to a registry and writes registries out as mapping text. TOPJSONMapping
 * applies a document on loading and stays on as the registry's listener, so that classes
 * registered later get their entries, relations and links too. The free functions do the same
 * through one current mapping, which ClearMapping deletes.
 */
#include <ledra/mapping/json.h>

#include <kiv/core/files.h>
#include <kiv/core/filestream.h>
#include <kiv/core/scopeexit.h>

#include "mapping/document.h"
#include "mapping/writer.h"

namespace ledra {
namespace {

// Owned. It is no static object, since it must go in its turn at shutdown.
constinit TOPJSONMapping* CurrentMapping = nullptr;

// Lets every class be written, also one that no key rule fits.
class TOPDefaultKeyListener final : public IOPRegistrationListener {
 public:
  void ClassRegistering(TPersisterDef& def) override {
    try {
      def.ResolvePrimaryKey();
    } catch (const ELedraRegistry&) {
      // With no fields there is nothing to make a key of, so the error goes on. Otherwise the
      // first field serves as the key.
      if (def.FieldMap()->IsEmpty()) throw;
      (*def.FieldMap())[0].AddOptions({foInKey});
    }
  }

  void ClassRegistered(TPersisterDef&) override {}
};

std::string DefaultMappingText(const TClassArray& classes, TOPPersisterClass persisterClass) {
  // Declared before the registry that points to it, so it is destroyed after it.
  TOPDefaultKeyListener listener;
  TOPRegistry registry;
  registry.Listener = &listener;
  for (const TClass type : classes) registry.RegisterPersister(type, persisterClass);
  return MappingText(registry, nullptr);
}

}  // namespace

TOPJSONMapping::TOPJSONMapping(TComponent* owner) : TComponent(owner) {}

// The registry must not keep a pointer to a destroyed listener.
TOPJSONMapping::~TOPJSONMapping() { Unhook(); }

void TOPJSONMapping::SetRegistry(TOPRegistry* registry) {
  if (registry == FRegistry.Get()) return;
  // The document is kept, but the new registry is not listened to until the next load.
  Unhook();
  FRegistry.Reset(registry);
}

TOPManyToManyRegistry* TOPJSONMapping::M2MRegistry() const {
  // The global registry is used only if neither registry is set. With just FRegistry set the
  // result is null, so that its links never mix with the global ones.
  return FM2MRegistry || FRegistry ? FM2MRegistry.Get() : &OPM2MRegistry();
}

void TOPJSONMapping::LoadFromStream(TStream& stream, TOPPersisterClass persisterClass) {
  // Parsed before anything is given up: text that is not a JSON object leaves the previous
  // document and hook at work.
  auto document = std::make_unique<const TMappingDocument>(ClassName(), stream.ReadToEnd());
  Unhook();
  FDocument = std::move(document);
  FDocument->CheckRoot();

  FHookedRegistry.Reset(&Registry());
  // Must precede ApplyClasses, whose registrations reach the document through ClassRegistering.
  Registry().Listener = this;
  TScopeExit unhook([&] { Unhook(); });
  // Keeps ClassRegistered from linking classes one at a time during the load. ApplyRelations links
  // them all once they are registered.
  FApplying = true;
  const TScopeExit applied([&] { FApplying = false; });
  FDocument->ApplyClasses(Registry(), persisterClass);
  FDocument->ApplyRelations(Registry(), M2MRegistry(), persisterClass != nullptr);
  unhook.Dismiss();
}

void TOPJSONMapping::LoadFromFile(std::string_view path, TOPPersisterClass persisterClass) {
  TFileStream file(path);
  LoadFromStream(file, persisterClass);
}

void TOPJSONMapping::SaveToStream(TStream& stream) const {
  stream.WriteText(MappingText(Registry(), M2MRegistry()));
}

void TOPJSONMapping::SaveToFile(std::string_view path) const {
  WriteFile(path, MappingText(Registry(), M2MRegistry()));
}

void TOPJSONMapping::ClassRegistering(TPersisterDef& def) {
  if (FDocument) FDocument->ApplyEntryOf(def);
}

void TOPJSONMapping::ClassRegistered(TPersisterDef& def) {
  if (FDocument && !FApplying) FDocument->ApplyRelationsOf(def.PersistedClass, Registry(), M2MRegistry());
}

void TOPJSONMapping::Unhook() {
  // A listener that has taken this one's place since is left alone.
  if (FHookedRegistry && FHookedRegistry->Listener == this) FHookedRegistry->Listener = nullptr;
  FHookedRegistry.Reset();
}

void LoadMapping(TStream& stream, TOPPersisterClass persisterClass) {
  // The old mapping goes first, so after a failed load there is none.
  ClearMapping();
  auto mapping = std::make_unique<TOPJSONMapping>();
  mapping->LoadFromStream(stream, persisterClass);
  // Registered while the unique_ptr still owns the mapping, so an exception here would not leak
  // it.
  LedraAtShutdown(ssMapping, ClearMapping);
  CurrentMapping = mapping.release();
}

void LoadMapping(std::string_view path, TOPPersisterClass persisterClass) {
  ClearMapping();
  TFileStream file(path);
  LoadMapping(file, persisterClass);
}

// The pointer is already null when the destructor runs, and a second call deletes nothing.
void ClearMapping() { delete std::exchange(CurrentMapping, nullptr); }

void SaveMapping(TStream& stream) { TOPJSONMapping().SaveToStream(stream); }

void SaveMapping(std::string_view path) { TOPJSONMapping().SaveToFile(path); }

void SaveDefaultMapping(TStream& stream, const TClassArray& classes, TOPPersisterClass persisterClass) {
  stream.WriteText(DefaultMappingText(classes, persisterClass));
}

void SaveDefaultMapping(std::string_view path, const TClassArray& classes, TOPPersisterClass persisterClass) {
  // The text is complete before WriteFile is called, so a class that cannot be mapped leaves the
  // file untouched.
  WriteFile(path, DefaultMappingText(classes, persisterClass));
}

}  // namespace ledra
