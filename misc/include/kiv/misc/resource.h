// The resources of a Windows resource file, each known by a type and a name. For one thread at a time;
// register classes at start-up.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <kiv/core/bytes.h>
#include <kiv/core/errors.h>

namespace kiv {

class EResourceError : public EError {
 public:
  using EError::EError;
};

class TKivResource;

// A type or a name: a number or a text.
class TKivResourceId {
 public:
  using TValue = std::variant<uint16_t, std::string>;

  // The owner, if there is one, decides whether it may change. A copy has none. A text must be one that a
  // resource file can hold, UTF-8, neither empty nor with a NUL in it; any other raises EResourceError, as it
  // does in SetValue.
  explicit TKivResourceId(TValue value = {}, const TKivResource* owner = nullptr);
  TKivResourceId(const TKivResourceId& other) : FValue(other.FValue) {}
  TKivResourceId& operator=(const TKivResourceId& other);

  const TValue& Value() const { return FValue; }

  // Raises EResourceError, as assigning does, if the owner refuses.
  void SetValue(TValue value);

  bool operator==(const TKivResourceId& other) const { return FValue == other.FValue; }

 private:
  TValue FValue;
  const TKivResource* FOwner = nullptr;
};

class TKivResource {
 public:
  TKivResource() = default;
  TKivResource(const TKivResource&) = delete;
  TKivResource& operator=(const TKivResource&) = delete;
  virtual ~TKivResource() = default;

  // The bytes as they are in the file.
  TBytes RawData;

  virtual TKivResourceId& GetType() = 0;
  virtual TKivResourceId& GetName() = 0;

  // Whether a descriptor may turn from a number into a text or back, and whether it may change at all.
  virtual bool ChangeDescTypeAllowed(const TKivResourceId& descriptor) const = 0;
  virtual bool ChangeDescValueAllowed(const TKivResourceId& descriptor) const = 0;

  // A reader calls the first when it has read all resources, and a writer the second before it takes RawData.
  virtual void NotifyResourcesLoaded() = 0;
  virtual void UpdateRawData() = 0;

  virtual bool CompareContents(const TKivResource& other) const { return RawData == other.RawData; }
};

// Lets a reader make each resource of the class that knows its type.
class TKivResourceFactory {
 public:
  using TResourceClass =
      std::function<std::unique_ptr<TKivResource>(const TKivResourceId& type, const TKivResourceId& name)>;

  // Replaces an earlier class for that type.
  static void RegisterResourceClass(TKivResourceId::TValue type, TResourceClass resourceClass);

  // Raises EResourceError if no class is registered for the type.
  static std::unique_ptr<TKivResource> CreateResource(const TKivResourceId& type, const TKivResourceId& name);
};

}  // namespace kiv
