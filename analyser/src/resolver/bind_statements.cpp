// Statements.

#include "resolver/binder.h"

namespace kivsonar {

void TBinder::BindStatement(TNode& statement) {
  if (statement.Kind == nkAssignment) return BindAssignment(statement);
  if (statement.Kind == nkVarStatement) {
    // The scope lasts to the end of the enclosing statement, whose guard removes it.
    const TFrame& innermost = FFrames.back();
    // Further var statements in the same block share one scope, unless another frame has been
    // pushed since.
    if (innermost.Kind != fkScope || innermost.Node != statement.Parent) PushScope(fkScope, statement.Parent);
    // All values are bound before any name is declared, so a value that uses the same name still
    // means the outer one.
    for (TNode& value : statement.Children()) BindValueDeclaration(value);
    for (TNode& value : statement.Children()) Declare(value);
    return;
  }
  const TFrameGuard guard(*this);
  if (statement.Kind == nkFor) return BindFor(statement);
  BindParts(statement);
}

void TBinder::BindParts(const TNode& statement) {
  const size_t frames = FFrames.size();
  for (TNode& part : statement.Children()) {
    // A handler or else part must not see names declared by the parts before it, such as the
    // exception variable of another handler.
    if (part.Role == rHandler || part.Role == rElse) FFrames.resize(frames);
    if (part.IsStatement()) {
      BindStatement(part);
    } else if (part.Kind == nkVariable) {
      BindValueDeclaration(part);
      PushScope();
      Declare(part);
    } else if (statement.Kind != nkWith) {
      BindValue(part);
    } else {
      // In "with A, B do", the frame of A is already there when B is bound, so B may be a member
      // of A.
      TNode* type = BindValue(part).Type;
      if (FFrames.size() > MaxNesting) {  // One unknown type stands for all further ones.
        type = nullptr;
        if (FFrames.back().Kind == fkWith) FFrames.pop_back();
      }
      FFrames.push_back({.Kind = fkWith, .Node = type});
    }
  }
}

void TBinder::BindAssignment(const TNode& assignment) {
  TNode& target = *assignment.Child(rOperand);
  const TMeaning left = BindExpression(target);
  const TMeaning right = BindExpression(*assignment.Child(rValue));
  // Mark comes after both sides are bound, as it needs the targets and flags this leaves in the
  // target expression.
  Mark(target, assignment.Token == tkAssign ? acWrite : acUpdate);
  if (left.Type == right.Type) return;  // Copying a value needs no constraint.
  RelyOn(left);
  RelyOn(right);
}

void TBinder::BindFor(TNode& loop) {
  // Bounds come before the control variable is declared, so they cannot refer to it.
  for (TNode& bound : loop.Children(rValue)) {
    const TMeaning meaning = BindValue(bound);
    const TNode* enumerated = loop.Token == tkIn && !meaning.IsType ? meaning.Type : nullptr;
    if (enumerated && enumerated->Kind == nkStructType) {
      // The loop calls this routine without naming it, so it is kept as the loop's target.
      TNode* found = FSymbols.FindMember(enumerated, {.Name = "GetEnumerator", .IsCalled = true}).Declaration;
      if (found && found->Kind == nkRoutine) loop.Target = found;
    }
  }
  for (TNode& control : loop.Children(rOperand)) {
    if (control.Kind == nkVariable) {
      BindValueDeclaration(control);
      // The guard in BindStatement removes this scope after the body.
      PushScope();
      Declare(control);
    } else {
      BindValue(control);
      Mark(control, acWrite);
    }
  }
  if (TNode* body = loop.Child(rBody)) BindStatement(*body);
}

}  // namespace kivsonar
