// A mapping document, applied to one class that is registered before it and one that comes after.

#include <ledra/mapping/json.h>
#include <ledra/persister/extrtti.h>

using namespace ledra;

namespace {

struct A : TReflect<A> {
  static void Describe(TType<A>& t) {
    t.Attributes(OPIndex("P", "ix"));
    t.Property("Id", &A::Number);
    // Shares Number with Id, and names its own class as the parent, which needs no earlier
    // registration.
    t.Property("P", &A::Number, OPRelation("A"));
  }
  int Number = 0;
};

struct B : TReflect<B, A> {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TOPRegistry registry;
  TOPManyToManyRegistry links;
  links.SetRegistry(&registry);
  TOPJSONMapping mapping;
  mapping.SetRegistry(&registry);
  mapping.SetM2MRegistry(&links);
  registry.RegisterPersister<A, TAttributePersister>();
  try {
    TViewStream input(TByteSpan(data, size));
    mapping.LoadFromStream(input);
    // Registered only after the document has loaded; if loading raises ELedra, this class stays
    // out of the registry.
    registry.RegisterPersister<B, TAttributePersister>();
  } catch (const ELedra&) {
  }
  TStringStream output;
  // Outside the try block, so saving has to work without an exception even after a load that
  // failed.
  mapping.SaveToStream(output);
  return 0;
}
