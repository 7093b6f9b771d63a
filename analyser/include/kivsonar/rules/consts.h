// The texts of the rules' messages.

#pragma once

#include <string_view>

namespace kivsonar {

// Supplies the wording that a rule can hand to RegisterRule, with a %s wherever an issue's
// arguments go. The arguments are strings, so numbers take %s as well, and their count and order
// have to fit the text: EmitNamed puts the element's name first and moreArgs after it. With
// "TList", "4" and "3", the nesting text reads: Specialization of "TList" is nested 4 levels deep;
// the maximum is 3. The two texts about parentheses take no arguments. All the names belong to one
// declaration, so entries are separated by commas and only the last ends in a semicolon.
inline constexpr std::string_view
    SGlobalWrittenFromThreadRoutine = "Unit-level variable \"%s\" is written in a thread without a lock",
    SSynchronizeWithLockHeld = "%s is called while \"%s\" is held, which can deadlock",
    SCriticalSectionNotInitialized = "Critical section \"%s\" is used before it is initialized",
    SVclAccessOffMainThread = "\"%s\" is accessed in %s, off the main thread",
    SThreadvarInitialization = "Threadvar \"%s\" is read, but no routine assigns it",
    SRemoveRedundantParentheses = "Remove these redundant parentheses",
    SParenthesizeAmbiguousNot = "Use parentheses to show what this \"not\" applies to",
    SGenericConstraintUnused = "Nothing relies on the constraint of \"%s\"",
    SSpecializationOfUnconstrainedGeneric = "Generic \"%s\" constrains none of its parameters",
    SNestedGenericSpecializationDepth =
        "Specialization of \"%s\" is nested %s levels deep; the maximum is %s",
    SAnonymousMethodCapturesLoopVariable =
        "Anonymous method captures loop variable \"%s\", which all iterations share",
    SAnonymousMethodCapturesSelf = "Anonymous method in %s captures Self",
    SAttributeOnNonRttiMember = "\"%s\" is not published, so RTTI cannot reach its attribute",
    SUninitializedVariable = "\"%s\" is read before it is assigned",
    SDeadStore = "The value stored in \"%s\" is overwritten before it is read",
    SUninitializedVariableStrict = "\"%s\" is not assigned on every path to this read",
    SSelfAssignedNeverUsed = "\"%s\" is computed from itself and never read afterwards",
    SResultOverwrittenBeforeExit = "The value stored in \"%s\" is overwritten before the function returns";

}  // namespace kivsonar
