/*
 * Writes the Pascal unit for the server side of an API. Write goes over the services twice, first
 * to declare a handler class for each and then to implement it, so both passes must name the same
 * methods. A request travels from the router to a Serve_ method, which turns the texts of the call
 * into typed arguments, calls the abstract method of the handler and stores its result as the
 * reply. Line passes text on as it grows, so the order of the calls is the order of the unit;
 * BeginUnit comes first and EndUnit, which hands over the rest, last.
 */
#include "units/units.h"
#include "units/writer.h"

namespace kivcodegen {
namespace {

using kiv::Concat;

// The runtime's router knows a variable by its parameter's index: "{0}" takes one segment, "{+0}" several.
std::string RouteTemplate(const TModelServiceMethod& method) {
  std::string route;
  for (const TPathPiece& piece : method.Path) {
    // A brace in the fixed text is escaped, or the router would take it for the start of a
    // variable. A piece puts its text before its variable: "v1/things/" with index 0 gives
    // "v1/things/{0}". A negative index means that no variable follows.
    route += kiv::ReplaceAll(piece.Text, "{", "%7B");
    if (piece.ParamIndex >= 0)
      route += Concat(piece.KeepsSlashes ? "{+" : "{", std::to_string(piece.ParamIndex), "}");
  }
  return route;
}

class TServerWriter : TUnitWriter {
 public:
  TServerWriter(const TApiModel& model, const TUnitSink& write) : TUnitWriter(model, write) {}

  void Write() {
    BeginUnit(ServerRole,
              "The server side of the API. Override the abstract methods of a handler, register it with\n"
              "  a TRouter, and pass each request to Route. The router frees the request object and the\n"
              "  result; raise EServiceError to refuse a call.",
              {RuntimeRole, DtoRole});
    // Pascal does not accept "type" without a declaration after it, so a model without services
    // gets none.
    if (!FModel.Services().empty()) Line("type");
    for (const TModelService& service : FModel.Services()) DeclareHandler(service);
    Line("implementation\n");
    for (const TModelService& service : FModel.Services()) ImplementHandler(service);
    EndUnit();
  }

 private:
  void DeclareHandler(const TModelService& service) {
    Line("  T", service.FullName, "Handler = class(TServiceHandler)\n  private");
    for (const TModelServiceMethod& method : service.Methods)
      Line("    procedure Serve_", method.Name, "(aCall: TServerCall);");
    Line("  protected");
    for (const TModelServiceMethod& method : service.Methods) {
      // An empty result makes the heading a procedure.
      Heading("    ", method.Name, Parameters(method, false),
              method.ResultType ? OuterName(*method.ResultType) : "", " virtual; abstract;");
    }
    Line("  public\n    procedure RegisterRoutes(aRouter: TRouter); override;\n  end;\n");
  }

  void ImplementHandler(const TModelService& service) {
    const std::string className = Concat("T", service.FullName, "Handler");
    Line("{ ", className, " }\n");
    Line("procedure ", className, ".RegisterRoutes(aRouter: TRouter);\nbegin");
    for (const TModelServiceMethod& method : service.Methods) {
      Line("  aRouter.AddRoute('", method.Verb, "', ", Literal(RouteTemplate(method)), ", ",
           AddressOperator(FSettings), "Serve_", method.Name, ");");
    }
    Line("end;\n");
    for (const TModelServiceMethod& method : service.Methods) ImplementServe(method, className);
  }

  void ImplementServe(const TModelServiceMethod& method, const std::string& className) {
    // The index is the distance from the start of Params, which holds only because InCallOrder
    // passes references to the elements themselves; a copy would give nonsense. It has to be the
    // index that RouteTemplate wrote.
    const auto argument = [&](const TModelServiceMethodParam& param) {
      return Argument(param, &param - method.Params.data());
    };
    const TTexts arguments =
        InCallOrder(method, argument, method.RequestBodyType ? BodyArgument(*method.RequestBodyType) : "");

    // The call is wrapped from the inside out, and each part added to the opening needs its
    // bracket in the closing. A method Get with arguments and an object as its result gives
    // "aCall.Reply := DtoToJson(aCall.Own(Get(" and ")))"; without arguments the closing is "))".
    std::string opening = method.Name + (arguments.empty() ? "" : "(");
    std::string closing = arguments.empty() ? "" : ")";
    if (const TTypeEntry* result = method.ResultType) {
      const bool isObject = result->Kind == pkStruct;
      opening =
          Concat("aCall.Reply := ", isObject ? "DtoToJson(aCall.Own(" : result->Codec + "ToJson(", opening);
      closing += isObject ? "))" : ")";
    }
    Line("procedure ", className, ".Serve_", method.Name, "(aCall: TServerCall);\nbegin");
    ListLine("  " + opening, arguments, ",", closing + ";");
    Line("end;\n");
  }

  std::string Argument(const TModelServiceMethodParam& param, ptrdiff_t index) const {
    std::string text = Concat("aCall.PathText(", std::to_string(index), ")");
    if (param.Location == plQuery) {
      text = Concat(param.Optional ? "aCall.QueryText(" : "aCall.RequiredQueryText(", Literal(param.WireName),
                    ")");
    }
    // The text is the string, unless an absent one stands for a default of its own.
    if (param.Type->Kind == pkString && (!param.Optional || param.Default == Literal(""))) return text;
    // With the codec Integer and the default 5, an optional "n" becomes
    // IntegerOfText(aCall.QueryText('n'), 5). The default is appended for a required parameter
    // too, so it has to be empty there.
    return Concat(param.Type->Codec, "OfText(", text, param.Optional ? ", " : "", param.Default, ")");
  }

  std::string BodyArgument(const TTypeEntry& type) const {
    const std::string name = OuterName(type);
    // The class name stands twice for an object: as the class to read, and as the cast to the type
    // that the handler's method declares.
    return type.Kind == pkStruct ? Concat(name, "(aCall.BodyAs(", name, "))")
                                 : FromJson(type, name, "aCall.Body");
  }
};

}  // namespace

void ServerUnit(const TApiModel& model, const TUnitSink& write) { TServerWriter(model, write).Write(); }

}  // namespace kivcodegen
