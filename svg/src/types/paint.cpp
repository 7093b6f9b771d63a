/*
 * Describes paints and pens as text and settles what a paint with a server falls back to. A
 * fallback counts only for the server kind.
 */
#include <kivsvg/types/paint.h>

#include <kiv/core/text.h>

namespace kivsvg {
namespace {

std::string ServerText(const ISVGPaintServer* server) {
  // Indexed by the kind, so the order must follow the enumeration that GetPaintServerKind returns.
  static constexpr std::string_view KindNames[] = {"linear-gradient", "radial-gradient", "pattern"};
  if (!server) return "nil";
  return kiv::Concat(KindNames[server->GetPaintServerKind()], " \"", server->GetPaintServerID(), "\"");
}

}  // namespace

TSVGPaint TSVGPaint::Resolved() const {
  // Without a fallback the paint comes back with its server, so a caller must still expect one.
  if (Kind != spServer || Fallback == pfAbsent) return *this;
  return Fallback == pfColor ? CreateColor(Color) : None();
}

std::string TSVGPaint::ToString() const {
  if (Kind == spNone) return "none";
  if (Kind == spColor) return "color(" + Color.ToString() + ")";
  std::string text = "server(" + ServerText(Server) + ")";
  if (Fallback != pfAbsent) text += " or " + (Fallback == pfColor ? Color.ToString() : "none");
  return text;
}

std::string TSVGPen::ToString() const {
  std::string text =
      kiv::Concat("width=", SVGFormatFloat(Width), " cap=", SVGLineCapNames[Cap],
                  " join=", SVGLineJoinNames[Join], " miter-limit=", SVGFormatFloat(MiterLimit));
  if (IsDashed()) {
    text += kiv::Concat(" dashes=[", SVGFormatFloats(Dashes), "] dash-offset=", SVGFormatFloat(DashOffset));
  }
  return text;
}

}  // namespace kivsvg
