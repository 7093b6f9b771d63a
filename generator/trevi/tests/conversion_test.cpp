/*
 * Checks the way from a discovery document to OpenAPI, from whole conversions down to the word and
 * path functions beneath them. Convert chains the parser and the generator, and most
 * whole-document tests compare its JSON as text or walk its keys, so the order of members counts
 * too. The tables pin exact results, including unusual ones, that existing output depends on; a
 * changed row means changed output for users.
 */
#include <gmock/gmock.h>

#include <kiv/core/text.h>
#include <trevi/generate.h>
#include <trevi/parser.h>
#include <trevi/servicemap.h>
#include <trevi/tagging.h>
#include <trevi/transform.h>

namespace trevi {
namespace {

using kiv::JsonText;
using testing::ElementsAre;

TJsonObject Convert(std::string_view discovery) {
  return GenerateOpenAPI(ParseDiscoveryDocumentFromString(discovery));
}

TEST(Conversion, AnythingButADocumentGivesAnEmptyOne) {
  // Members of the wrong type count as absent: an array for "schemas" and a number for "title"
  // give the same result as empty text. The default server and the empty sections are written even
  // then.
  for (const char* text : {"", "[]", R"({"schemas":[],"title":7})"}) {
    EXPECT_EQ(
        JsonText(Convert(text)),
        R"({"openapi":"3.1.0","info":{"title":"","version":""},"servers":[{"url":"https://www.googleapis.com"}],)"
        R"("paths":{},"components":{},"x-stackQL-resources":{}})");
  }
}

TEST(Conversion, TheServerUrlHasSingleSlashes) {
  // RootUrl and ServicePath are joined with one slash and lose the last one. BaseUrl counts only
  // when RootUrl is empty, and then ServicePath is ignored, as the "unused" values show.
  const std::pair<TDiscoveryDocument, const char*> cases[] = {
      {{.RootUrl = "https://h/", .ServicePath = "/"}, "https://h"},
      {{.RootUrl = "https://h", .ServicePath = "a/", .BaseUrl = "unused"}, "https://h/a"},
      {{.ServicePath = "unused", .BaseUrl = "https://b/"}, "https://b"},
  };
  for (const auto& [document, url] : cases) EXPECT_EQ(GenerateOpenAPIServers(document).at(0).at("url"), url);
}

TEST(Conversion, PropertiesAndParametersKeepTheirOddities) {
  // An array without items stays as it is, while empty items get the type "any". An unknown type
  // inside nested items becomes a reference, but a name with a dot stays a type, and at the top
  // level an unknown type becomes "string" and loses its format. In the last row the description
  // is dropped, yet its output-only mark, in any case, still sets readOnly.
  const std::pair<const char*, const char*> properties[] = {
      {R"({"type":"array"})", R"({"type":"array"})"},
      {R"({"type":"array","items":{}})", R"({"type":"array","items":{"type":"any"}})"},
      {R"({"type":"array","items":{"type":"a.b"}})", R"({"type":"array","items":{"type":"a.b"}})"},
      {R"({"type":"array","items":{"type":"array","items":{"type":"Foo"}}})",
       R"({"type":"array","items":{"type":"array","items":{"$ref":"#/components/schemas/Foo"}}})"},
      {R"({"type":"odd","format":"x"})", R"({"type":"string"})"},
      {R"({"$ref":"A","description":" Deprecated: [OUTPUT only]"})",
       R"({"$ref":"#/components/schemas/A","readOnly":true})"},
  };
  for (const auto& [discovery, openApi] : properties) {
    EXPECT_EQ(JsonText(GenerateSchemaProperty(ParseSchemaProperty(ParseJSON(discovery)->if_object(), "p"))),
              openApi);
  }
  // Two conversions show here: the header location is written as "query", and a default that is no
  // number becomes 0 for an integer.
  EXPECT_EQ(JsonText(GenerateOpenAPIParameter(
                {.Name = "n", .Type = "integer", .Location = plHeader, .Default = "abc"})),
            R"({"name":"n","in":"query","schema":{"type":"integer","default":0}})");
}

// A later method on a path and verb that are taken goes after "." segments, which make a key no other has.
TEST(Conversion, MethodsThatShareAPathAndVerbAreKeptApart) {
  // "/p/" normalizes to "/p", which r.a already holds for GET. One "." segment would give "/./p",
  // but that is r.c's own path, so r.b moves on to "/././p" although it comes before r.c. r.d
  // shares "/p" because its verb is free.
  const TJsonObject openApi = Convert(R"({"resources":{"r":{"methods":{
      "a":{"id":"r.a","path":"p"},"b":{"id":"r.b","path":"/p/"},"c":{"id":"r.c","path":"./p"},
      "d":{"id":"r.d","path":"p","httpMethod":"POST"}}}}})");
  std::vector<std::string> keys;
  for (const auto& item : openApi.at("paths").as_object()) {
    for (const auto& operation : item.value().as_object())
      keys.push_back(kiv::Concat(item.key(), " ", operation.key(), " ",
                                 operation.value().at("operationId").as_string()));
  }
  EXPECT_THAT(keys, testing::ElementsAre("/p get r.a", "/p post r.d", "/././p get r.b", "/./p get r.c"));
  // The resource map has to name the path under which the operation was stored, not the one from
  // the document, or the reference would lead to another method.
  EXPECT_EQ(openApi.at("x-stackQL-resources").at("r").at("methods").at("b").at("path"), "/././p");

  // Called directly, CollectMethods does not move anything: a second method on the same path and
  // verb is an error that names both.
  TDiscoveryResource resource{.Name = "r",
                              .Methods = {{.Id = "r.a", .Path = "p"}, {.Id = "r.b", .Path = "p"}}};
  TJsonObject paths;
  EXPECT_THAT([&] { CollectMethods(resource, paths); },
              testing::ThrowsMessage<kiv::EJsonError>(
                  R"(The methods "r.a" and "r.b" both are "GET" on the path "/p")"));
}

TEST(Tagging, KeysThatWouldBeTheSameAreNumbered) {
  // Keys are made in document order. "A" becomes "a", which is taken, so it gets "a_2"; the
  // resource really named "a_2" then has to become "a_2_2". The id keeps the original name, which
  // is how the expected list tells them apart.
  const TJsonObject openApi = Convert(R"({"resources":{
      "a":{"methods":{"get":{"id":"x.a.get","path":"1"},"Get":{"id":"x.a.Get","path":"2"}}},
      "A":{"methods":{"get":{"id":"x.A.get","path":"3"}}},
      "a_2":{"methods":{"get":{"id":"x.a_2.get","path":"4"}}},
      "fooBar":{"methods":{"list":{"id":"x.fooBar.list","path":"5"}}},
      "foo_bar":{"methods":{"list":{"id":"x.foo_bar.list","path":"6"}}}}})");
  std::vector<std::string> keys;
  for (const auto& [key, resource] : openApi.at("x-stackQL-resources").as_object()) {
    std::string methods;
    for (const auto& method : resource.at("methods").as_object()) methods += kiv::Concat(" ", method.key());
    keys.push_back(kiv::Concat(key, " ", resource.at("id").as_string(), methods));
  }
  EXPECT_THAT(keys, ElementsAre("a a get get_2", "a_2 A get", "a_2_2 a_2 get", "foo_bar fooBar list",
                                "foo_bar_2 foo_bar list"));
}

TEST(Tagging, TheActionAndHttpMethodDecideTheVerb) {
  // Neither input is enough alone. GET gives select for list but exec for export, PUT gives insert
  // for create but replace for update, and PATCH gives update even for get. With POST the action
  // decides: search and testIamPermissions read, so they select, while batchCreate is only
  // executed.
  const std::tuple<const char*, const char*, TSQLVerb> cases[] = {
      {"x.r.list", "GET", svSelect},
      {"x.r.export", "GET", svExec},
      {"x.r.search", "POST", svSelect},
      {"x.r.batchCreate", "POST", svExec},
      {"x.r.modify", "POST", svUpdate},
      {"x.r.removeAll", "POST", svDelete},
      {"x.r.create", "PUT", svInsert},
      {"x.r.update", "PUT", svReplace},
      {"x.r.get", "PATCH", svUpdate},
      {"x.r.setIamPolicy", "POST", svReplace},
      {"x.r.testIamPermissions", "POST", svSelect}};
  for (const auto& [id, method, verb] : cases)
    EXPECT_EQ(GetSQLVerb(GetResourceAction(id), id, method), verb) << id;
}

TEST(Tagging, NamesFollowTheMethodId) {
  // For Pub/Sub, whatever its case, the name joins all segments after the first. A service whose
  // name merely starts the same way gets the last segment alone.
  EXPECT_EQ(GetMethodName("PubSub", "a.b.cD.list"), "b_c_d_list");
  EXPECT_EQ(GetMethodName("pubsublite", "a.b.getIamPolicy"), "get_iam_policy");
  // An id without dots has no resource segment and falls back to the service name, here "default".
  // Otherwise the action may add to the resource: getIamPolicy adds "iam_policies" and batchCreate
  // adds "create", while getConfig adds nothing to instanceConfigs.
  const std::pair<const char*, const char*> cases[] = {{"one", "default"},
                                                       {"p.locations.getIamPolicy", "locations_iam_policies"},
                                                       {"x.instances.batchCreate", "instances_create"},
                                                       {"x.instanceConfigs.getConfig", "instance_configs"}};
  for (const auto& [id, name] : cases) EXPECT_EQ(GetResource("default", id).Name, name);
}

TEST(Transform, WordsAndPaths) {
  // Runs of separators collapse and those at the ends vanish, as does a letter outside ASCII. A
  // path of blanks gives an empty string, but one of slashes gives "/". Singularize leaves a lone
  // "s" alone, so it never returns an empty word for it.
  const std::tuple<std::string (*)(std::string_view), const char*, const char*> cases[] = {
      {CamelToSnake, "HTTPServer", "http_server"},
      {CamelToSnake, "v1Beta", "v1beta"},
      {CamelToSnake, "_a__B-é_", "a_b"},
      {SnakeToCamel, "_foo__bar_", "FooBar"},
      {NormalizePath, " a///b// ", "/a/b"},
      {NormalizePath, "//", "/"},
      {NormalizePath, "  ", ""},
      {Pluralize, "key", "keys"},
      {Pluralize, "City", "Cities"},
      {Pluralize, "index", "indexes"},
      {Pluralize, "Analysis", "Analyses"},
      {Singularize, "boxes", "box"},
      {Singularize, "INDICES", "INDICESex"},
      {Singularize, "s", "s"},
      {ExtractActionFromMethod, "GetAll", "getall"}};
  for (const auto& [transform, input, output] : cases) EXPECT_EQ(transform(input), output);
  // A stray closing brace is skipped, a second opening brace starts the name afresh, and empty or
  // unclosed braces give nothing. The "+" stays part of the name.
  EXPECT_THAT(ExtractPathParams("}p/{a{name}/{+parent}/{}/{open"), ElementsAre("name", "+parent"));
}

TEST(ServiceMap, ListsVerbsInAFixedOrderAndSkipsUnusableIds) {
  const auto document =
      ParseJSON(R"({"paths":{"/a":{"post":{"operationId":"a.b.c.d"},"get":{"operationId":"status"}},
                                               "/b":{"get":{"operationId":"a."},"put":{},"x":{"operationId":"no"}}}})");
  EXPECT_THAT(GenerateServiceMap(document->if_object()).Lines(),
              ElementsAre("status=Default.status", "a.b.c.d=C.d"));
}

}  // namespace
}  // namespace trevi
