#pragma once

#include <concepts>
#include <memory>
#include <string_view>
#include <utility>

#include <ledra/changetracking.h>

namespace ledra {

// A copy of an object's values, which can tell what has changed since and put it back. It keeps no reference
// to the object. A subject that is null or not of exactly its class raises ELedraMemento.
class TOPMemento : public TObject {
 public:
  // Constructs a TMemento from the arguments, and has it capture the subject.
  template <std::derived_from<TOPMemento> TMemento, class... TArguments>
  static std::unique_ptr<TMemento> Create(const TObject* subject, TArguments&&... arguments) {
    auto memento = std::make_unique<TMemento>(std::forward<TArguments>(arguments)...);
    memento->TOPMemento::CaptureChecked(subject);
    return memento;
  }

  virtual TClass GetSubjectClass() const = 0;

  virtual bool IsChanged(const TObject* subject) const;

  // Each changed member once.
  TUTF8StringArray GetChanges(const TObject* subject) const;

  // Then tells a subject that implements IOPMementoRestored. After a failure, what was restored before stays
  // so.
  void RestoreTo(TObject* subject) const;

 protected:
  virtual void Capture(const TObject& subject) = 0;
  virtual void DoRestore(TObject& subject) const = 0;
  virtual void DoCompare(const TObject& subject, TOPChangeNames& changes) const = 0;

  void CaptureChecked(const TObject* subject);
  void CheckSubject(const TObject* subject, std::string_view method) const;

  [[noreturn]] void RaiseError(std::string_view method, std::string_view text,
                               const auto&... arguments) const {
    LedraRaiseError<ELedraMemento>(ClassName(), method, text, arguments...);
  }

 private:
  TOPChangeNames Compare(const TObject* subject, std::string_view method) const;
};

// An object that makes its own mementos.
class IOPMementoSource {
 public:
  virtual ~IOPMementoSource() = default;
  virtual std::unique_ptr<TOPMemento> CreateMemento() const = 0;
};

class IOPMementoRestored {
 public:
  virtual ~IOPMementoRestored() = default;
  virtual void MementoRestored() = 0;
};

// Makes a TOPRttiMemento.
std::unique_ptr<TOPMemento> OPRttiMementoFactory(const TObject* subject, const TOPFieldMapList* fieldMap);

// Makes the mementos of all other objects. Change it at start-up, if at all; with null they get none.
using TOPMementoFactory = std::unique_ptr<TOPMemento> (*)(const TObject* subject,
                                                          const TOPFieldMapList* fieldMap);
inline constinit TOPMementoFactory OPDefaultMementoFactory = OPRttiMementoFactory;

}  // namespace ledra
