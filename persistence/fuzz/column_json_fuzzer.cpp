// The two kinds of JSON that columns hold: Variants and objects.

#include <cstdlib>

#include <kiv/core/bytes.h>
#include <kiv/reflect/reflect.h>
#include <ledra/json.h>
#include <ledra/variants.h>

using namespace ledra;

namespace {

enum class TKind { A, B };

// Next and Items hold the class itself, so one text can build nested objects.
struct TNode : TReflect<TNode, TCollectionItem> {
  static void Describe(TType<TNode>& t) {
    t.Property("k", &TNode::Kind);
    t.Property("s", &TNode::Kinds);
    t.Property("c", &TNode::Letter);
    t.Property("m", &TNode::Money);
    t.Property("d", &TNode::Moment);
    t.Property("v", &TNode::Any);
    t.Property("l", &TNode::Lines);
    t.Property("n", &TNode::Next);
    t.Property("i", &TNode::Items);
  }
  TKind Kind{};
  TSet<TKind> Kinds;
  char Letter = 0;
  TCurrency Money;
  TDateTime Moment;
  TVariant Any;
  TStringList Lines;
  std::unique_ptr<TNode> Next;
  TCollectionOf<TNode> Items;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = AsText({data, size});
  try {
    const std::string written = VariantToJSON(JSONToVariant(text));
    // The input need not come back as it was, since it may be spelled in other ways. What the
    // first pass wrote must come back exactly, and a difference aborts.
    if (VariantToJSON(JSONToVariant(written)) != written) std::abort();
  } catch (const EError&) {
  }
  // A block of its own, so that text refused as a Variant is still tried as an object.
  try {
    TNode node;
    LedraTextToObject(text, node);
    LedraObjectToText(node);
  } catch (const EError&) {
  }
  return 0;
}
