// The names that generated code relies on, and that nothing from a document may therefore take or hide. Each
// list has blanks between its names.

#pragma once

#include <string_view>

namespace kivcodegen {

// From the language, and from the compatibility unit's own imports.
inline constexpr std::string_view BasicNames =
    "boolean double False Int64 integer Length High Ord Result Self SetLength single True UInt64 TDateTime "
    "TComponent TApiResource TApiClass EApiError";

// What the runtime unit offers, apart from the routines of the built-in types.
inline constexpr std::string_view RuntimeNames =
    "EJsonError EServiceError TJsonKind TJsonNode TRawJson TDto TDtoClass TUtcOffsetFunction TWebRequest "
    "TWebResponse TWebClient TRequestSigner TDelivery TDoneCallback TDoneDelivery TServiceClient "
    "TServerCall TRouteHandler TRoute TRouter TServiceHandler ParseJson DtoFromJson DtoToJson EnumFromJson "
    "EnumToJson NewJsonArray ElementCount TextOfBoolean TextOfInteger TextOfDouble StringOfText "
    "BooleanOfText "
    "IntegerOfText DoubleOfText NewRequest EscapeSegment EscapeSegments AddQueryValue SetRequestBody "
    "ReadReply CheckReply StartCall";

// The members that every generated class has or inherits, and the names inside its methods.
inline constexpr std::string_view MemberNames =
    "Create Destroy Free ResourceName DefaultAPI AfterConstruction BeforeDestruction ClassInfo ClassName "
    "ClassNameIs ClassParent ClassType CleanupInstance DefaultHandler Dispatch Equals FieldAddress "
    "FreeInstance GetHashCode GetInterface InheritsFrom InitInstance InstanceSize MethodAddress MethodName "
    "NewInstance QualifiedClassName SafeCallException ToString UnitName";

inline constexpr std::string_view DtoMemberNames =
    "CreateFromJson AsJson AlwaysSend FAlwaysSent PutMember ReadMembers WriteMembers aNode "
    // Where a field may stand, these would start a section or qualify the field before.
    "automated private protected public published strict absolute cvar deprecated experimental export "
    "external platform static unimplemented";

inline constexpr std::string_view ServiceMemberNames =
    "QueryInterface _AddRef _Release RefCount WebClient RequestSigner BaseUrl PerformCall Signed "
    "RegisterRoutes FService LRequest LResult aRequest aCallback aCall aRouter";

// Types that users expect to mean what they always mean. Without their "T".
inline constexpr std::string_view WellKnownTypes =
    "Bytes Class Collection CollectionItem Date Encoding GUID InterfacedObject List Method Object "
    "Persistent Point Rect Size Stream StringList Strings Thread Time TimeStamp";

}  // namespace kivcodegen
