/*
 * Captures the mapped members of an object by run-time type information, and can write them back
 * or name those that differ. CaptureMapped chooses the members from the field map and then lets
 * Capture read them; restore and comparison walk the same FValues list. Null marks are kept beside
 * the values, because a property can be marked null while it still holds a plain value.
 */
#include <ledra/memento/extrtti.h>

#include <kiv/core/scopeexit.h>
#include <ledra/fieldvalue.h>
#include <ledra/json.h>

namespace ledra {
namespace {

const TMember* ResolveMember(const TObject& subject, const TOPFieldMap& entry) {
  const TMember* member = entry.FindMember(subject);
  // If the map entry yields no member, a property with the mapped name is tried.
  if (member == nullptr) member = ClassOf(subject)->FindProperty(entry.PropertyName());
  if (member == nullptr) return nullptr;
  const TTypeInfo& type = member->Type();
  // Streams are excluded, and other plain types need a copy operation. Differs treats a member
  // that fails this as changed.
  const bool isReadable = type.Kind == tkClass ? !type.IsStream : type.Operations.Copy != nullptr;
  return isReadable ? member : nullptr;
}

TTypedValue ReadCurrent(const TObject& subject, const TMember& member) {
  if (member.Type().Kind != tkClass) return member.Copy(subject);
  // An object is captured as its text, since the same instance may be altered in place and a kept
  // pointer would show no difference. No object gives an empty value.
  const TObject* held = member.GetObject(subject);
  return held != nullptr ? TTypedValue{&TypeOf<std::string>(), LedraObjectToText(*held)} : TTypedValue();
}

void RestorePlainValue(TObject& subject, const TMember& member, const TTypedValue& value) {
  // Nothing was captured, as with a member that held no object; what it holds now is left alone.
  if (value.IsEmpty()) return;
  if (member.Type().Kind == tkClass) {
    // The text is loaded into the object held now, so the member need not be writable. If it holds
    // none, none is created.
    if (TObject* held = member.GetObject(subject))
      LedraTextToObject(std::any_cast<const std::string&>(value.Data), *held);
  } else if (member.IsWritable()) {
    member.Restore(subject, value);
  }
}

}  // namespace

std::unique_ptr<TOPMemento> OPRttiMementoFactory(const TObject* subject, const TOPFieldMapList* fieldMap) {
  return TOPRttiMemento::CreateFromFieldMap(subject, fieldMap);
}

bool TOPRttiMemento::TOPRttiValue::IsNullIn(const TObject& subject) const {
  return LedraIsPropNull(&subject, Name, PropInfo, NullTracked);
}

void TOPRttiMemento::CaptureMapped(const TObject* subject, const TOPFieldMapList* fieldMap) {
  if (subject == nullptr) RaiseError("CreateFromFieldMap", SErrMementoNilSubject);
  // Class and value list must be ready before CaptureChecked, which checks the subject and then
  // fills the entries.
  FSubjectClass = ClassOf(*subject);
  // Without a field map the list stays empty, and the memento reports no changes.
  for (size_t i = 0; fieldMap != nullptr && i < fieldMap->Count(); ++i) {
    const TOPFieldMap& entry = (*fieldMap)[i];
    // Key members are captured for RestoreTo, but unless they are updatable too, DoCompare does
    // not report them.
    if (!entry.Has(foInKey) && !entry.Has(foInUpdate)) continue;
    FValues.push_back({.Name = entry.PropertyName(),
                       .Member = ResolveMember(*subject, entry),
                       .PropInfo = entry.PropInfo,
                       .Updatable = entry.Has(foInUpdate),
                       .NullTracked = entry.Has(foNullable) && !LedraIsNullableMember(entry)});
  }
  CaptureChecked(subject);
}

void TOPRttiMemento::Capture(const TObject& subject) {
  for (TOPRttiValue& captured : FValues) {
    // False for a member without NullTracked. A nullable member type carries its null within the
    // copied value instead.
    captured.WasNull = captured.IsNullIn(subject);
    if (captured.Member != nullptr) captured.Value = ReadCurrent(subject, *captured.Member);
  }
}

void TOPRttiMemento::DoRestore(TObject& subject) const {
  for (const TOPRttiValue& captured : FValues) {
    // Afterwards, since a setter may change the mark; and also if the setter raises.
    const TScopeExit restoreMark([&] {
      if (captured.NullTracked) LedraSetPropNull(subject, captured.Name, captured.PropInfo, captured.WasNull);
    });
    if (captured.Member != nullptr) RestorePlainValue(subject, *captured.Member, captured.Value);
  }
}

void TOPRttiMemento::DoCompare(const TObject& subject, TOPChangeNames& changes) const {
  for (const TOPRttiValue& captured : FValues)
    changes.AddIf(captured.Updatable && Differs(subject, captured), captured.Name);
}

bool TOPRttiMemento::Differs(const TObject& subject, const TOPRttiValue& captured) const {
  // A member that could not be read counts as changed, so that a real change is not missed. So
  // does one whose null mark was set or cleared, even if the value is the same.
  if (captured.Member == nullptr || captured.IsNullIn(subject) != captured.WasNull) return true;
  // While both are null the value is ignored: 0 then and 5 now is no change.
  return !captured.WasNull && !SameValue(captured.Value, ReadCurrent(subject, *captured.Member));
}

bool TOPRttiMemento::SameValue(const TTypedValue& a, const TTypedValue& b) const {
  // Variants need their own comparison, which goes into arrays and treats error values as
  // different. Both sides must hold one; everything else uses plain equality.
  const auto* left = std::any_cast<TVariant>(&a.Data);
  const auto* right = std::any_cast<TVariant>(&b.Data);
  return left != nullptr && right != nullptr ? LedraSameVariant(*left, *right) : a == b;
}

}  // namespace ledra
