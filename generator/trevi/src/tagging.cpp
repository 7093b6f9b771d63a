/*
 * Derives the names and the kind of SQL statement under which an API method is offered. The input
 * is mostly the dotted method id, such as "compute.instances.setLabels", which is split into
 * resource, method and leading action word. The HTTP method and that action together choose the
 * SQL verb, while IAM policy methods are recognized by their id first and follow rules of their
 * own. The functions keep no state.
 */
#include <trevi/tagging.h>

#include <kiv/core/text.h>
#include <trevi/config.h>
#include <trevi/transform.h>

namespace trevi {

using kiv::ContainsText;

// "compute.instances.setLabels" gives "setLabels" and then "set".
std::string GetResourceAction(std::string_view methodId) {
  return ExtractActionFromMethod(ExtractMethodFromOperationId(methodId));
}

TSQLVerb GetSQLVerbFromHttpMethod(THttpMethod method, std::string_view action) {
  const bool reads = IsListAction(action) || IsGetAction(action);
  switch (method) {
    case hmGet:
      return reads ? svSelect : svExec;
    case hmPost:
      // A search sent as POST is still a read, so this test precedes the writing ones. A POST
      // whose action fits no group, such as "start", becomes svExec.
      if (reads) return svSelect;
      if (IsCreateAction(action)) return svInsert;
      if (IsUpdateAction(action)) return svUpdate;
      return IsDeleteAction(action) ? svDelete : svExec;
    case hmPut:
      return IsCreateAction(action) ? svInsert : svReplace;
    case hmPatch:
      return svUpdate;
    case hmDelete:
      return svDelete;
  }
  return svExec;
}

// IAM methods go by their id because the HTTP rules would misplace them: a POST with the action
// "set" or "test" would become svExec. Here setting a policy is svReplace, and reading one or
// testing permissions is svSelect.
TSQLVerb GetSQLVerb(std::string_view action, std::string_view methodId, std::string_view httpMethod) {
  if (!IsIamOperation(methodId))
    return GetSQLVerbFromHttpMethod(THttpMethodHelper::FromString(httpMethod), action);
  return !ContainsText(methodId, "getiam") && ContainsText(methodId, "setiam") ? svReplace : svSelect;
}

std::string GetMethodName(std::string_view serviceName, std::string_view methodId) {
  if (!IsFullyQualifiedMethodService(serviceName))
    return CamelToSnake(ExtractMethodFromOperationId(methodId));
  const TStringArray parts = SplitOperationId(methodId);
  TStringArray words;
  // Starting at 1 leaves out the service: "compute.instances.setLabels" gives
  // "instances_set_labels", where the short form above gives "set_labels". An id without a dot
  // leaves no words and gives an empty name.
  for (size_t i = 1; i < parts.size(); ++i) words.push_back(CamelToSnake(parts[i]));
  return kiv::Join(words, "_");
}

bool IsIamOperation(std::string_view methodId) {
  return ContainsText(methodId, "getiampolicy") || ContainsText(methodId, "setiampolicy") ||
         ContainsText(methodId, "testiampermissions");
}

bool IsListResponse(std::string_view text) { return ContainsText(text, "list"); }

std::string GetObjectKey(std::string_view methodId) { return IsListResponse(methodId) ? "$.items" : ""; }

bool IsStandardAction(std::string_view methodName) {
  return kiv::IsOneOfText(methodName,
                          {"get", "list", "create", "insert", "update", "patch", "delete", "remove"});
}

std::string NormalizeAction(std::string_view action) {
  if (kiv::SameText(action, "insert")) return "create";
  if (kiv::SameText(action, "remove")) return "delete";
  if (kiv::SameText(action, "patch")) return "update";
  return kiv::LowerCase(action);
}

// Cuts by length alone, so the action has to be the start of the method name. The minimum keeps
// substr from throwing when the action is longer.
std::string ExtractActionSuffix(std::string_view methodName, std::string_view action) {
  return std::string(methodName.substr(std::min(action.size(), methodName.size())));
}

std::string GetIAMResourceName(std::string_view resourceName) {
  return kiv::Concat(resourceName, "_iam_policies");
}

std::string GetResourceName(std::string_view defaultName, std::string_view methodId) {
  if (!kiv::Contains(methodId, '.')) return std::string(defaultName);
  const std::string name = CamelToSnake(ExtractResourceFromOperationId(methodId));
  if (IsIamOperation(methodId)) return GetIAMResourceName(name);

  const std::string method = ExtractMethodFromOperationId(methodId);
  const std::string suffix = CamelToSnake(ExtractActionSuffix(method, ExtractActionFromMethod(method)));
  // What follows the action names a part of the resource: "instances" and "setLabels" give
  // "instances_labels". For "listInstances" the suffix is already in the name and is not repeated.
  return IsStandardAction(method) || kiv::Contains(name, suffix) ? name : kiv::Concat(name, "_", suffix);
}

TResourceInfo GetResource(std::string_view defaultName, std::string_view methodId) {
  return {GetResourceName(defaultName, methodId), GetResourceAction(methodId), std::string(methodId)};
}

}  // namespace trevi
