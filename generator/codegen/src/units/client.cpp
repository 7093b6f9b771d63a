// The two units of a client: the services as interfaces, and the classes that implement them over a web
// client.
//
// Each operation becomes a function that builds its request, and each type of result one that reads a
// response. The synchronous and the asynchronous method are then one statement each.

#include <unordered_map>

#include "units/units.h"
#include "units/writer.h"

namespace kivcodegen {
namespace {

using kiv::Concat;

// For the type of a schema this name and the one in CallbackName are already reserved by
// DeclareSchema, so the two must keep to the same suffixes. Null stands for an operation without a
// result.
std::string RecordName(const TTypeEntry* result) {
  return result != nullptr ? result->PascalName + "ServiceResult" : "";
}

std::string CallbackName(const TTypeEntry* result) {
  return result != nullptr ? result->PascalName + "ServiceCallback" : "TDoneCallback";
}

// The Pascal expression that turns an argument into text: a string goes as it is, an integer named
// limit becomes TextOfInteger(limit).
std::string TextOf(const TModelServiceMethodParam& param) {
  return param.Type->Kind == pkString ? param.Name
                                      : Concat("TextOf", param.Type->Codec, "(", param.Name, ")");
}

// Writes either unit from the same model. The constructor gathers the distinct result types and
// reserves the names that the generated methods see; the writing methods then claim names for
// helper routines around them. ImplementResult must come before ImplementMethod, which needs the
// stems it stores.
class TClientWriter : TUnitWriter {
 public:
  TClientWriter(const TApiModel& model, const TUnitSink& write)
      : TUnitWriter(model, write), FNames(&model.GlobalNames()) {
    for (const TModelService& service : model.Services()) {
      for (const TModelServiceMethod& method : service.Methods) {
        // Inside a generated method, the names of methods and parameters would hide a routine of
        // the unit with the same name. Reserving them all first keeps the helpers clear of them.
        FNames.Reserve(method.Name);
        FNames.Reserve(method.AsyncName);
        for (const TModelServiceMethodParam& param : method.Params) FNames.Reserve(param.Name);
        // The empty stem only marks the type as seen, so that FResults lists each type once, in
        // the order of first use. ImplementResult fills in the real stem.
        if (method.ResultType != nullptr && FStems.try_emplace(method.ResultType).second)
          FResults.push_back(method.ResultType);
      }
    }
  }

  // The loop runs over the guids and takes the service with the same index, so there must be one
  // for each service, in the order of the model.
  void WriteInterfaces(std::span<const kiv::TGuid> guids) {
    BeginUnit(InterfaceRole,
              "The services of the API. The caller owns the Value of a result and keeps the request.\n"
              "  A method without a result raises EServiceError when it fails.\n"
              "  An optional argument is sent only if it differs from its default.",
              {RuntimeRole, DtoRole});
    if (!FModel.Services().empty()) Line("type");
    for (const TTypeEntry* result : FResults) DeclareResult(*result);
    for (size_t i = 0; i < guids.size(); ++i) {
      Line("  ", FModel.GetService(i).GetServiceInterfaceName(), " = interface");
      Line("    ['", guids[i].ToString(), "']");
      DeclareMethods(FModel.GetService(i));
    }
    Line("implementation\n");
    EndUnit();
  }

  void WriteClasses() {
    BeginUnit(
        ClientRole,
        "The clients of the services. Give each a WebClient, and a RequestSigner if the API needs a login.",
        {RuntimeRole, DtoRole, InterfaceRole});
    if (!FModel.Services().empty()) Line("type");
    for (const TModelService& service : FModel.Services()) {
      Line("  T", service.FullName, "Impl = class(TServiceClient, ", service.GetServiceInterfaceName(), ")");
      Line("  public");
      Line("    constructor Create; override;");
      DeclareMethods(service);
    }
    Line("implementation\n");
    // The readers come before the services, as Pascal needs a routine declared before its use, and
    // as this loop fills FStems.
    for (const TTypeEntry* result : FResults) ImplementResult(*result);
    for (const TModelService& service : FModel.Services()) ImplementService(service);
    EndUnit();
  }

 private:
  void DeclareResult(const TTypeEntry& result) {
    Line("  ", RecordName(&result), " = record");
    Line("    Success: boolean;\n    StatusCode: integer;\n    ErrorText: string;");
    Line("    Value: ", OuterName(result), ";\n  end;\n");
    if (!FSettings.AsyncCalls) return;
    Line("  ", CallbackName(&result), " = procedure(const aResult: ", RecordName(&result), ") of object;\n");
  }

  TTexts AsyncParameters(const TModelServiceMethod& method, bool withDefaults) const {
    TTexts parameters = Parameters(method, withDefaults);
    // The callback goes first because Pascal wants parameters with default values at the end.
    parameters.insert(parameters.begin(), "aCallback: " + CallbackName(method.ResultType));
    return parameters;
  }

  // Also closes the interface or class that the caller opened. Default values appear only in these
  // declarations; the implementations ask for the same parameters without them.
  void DeclareMethods(const TModelService& service) {
    for (const TModelServiceMethod& method : service.Methods) {
      Heading("    ", method.Name, Parameters(method, true), RecordName(method.ResultType));
      if (FSettings.AsyncCalls) Heading("    ", method.AsyncName, AsyncParameters(method, true), "");
    }
    Line("  end;\n");
  }

  void ImplementResult(const TTypeEntry& result) {
    // For TPet the stem is Pet, giving ReadPetResult and TPetDelivery. Both are claimed at once so
    // that one stem serves both, and it is stored for the methods that return this type.
    const std::string& stem = FStems[&result] =
        FNames.Claim(result.PascalName.substr(1), {{"Read", "Result"}, {"T", "Delivery"}});
    Line("function Read", stem, "Result(const aResponse: TWebResponse): ", RecordName(&result), ";");
    Line("var\n  LNode: TJsonNode;\nbegin");
    Line("  Result.StatusCode := aResponse.StatusCode;");
    Line("  Result.Success := ReadReply(aResponse, LNode, Result.ErrorText);");
    // The generated try block frees the node even if reading the value raises an exception.
    Line("  try\n    Result.Value := ", FromJson(result, OuterName(result), "LNode"), ";");
    Line("  finally\n    LNode.Free;\n  end;\nend;\n");
    if (FSettings.AsyncCalls) ImplementDelivery(result, stem);
  }

  // The delivery object keeps the callback until the response arrives, then reads it with the same
  // function as the synchronous method, so both report a result alike.
  void ImplementDelivery(const TTypeEntry& result, const std::string& stem) {
    const std::string create = Concat("Create(aCallback: ", CallbackName(&result), ");");
    Line("type\n  T", stem, "Delivery = class(TDelivery)");
    Line("  private\n    FCallback: ", CallbackName(&result), ";");
    Line("  public\n    constructor ", create);
    Line("    procedure Deliver(const aResponse: TWebResponse); override;\n  end;\n");
    Line("constructor T", stem, "Delivery.", create,
         "\nbegin\n  inherited Create;\n  FCallback := aCallback;\nend;\n");
    Line("procedure T", stem, "Delivery.Deliver(const aResponse: TWebResponse);");
    Line("begin\n  FCallback(Read", stem, "Result(aResponse));\nend;\n");
  }

  void ImplementService(const TModelService& service) {
    const std::string className = Concat("T", service.FullName, "Impl");
    Line("{ ", className, " }\n");
    Line("constructor ", className, ".Create;\nbegin\n  inherited Create;");
    Line("  BaseUrl := ", Literal(FModel.Api().ServerUrl), ";\nend;\n");
    for (const TModelServiceMethod& method : service.Methods) {
      // The service's name is part of the wish, since two services may have methods of the same
      // name: the method List of Pets gets PetsListCall.
      const std::string builder = FNames.Claim(Concat(service.Name, method.Name, "Call"));
      ImplementRequest(method, builder);
      ImplementMethod(method, className, builder);
    }
  }

  // The terms of a Pascal string expression. A piece with the text "/pets/" and the index of an
  // integer parameter petId gives '/pets/' and EscapeSegment(TextOfInteger(petId)); a negative
  // index means that the piece is text only.
  TTexts PathTerms(const TModelServiceMethod& method) const {
    TTexts terms;
    for (const TPathPiece& piece : method.Path) {
      if (!piece.Text.empty()) terms.push_back(Literal(piece.Text));
      if (piece.ParamIndex < 0) continue;
      terms.push_back(Concat(piece.KeepsSlashes ? "EscapeSegments(" : "EscapeSegment(",
                             TextOf(method.Params[piece.ParamIndex]), ")"));
    }
    // Without any term the second argument of NewRequest would be missing, so an empty path
    // becomes an empty literal.
    if (terms.empty()) terms.emplace_back("''");
    return terms;
  }

  void ImplementRequest(const TModelServiceMethod& method, const std::string& builder) {
    Heading("", builder, Parameters(method, false), "TWebRequest");
    Line("begin");
    ListLine(Concat("  Result := NewRequest('", method.Verb, "', "), PathTerms(method), " +", ");");
    for (const TModelServiceMethodParam& param : method.Params) {
      if (param.Location != plQuery) continue;
      // The condition guards just the one statement written next, so that statement must stay a
      // single one.
      if (param.Optional) Line("  if ", param.Name, " <> ", param.Default, " then");
      Line(param.Optional ? "    " : "  ", "AddQueryValue(Result, ", Literal(param.WireName), ", ",
           TextOf(param), ");");
    }
    if (method.RequestBodyType != nullptr)
      Line("  SetRequestBody(Result, ", ToJson(*method.RequestBodyType, "aRequest"), ");");
    Line("end;\n");
  }

  // Writes the synchronous method and, if wanted, the asynchronous one around the same builder.
  // With a result TPet and an argument id the first is Result :=
  // ReadPetResult(PerformCall(PetsGetCall(id))); without a result CheckReply takes the place of
  // the reader.
  void ImplementMethod(const TModelServiceMethod& method, const std::string& className,
                       const std::string& builder) {
    const TTexts arguments = InCallOrder(
        method, [](const TModelServiceMethodParam& param) { return param.Name; }, "aRequest");
    // A builder without arguments is called without parentheses, so the opening and the closing
    // one are dropped together.
    const std::string open = arguments.empty() ? builder : builder + "(";
    const std::string close = arguments.empty() ? "" : ")";
    // An operation without a result uses TDoneDelivery, the counterpart of TDoneCallback.
    const std::string stem = method.ResultType != nullptr ? FStems.at(method.ResultType) : "Done";

    Heading("", Concat(className, ".", method.Name), Parameters(method, false),
            RecordName(method.ResultType));
    Line("begin");
    const std::string reader =
        method.ResultType != nullptr ? Concat("Result := Read", stem, "Result") : "CheckReply";
    ListLine(Concat("  ", reader, "(PerformCall(", open), arguments, ",", close + "));");
    Line("end;\n");
    if (!FSettings.AsyncCalls) return;

    Heading("", Concat(className, ".", method.AsyncName), AsyncParameters(method, false), "");
    Line("var\n  LRequest: TWebRequest;\nbegin");
    ListLine("  LRequest := " + open, arguments, ",", close + ";");
    Line("  StartCall(Self, LRequest, T", stem, "Delivery.Create(aCallback));\nend;\n");
  }

  TNameScope FNames;  // For what only the implementation declares.
  std::vector<const TTypeEntry*> FResults;
  std::unordered_map<const TTypeEntry*, std::string> FStems;  // Of the names that go with each result.
};

}  // namespace

void InterfaceUnit(const TApiModel& model, std::span<const kiv::TGuid> guids, const TUnitSink& write) {
  TClientWriter(model, write).WriteInterfaces(guids);
}

void ClientUnit(const TApiModel& model, const TUnitSink& write) {
  TClientWriter(model, write).WriteClasses();
}

}  // namespace kivcodegen
