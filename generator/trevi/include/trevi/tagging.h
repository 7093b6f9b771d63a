// The rules by which the resource extension names methods and tags them with SQL verbs.

#pragma once

#include <string>
#include <string_view>

#include <trevi/types.h>

namespace trevi {

// The action word of a method's id: "get" of "x.topics.getIamPolicy".
std::string GetResourceAction(std::string_view methodId);

TSQLVerb GetSQLVerbFromHttpMethod(THttpMethod method, std::string_view action);

// The same, except that the IAM operations have fixed verbs. `httpMethod` is a text such as "POST".
TSQLVerb GetSQLVerb(std::string_view action, std::string_view methodId, std::string_view httpMethod);

// A method's key, in snake case: the last part of its id or, for some services, all parts after the first.
std::string GetMethodName(std::string_view serviceName, std::string_view methodId);

// Whether it gets, sets or tests an IAM policy.
bool IsIamOperation(std::string_view methodId);

// Whether the text holds "list", in any case. GetObjectKey then gives "$.items", and otherwise nothing.
bool IsListResponse(std::string_view text);
std::string GetObjectKey(std::string_view methodId);

// Whether it is get, list, create, insert, update, patch, delete or remove.
bool IsStandardAction(std::string_view methodName);

// In lower case, with "create" for "insert", "delete" for "remove" and "update" for "patch".
std::string NormalizeAction(std::string_view action);

// What follows the action word in a method's name.
std::string ExtractActionSuffix(std::string_view methodName, std::string_view action);

std::string GetIAMResourceName(std::string_view resourceName);

// A resource name for one method: "instances_create" for "x.instances.batchCreate". An id of one part gives
// the default.
std::string GetResourceName(std::string_view defaultName, std::string_view methodId);
TResourceInfo GetResource(std::string_view defaultName, std::string_view methodId);

}  // namespace trevi
