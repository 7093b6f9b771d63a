#pragma once

#include <string>
#include <vector>

#include <kiv/core/datetime.h>
#include <kivsvg/anim/animation.h>
#include <kivsvg/dom/document.h>

namespace kivsvg {

class ESVGAnim : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

// Sets the attributes of a document to what its animations make them at a given time, in seconds, after which
// it is styled and drawn like any other. Animations that cannot be read or never begin are left out.
//
// The document must outlive the timeline and keep its elements meanwhile. Both belong to one thread.
class TSVGTimeline {
 public:
  // The attributes as they are now become the base values. `wallClockBegin` is the moment of time 0; without
  // it, wallclock() times never come.
  explicit TSVGTimeline(TSVGDocument& document, kiv::TDateTime wallClockBegin = {});

  TSVGDocument& Document() const { return FDocument; }
  bool IsAnimated() const { return !FAnimations.empty(); }

  // In document order. GetAnimation raises ESVGAnim for an index that is out of range.
  int Count() const { return static_cast<int>(FAnimations.size()); }
  const TSVGAnimation& GetAnimation(int index) const;

  // When the last animation ends, or SVGIndefinite.
  double Duration() const { return FDuration; }

  // The result does not depend on earlier seeks.
  void Seek(double time);

  // Puts the base values back, which the destructor does not.
  void Reset();

  // The times from 0 on at which the picture can jump: begins, ends, and the steps of discrete animations
  // until there are about MaxChangeTimes.
  TSVGDoubleArray ChangeTimes() const;

 private:
  // The indices of all the animations of one attribute of one element.
  using TGroup = std::vector<size_t>;

  void FormGroups();
  const TSVGAnimation& HeadOf(const TGroup& group) const { return FAnimations[group.front()]; }
  bool GroupValue(const TGroup& group, double time, std::string& value) const;

  TSVGDocument& FDocument;
  TSVGAnimationArray FAnimations;
  std::vector<TGroup> FGroups;  // Those of `color` first, so that currentColor in the others follows them.
  double FDuration = 0;
};

}  // namespace kivsvg
