// Gradients and patterns as paints refer to them. TSVGStyleResolver makes and owns the servers.

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <kivsvg/dom/document.h>
#include <kivsvg/types/paint.h>

namespace kivsvg {

struct TSVGPaintStyleHelper {
  // Reads a value of fill or stroke. A url() gives a server paint whose Server is still null or, if
  // `document` lacks the element, its fallback. False leaves the paint alone.
  static bool TryParse(TSVGPaint& paint, std::string_view text, TSVGColor currentColor,
                       const TSVGDocument* document);
};

class TSVGPaintServerObject : public ISVGPaintServer {
 public:
  TSVGPaintServerObject(std::string id, const TSVGElement& element) : FID(std::move(id)), FElement(element) {}

  std::string GetPaintServerID() const override { return FID; }
  bool GetGradient(TSVGGradient& gradient) const override {
    gradient = {};
    return false;
  }

  virtual const TSVGElement& Element() const { return FElement; }

 private:
  std::string FID;
  const TSVGElement& FElement;
};

class TSVGGradientServer final : public TSVGPaintServerObject {
 public:
  TSVGGradientServer(std::string id, const TSVGElement& element, TSVGGradient gradient)
      : TSVGPaintServerObject(std::move(id), element), FGradient(std::move(gradient)) {}

  TSVGPaintServerKind GetPaintServerKind() const override { return FGradient.Kind; }
  bool GetGradient(TSVGGradient& gradient) const override {
    gradient = FGradient;
    return true;
  }

 private:
  TSVGGradient FGradient;
};

class TSVGPatternServer final : public TSVGPaintServerObject {
 public:
  // `copy`, unless it is null, is drawn in place of `element`.
  TSVGPatternServer(std::string id, const TSVGElement& element, std::unique_ptr<TSVGElement> copy)
      : TSVGPaintServerObject(std::move(id), element), FCopy(std::move(copy)) {}

  TSVGPaintServerKind GetPaintServerKind() const override { return pkPattern; }
  const TSVGElement& Element() const override { return FCopy ? *FCopy : TSVGPaintServerObject::Element(); }

 private:
  std::unique_ptr<TSVGElement> FCopy;
};

}  // namespace kivsvg
