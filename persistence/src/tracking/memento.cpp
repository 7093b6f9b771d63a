/*
 * Frames the memento operations with a subject check and leaves the actual capture, restore and
 * comparison to subclasses. Every entry point runs CheckSubject before it touches the subject.
 */
#include <ledra/memento.h>

namespace ledra {

bool TOPMemento::IsChanged(const TObject* subject) const { return Compare(subject, "IsChanged").Count() > 0; }

TUTF8StringArray TOPMemento::GetChanges(const TObject* subject) const {
  return Compare(subject, "GetChanges").ToArray();
}

void TOPMemento::RestoreTo(TObject* subject) const {
  CheckSubject(subject, "RestoreTo");
  DoRestore(*subject);
  // Told only after all values are back; if DoRestore raises, the listener is not called.
  if (auto* listener = dynamic_cast<IOPMementoRestored*>(subject)) listener->MementoRestored();
}

void TOPMemento::CaptureChecked(const TObject* subject) {
  CheckSubject(subject, "Create");
  Capture(*subject);
}

void TOPMemento::CheckSubject(const TObject* subject, std::string_view method) const {
  if (subject == nullptr) RaiseError(method, SErrMementoNilSubject);
  const TClass expected = GetSubjectClass();
  if (expected == nullptr) RaiseError(method, SErrMementoNoClass, ClassName());
  // The class must match exactly: a descendant is refused too, since the memento was made for the
  // members of one class.
  if (ClassOf(*subject) != expected)
    RaiseError(method, SErrMementoClassMismatch, expected->Name(), subject->ClassName());
}

TOPChangeNames TOPMemento::Compare(const TObject* subject, std::string_view method) const {
  CheckSubject(subject, method);
  TOPChangeNames changes;
  DoCompare(*subject, changes);
  return changes;
}

}  // namespace ledra
