// What the data flow recognises in resolved code, mostly by name, since libraries are often missing.

#pragma once

#include <optional>
#include <string>

#include "dataflow/stepgraph.h"

namespace kivsonar {

// A call that acts on a lock.
struct TLockCall {
  TStepKind Kind;     // skLock, skMayLock, skUnlock, or skPass for one that only needs it initialised.
  const TNode* Lock;  // The expression; null for a routine such as "Lock" that stands for one.
};

// These take the identifier that names what is called.
std::optional<TLockCall> AsLockCall(const TNode& name);
bool IsSynchronize(const TNode& name);
bool SeldomReturns(const TNode& name);

// A text that is equal for expressions that name one lock.
std::string LockIdentity(const TNode* lock);

bool IsCriticalSection(const TNode& variable);

// Whether a routine is the Execute of a class that descends from TThread.
bool IsThreadBody(const TNode& routine);

// Whether threads share a variable because it stands at the level of a module.
bool IsShared(const TNode& declaration);

// Whether a node of an expression is one whose evaluation may raise an exception.
bool MayRaise(const TNode& node);

// Whether the bounds of a for loop are constants, so that it is surely meant to run.
bool HasFixedBounds(const TNode& loop);

// Whether a case statement without an else part may well name every value.
bool MayBeExhaustive(const TNode& statement);

}  // namespace kivsonar
