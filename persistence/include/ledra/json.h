// How objects that members hold, and files of connections, are written as text.

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/object.h>
#include <ledra/errors.h>

namespace ledra {

// Threads may call one at once, with different objects.
class IOPSerializer {
 public:
  virtual ~IOPSerializer() = default;
  virtual std::string Serialize(const TObject* object) = 0;
  virtual void Deserialize(std::string_view text, TObject* object) = 0;
};

// The published properties as indented JSON, in the form of <kiv/reflect/objectjson.h>. Raises ELedraJson for
// no object, for a cycle of objects, and for text that is not JSON of the object's shape.
class TJsonRttiSerializer : public TObject, public IOPSerializer {
 public:
  std::string Serialize(const TObject* object) override;

  // Empty text clears a collection and leaves any other object alone. If an item cannot be read, a collection
  // keeps its old ones.
  void Deserialize(std::string_view text, TObject* object) override;
};

// The serializer of the whole package: the one that was set, or after null a new TJsonRttiSerializer.
std::shared_ptr<IOPSerializer> OPSerializer();
void SetOPSerializer(std::shared_ptr<IOPSerializer> serializer);

// An object as its column holds it: the lines of a string list, or what OPSerializer makes of any other.
std::string LedraObjectToText(const TObject& object);
void LedraTextToObject(std::string_view text, TObject& object);

}  // namespace ledra
