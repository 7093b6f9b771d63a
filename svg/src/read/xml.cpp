/*
 * Parses XML with Expat into a tree of nodes. TBuilder feeds the whole text to the parser at once,
 * and its handlers add nodes under the innermost open element, charging them against a size limit.
 * An exception in a handler is held in FError until Expat has returned and is then thrown again.
 * If Expat does not know the declared encoding, iconv converts the text to UTF-8 and a second
 * builder parses it.
 */
#include <kivsvg/read/xml.h>

#include <expat.h>
#include <iconv.h>

#include <cerrno>
#include <exception>
#include <new>

#include <kiv/core/format.h>
#include <kiv/core/handle.h>
#include <kiv/core/scopeexit.h>
#include <kivsvg/limits.h>
#include <kivsvg/strings.h>

namespace kivsvg {
namespace {

// Expat reports a name as its namespace, local name and prefix with this between them; XML cannot contain it.
constexpr char NameSeparator = '\1';

// One part is a name without a namespace; two parts lack a prefix. The parts ns, rect and s give
// the qualified name s:rect, the local name rect and the namespace ns.
TXMLName SplitName(std::string_view reported) {
  const auto parts = kiv::Split(reported, NameSeparator);
  if (parts.size() == 1) return {std::string(reported), std::string(reported), {}};
  return {parts.size() == 3 ? kiv::Concat(parts[2], ":", parts[1]) : std::string(parts[1]),
          std::string(parts[1]), std::string(parts[0])};
}

std::string ToUtf8(std::string_view data, const std::string& encoding) {
  const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) throw EXMLError(kiv::Format(SErrUnknownEncoding, encoding));
  const kiv::TScopeExit close([&] { iconv_close(converter); });

  std::string text;
  char* input = const_cast<char*>(data.data());
  for (size_t left = data.size(); left > 0;) {
    char buffer[4096];
    char* output = buffer;
    size_t room = sizeof buffer;
    // E2BIG only says that the buffer is full; iconv has advanced `input` and `left`, and the next
    // round goes on from there.
    if (iconv(converter, &input, &left, &output, &room) == static_cast<size_t>(-1) && errno != E2BIG) {
      throw EXMLError(kiv::Format(SErrNotInEncoding, encoding));
    }
    text.append(buffer, output);
  }
  return text;
}

}  // namespace

class TXMLDocument::TBuilder {
 public:
  // `encoding`, unless it is null, overrides the one that the text declares.
  TBuilder(TXMLDocument& document, bool toleratesExternalEntities, const char* encoding)
      : FDocument(document),
        FParser(XML_ParserCreateNS(encoding, NameSeparator)),
        FToleratesExternalEntities(toleratesExternalEntities),
        FOpen{&document.FTop} {
    XML_Parser parser = FParser.get();
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser, this);
    // Without triplets Expat leaves out the prefix, and SplitName could not restore the qualified
    // name.
    XML_SetReturnNSTriplet(parser, 1);
    XML_SetElementHandler(parser, Guarded<&TBuilder::OnStart>, Guarded<&TBuilder::OnEnd>);
    XML_SetCharacterDataHandler(parser, Guarded<&TBuilder::OnText>);
    XML_SetProcessingInstructionHandler(parser, Guarded<&TBuilder::OnInstruction>);
    XML_SetEntityDeclHandler(parser, Guarded<&TBuilder::OnEntity>);
    XML_SetXmlDeclHandler(parser, Guarded<&TBuilder::OnDeclaration>);
  }

  // False if the text declares an encoding that Expat does not know.
  bool Parse(std::string_view data) {
    // Has to come before the cast to int, which a larger size could overflow.
    if (data.size() > MaxDocumentBytes) throw ESVGRead(SErrDocumentTooLarge);
    XML_Parser parser = FParser.get();
    const XML_Status status = XML_Parse(parser, data.data(), static_cast<int>(data.size()), 1);
    // Looked at before the status, since a stopped parser also reports an error, which would hide
    // the real cause.
    if (FError) std::rethrow_exception(FError);
    if (status == XML_STATUS_OK) return true;
    if (XML_GetErrorCode(parser) == XML_ERROR_UNKNOWN_ENCODING) return false;
    throw EXMLError(kiv::Format(SErrMalformedXML, XML_GetCurrentLineNumber(parser),
                                XML_GetCurrentColumnNumber(parser) + 1,
                                XML_ErrorString(XML_GetErrorCode(parser))));
  }

  const std::string& DeclaredEncoding() const { return FEncoding; }

 private:
  // Keeps exceptions out of Expat's frames.
  template <auto Handler, class... TArguments>
  static void Guarded(void* userData, TArguments... arguments) {
    TBuilder& self = *static_cast<TBuilder*>(userData);
    // Expat may still call handlers after being stopped; the first exception is the one to keep.
    if (self.FError) return;
    try {
      (self.*Handler)(arguments...);
    } catch (...) {
      self.FError = std::current_exception();
      XML_StopParser(self.FParser.get(), XML_FALSE);
    }
  }

  // Entities and attribute defaults can make the tree far larger than the text.
  void Charge(size_t bytes) {
    FBytes += bytes;
    if (FBytes > MaxDocumentBytes) throw ESVGRead(SErrDocumentTooLarge);
  }

  const TXMLName* Intern(std::string_view reported) {
    // Each distinct name is stored once and nodes hold pointers to it, so the map has to keep its
    // entries in place as it grows.
    auto found = FDocument.FNames.find(reported);
    if (found == FDocument.FNames.end())
      found = FDocument.FNames.emplace(reported, SplitName(reported)).first;
    Charge(reported.size());
    return &found->second;
  }

  TXMLNode& AddNode() {
    Charge(sizeof(TXMLNode));
    return FOpen.back()->Children.emplace_back();
  }

  void OnStart(const char* name, const char** attributes) {
    // FOpen also holds FTop, so it has 1 entry when the root starts, and an element at depth
    // MaxElementDepth still passes.
    if (FOpen.size() > MaxElementDepth) throw ESVGRead(kiv::Format(SErrNestedTooDeeply, MaxElementDepth));
    // Expat gives names and values in turn, ended by a null.
    size_t count = 0;
    while (attributes[2 * count]) ++count;
    if (count > MaxAttributes) throw ESVGRead(kiv::Format(SErrTooManyAttributes, MaxAttributes));

    TXMLNode& node = AddNode();
    ++FDocument.FElementCount;
    node.Name = Intern(name);
    node.Attributes.reserve(count);
    for (; *attributes; attributes += 2) {
      node.Attributes.push_back({Intern(attributes[0]), attributes[1]});
      Charge(sizeof(TXMLAttribute) + node.Attributes.back().Value.size());
    }
    FOpen.push_back(&node);
  }

  void OnEnd(const char*) { FOpen.pop_back(); }

  void OnText(const char* text, int length) {
    Charge(length);
    std::vector<TXMLNode>& siblings = FOpen.back()->Children;
    // Expat delivers one run of text in pieces, at line ends and entities for instance; they are
    // joined in the last node if that is text, which has no Name.
    TXMLNode& node = siblings.empty() || siblings.back().Name ? AddNode() : siblings.back();
    node.Text.append(text, length);
  }

  void OnInstruction(const char* target, const char* data) {
    // Only those outside the root element are kept, where just FTop is open.
    if (FOpen.size() > 1) return;
    Charge(sizeof(TXMLInstruction));
    FDocument.FInstructions.push_back({target, data});
  }

  void OnEntity(const char*, int, const char* value, int, const char*, const char*, const char*,
                const char*) {
    // Expat passes a null value for an external entity.
    if (!value && !FToleratesExternalEntities) throw ESVGRead(SErrExternalEntity);
    // Expat before 2.7 follows a chain of entities by recursion.
    if (++FEntities > MaxEntityDeclarations)
      throw ESVGRead(kiv::Format(SErrTooManyEntities, MaxEntityDeclarations));
  }

  void OnDeclaration(const char*, const char* encoding, int) {
    if (encoding) FEncoding = encoding;
  }

  TXMLDocument& FDocument;
  kiv::THandle<XML_ParserStruct, XML_ParserFree> FParser;
  bool FToleratesExternalEntities;
  std::vector<TXMLNode*> FOpen;  // Only the last one gets children, so none of these moves.
  std::exception_ptr FError;
  std::string FEncoding;
  size_t FBytes = 0;
  size_t FEntities = 0;
};

TXMLDocument::TXMLDocument(std::string_view data, bool toleratesExternalEntities) {
  TBuilder builder(*this, toleratesExternalEntities, nullptr);
  if (builder.Parse(data)) return;
  // The override is needed because the converted text still declares its old encoding. The first
  // pass failed at that declaration, before any element, so the tree is still empty.
  TBuilder(*this, toleratesExternalEntities, "UTF-8").Parse(ToUtf8(data, builder.DeclaredEncoding()));
}

}  // namespace kivsvg
