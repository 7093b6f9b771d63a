#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include <ledra/memento.h>

namespace ledra {

// Copies the members whose entries have foInKey or foInUpdate, with their null marks, and compares those with
// foInUpdate. An object that a member holds is kept as its text, and restored in place. A member that cannot
// be read or copied always counts as changed.
class TOPRttiMemento : public TOPMemento {
 public:
  // The field map, which may be null, is not kept.
  template <std::derived_from<TOPRttiMemento> TMemento = TOPRttiMemento>
  static std::unique_ptr<TMemento> CreateFromFieldMap(const TObject* subject,
                                                      const TOPFieldMapList* fieldMap) {
    auto memento = std::make_unique<TMemento>();
    memento->TOPRttiMemento::CaptureMapped(subject, fieldMap);
    return memento;
  }

  TClass GetSubjectClass() const override { return FSubjectClass; }

 protected:
  void Capture(const TObject& subject) override;
  void DoRestore(TObject& subject) const override;
  void DoCompare(const TObject& subject, TOPChangeNames& changes) const override;

  // As TTypedValue compares, but Variants by LedraSameVariant.
  virtual bool SameValue(const TTypedValue& a, const TTypedValue& b) const;

 private:
  struct TOPRttiValue {
    std::string Name;
    const TMember* Member = nullptr;  // Null if it cannot be read.
    const TMember* PropInfo = nullptr;
    bool Updatable = false;
    bool NullTracked = false;  // It has a null mark beside its value.
    bool WasNull = false;
    TTypedValue Value;

    bool IsNullIn(const TObject& subject) const;
  };

  void CaptureMapped(const TObject* subject, const TOPFieldMapList* fieldMap);
  bool Differs(const TObject& subject, const TOPRttiValue& captured) const;

  TClass FSubjectClass = nullptr;
  std::vector<TOPRttiValue> FValues;
};

}  // namespace ledra
