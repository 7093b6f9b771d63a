/*
 * Runs animations over a small document and checks the attribute values seen at chosen times,
 * along with the reading of clock values and the arithmetic on attribute values. TScene builds the
 * document and seeks in it; ExpectSamples takes it through a table of times forwards and
 * backwards, so a value may depend on the time alone and not on the way there.
 */
#include <gtest/gtest.h>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kivsvg/anim.h>
#include <kivsvg/limits.h>
#include <kivsvg/read.h>

namespace kivsvg {
namespace {

// A rect with x="5" and color="blue" that holds some animation elements.
struct TScene {
  // The animations go in as children of the rect r, which they target by default; the path p is
  // there for mpath and is 30 + 10 = 40 long.
  explicit TScene(std::string_view animations, kiv::TDateTime wallClockBegin = {})
      : Document(ReadSVGString(kiv::Concat("<svg xmlns:xlink='http://www.w3.org/1999/xlink'>",
                                           "<path id='p' d='M0 0H30V10'/><rect id='r' x='5' color='blue'>",
                                           animations, "</rect></svg>"))),
        Timeline(*Document, wallClockBegin) {}

  std::string At(double time, std::string_view attribute) {
    Timeline.Seek(time);
    return std::string(Document->ElementByID("r")->AttributeDef(attribute, "absent"));
  }

  // Must stand before Timeline, whose initializer reads it: members are built in the order of
  // their declaration.
  std::unique_ptr<TSVGDocument> Document;
  TSVGTimeline Timeline;
};

using TSamples = std::vector<std::pair<double, const char*>>;

// Forwards and then backwards, after which the document must be as it was.
void ExpectSamples(std::string_view animations, std::string_view attribute, const TSamples& samples) {
  SCOPED_TRACE(animations);
  TScene scene(animations);
  const std::string original = scene.Document->DumpTree();
  TSamples visits = samples;
  // The last time is visited twice in a row, which also covers seeking to the same place again.
  visits.insert(visits.end(), samples.rbegin(), samples.rend());
  for (const auto& [time, value] : visits) EXPECT_EQ(scene.At(time, attribute), value) << "at " << time;
  scene.Timeline.Reset();
  EXPECT_EQ(scene.Document->DumpTree(), original);
}

std::string AnimateX(std::string_view settings) {
  return kiv::Concat("<animate attributeName='x' ", settings, "/>");
}

TEST(AnimationTimes, AreReadOrRefused) {
  // In 1:75 the seconds go past 59 and count in full: 60 + 75 = 135.
  const std::pair<const char*, double> clocks[] = {{"2.5s", 2.5},  {"2500ms", 2.5}, {"00:00:02.5", 2.5},
                                                   {"0.5min", 30}, {"-1h", -3600},  {"1:75", 135}};
  TSVGTimeEntry entry;
  for (const auto& [text, seconds] : clocks) {
    EXPECT_TRUE(TryStrToSVGTimeEntry(text, entry)) << text;
    EXPECT_DOUBLE_EQ(entry.Offset, seconds) << text;
  }
  // 1e308h has the right form but overflows once multiplied by 3600, and 2003-02-30 is no date.
  for (const char* text : {"", "-", "2sec", "1.5:30", "1:2:3:4", "1e308h", "click", "indefinite", ".begin",
                           "a.begin 2s", "a b.end", "a.repeat(0)", "a.repeat(1", "wallclock(2003-02-30)",
                           "wallclock(2003-01-01T25:00)", "wallclock(2003-01-01T10:00+2)"}) {
    EXPECT_FALSE(TryStrToSVGTimeEntry(text, entry)) << text;
  }
}

TEST(AnimationValues, CombineByKind) {
  // Values that cannot be combined give B at the halfway point and no sum. From #0008 to white,
  // alpha goes from 88 to ff and is c4 halfway, while the sum keeps 88.
  const struct {
    const char *Attribute, *A, *B, *Halfway, *Sum;
  } cases[] = {
      {"opacity", "0", ".5", "0.25", "0.5"},
      {"x", "10px 1em", "20px,2em", "15px 1.5em", "30px 3em"},
      {"x", "10px", "20%", "20%", ""},
      {"fill", "#0008", "white", "#808080c4", "#ffffff88"},
      {"fill", "red", "none", "none", ""},
      {"points", "0 0", "2,4", "1 2", "2 4"},
      {"points", "0 0", "2 4 6", "2 4 6", ""},
      {"d", "M0 0 10 10z", "M0 0L20 0z", "M 0 0 L 15 5 z", "M 0 0 L 30 10 z"},
      {"d", "M0 0a2 2 0 014 0", "M0 0a4 4 0 108 0", "M 0 0 a 3 3 0 1 0 6 0", "M 0 0 a 6 6 0 0 1 12 0"},
      {"d", "M0 0L1 1", "M0 0l1 1", "M0 0l1 1", ""},
      {"transform", "1", "3", "3", ""},
  };
  for (const auto& [attribute, a, b, halfway, sum] : cases) {
    EXPECT_EQ(SVGInterpolate(SVGValueKindOf(attribute), a, b, 0.5), halfway);
    std::string result;
    SVGAddValues(SVGValueKindOf(attribute), a, b, result);
    EXPECT_EQ(result, sum);
  }
}

TEST(Timeline, FollowsTheTimingAndPacingOfAnAnimation) {
  // The rect's own x of 5 shows wherever no animation applies. With by='30', additive and
  // accumulate, time 1.3 gives 5 + 30 + 9 = 44, and the freeze after four rounds 5 + 120 = 125. In
  // the paced row the whole way is 40, so half the time gives 20 whatever the keyTimes say.
  const std::pair<const char*, TSamples> cases[] = {
      {"from='0' to='10' begin='1s' dur='2s'", {{0, "5"}, {1, "0"}, {2, "5"}, {2.5, "7.5"}, {3, "5"}}},
      {"to='15' dur='2s' repeatCount='2' accumulate='sum'", {{1, "10"}, {3, "10"}}},
      {"by='10' dur='1s' fill='freeze' additive='sum'", {{0, "5"}, {9, "15"}}},
      {"by='30' additive='sum' accumulate='sum' dur='1s' repeatCount='4' fill='freeze'",
       {{1.3, "44"}, {4.5, "125"}}},
      {"by='30' dur='1s' repeatCount='2' accumulate='sum'", {{0.5, "20"}, {1.5, "50"}}},
      {"values='0;10' dur='2s' repeatDur='5s' accumulate='sum' fill='freeze'", {{3, "15"}, {60, "25"}}},
      {"values='0;10' dur='0.1s' repeatCount='3' fill='freeze'", {{0.25, "5"}, {1, "10"}}},
      {"values='0;10' dur='2s' min='5s'", {{2, "10"}, {4, "10"}, {5, "5"}}},
      {"values='0;8' dur='2s' max='1s' fill='freeze'", {{9, "4"}}},
      {"values='0;8' dur='2s' min='5s' max='1s'", {{1.5, "6"}, {2, "5"}}},
      {"values='0;8' dur='4s' begin='0;3' end='1;5'", {{1, "5"}, {4, "2"}, {5, "5"}}},
      {"values='0;10' dur='5s' begin='0;3' restart='never'", {{4, "8"}}},
      {"values='0;10' dur='5s' begin='0;3;6' restart='whenNotActive'", {{4, "8"}, {7, "2"}}},
      {"values='1;2;3;4' dur='4s' calcMode='discrete'", {{0.9, "1"}, {1, "2"}, {3.9, "4"}}},
      {"values='0;10;40' dur='4s' calcMode='paced' keyTimes='0;.9;1'", {{2, "20"}}},
      {"values='0;10;40' dur='4s' keyTimes='0;.25;.5'", {{1.5, "25"}, {3, "40"}}},
      {"values='0;10;40' dur='4s' keyTimes='.1;.25;1'", {{1, "5"}}},
      // Halfway along its parameter, the curve is at (0.125, 0.875).
      {"values='0;8' dur='8s' calcMode='spline' keySplines='0 1 0 1'", {{1, "7"}}},
      {"values='0;8' dur='8s' calcMode='spline' keySplines='1.2 1 0 1'", {{1, "1"}}},
  };
  for (const auto& [settings, samples] : cases) ExpectSamples(AnimateX(settings), "x", samples);
}

TEST(Timeline, ResolvesSyncbasesInAnyOrder) {
  // a runs from 1 to 7, so its second repeat falls at 5 and b lasts from 4 to 5, which starts late
  // at 6. A fourth repeat does not occur in three rounds, and c and d wait for each other.
  const std::string animations =
      "<set attributeName='y' to='late' begin='b.end+1s'/>"
      "<set attributeName='y' to='b' id='b' begin='a.repeat(2)-1s' dur='1s'/>"
      "<set attributeName='y' to='never' begin='a.repeat(4)'/>"
      "<set attributeName='x' to='1' id='a' begin='1s' dur='2s' repeatCount='3'/>"
      "<set attributeName='y' to='c' id='c' begin='d.end' dur='1s'/>"
      "<set attributeName='y' to='d' id='d' begin='c.end' dur='1s'/>";
  ExpectSamples(animations, "y", {{3.9, "absent"}, {4, "b"}, {5, "absent"}, {6, "late"}, {99, "late"}});
  const TScene scene(animations);
  // Only late, b and a ever start; late has no end, so neither has the timeline.
  EXPECT_EQ(scene.Timeline.Count(), 3);
  EXPECT_EQ(scene.Timeline.Duration(), SVGIndefinite);
  EXPECT_THROW(scene.Timeline.GetAnimation(3), ESVGAnim);
}

TEST(Timeline, PlacesWallClockTimesOnlyWhenItKnowsItsOwn) {
  // 12:00:10 at +02:00 is 10:00:10 UTC, ten seconds after the begin given below; one second of
  // duration makes 11.
  const std::string animation = AnimateX("to='1' dur='1s' begin='wallclock(2003-01-01T12:00:10+02:00)'");
  EXPECT_FALSE(TScene(animation).Timeline.IsAnimated());
  EXPECT_EQ(TScene(animation, kiv::EncodeDateTime({2003, 1, 1, 10})).Timeline.Duration(), 11);
}

TEST(Timeline, ComposesTransformsAndMotion) {
  // Motion stands before the animated transforms. At 1.5 the scale is 0.5 s into its 2 s, a
  // quarter of the way to 2, hence 0.5. The mpath child wins over the path attribute, and
  // keyPoints from 1 to 0 run the way backwards, from 8 to 6 in a quarter of the time.
  const std::pair<const char*, TSamples> cases[] = {
      {"<animateTransform attributeName='transform' type='rotate' from='0' to='90' dur='2s'/>"
       "<animateTransform attributeName='transform' type='scale' by='2' begin='1s' dur='2s'/>"
       "<animateMotion path='M0 0H100' dur='4s'/><animateMotion by='0,8' additive='sum' dur='1s'/>",
       {{0.5, "translate(12.5 0) translate(0 4) rotate(22.5 0 0)"},
        {1.5, "translate(37.5 0) rotate(67.5 0 0) scale(0.5 0.5)"},
        {3, "translate(75 0)"},
        {4, "absent"}}},
      {"<animateMotion dur='4s' rotate='auto' path='M9 9H0'><mpath xlink:href='#p'/></animateMotion>",
       {{1, "translate(10 0) rotate(0)"}, {3.5, "translate(30 5) rotate(90)"}}},
      {"<animateMotion dur='2s' values='0 0;100 100' rotate='auto-reverse'/>",
       {{1, "translate(50 50) rotate(225)"}}},
      {"<animateMotion dur='4s' values='0 0;8 0' keyPoints='1;0' rotate='30'/>",
       {{1, "translate(6 0) rotate(30)"}}},
      {"<animateMotion dur='2s' path='M0 0H10 oops'/>", {{1, "absent"}}},
  };
  for (const auto& [animations, samples] : cases) ExpectSamples(animations, "transform", samples);
}

TEST(Timeline, CurrentColorFollowsTheAnimatedColor) {
  // The fill comes first in the document yet follows a colour that is animated after it. At 1.5 s,
  // three quarters of the way from blue to red give bf0040.
  ExpectSamples(
      "<animateColor attributeName='fill' values='currentColor' dur='9s'/>"
      "<animate attributeName='color' from='currentColor' to='red' dur='2s'/>",
      "fill", {{1, "#800080ff"}, {1.5, "#bf0040ff"}, {3, "#0000ffff"}});
}

TEST(Timeline, ListsTheTimesOfJumps) {
  const auto timesOf = [](std::string_view settings) {
    return TScene(AnimateX(kiv::Concat("calcMode='discrete' values='1;2;3;4' ", settings)))
        .Timeline.ChangeTimes();
  };
  EXPECT_EQ(timesOf("begin='1s' dur='4s'"), (TSVGDoubleArray{0, 1, 2, 3, 4, 5}));
  // The last round ends exactly at 0, so no jump is left after it; the next case has one round
  // more, which shows its four values in quarters of a second.
  EXPECT_EQ(timesOf("begin='-1e15s' dur='1s' repeatCount='1e15'"), TSVGDoubleArray{0.0});
  EXPECT_EQ(timesOf("begin='-1e15s' dur='1s' repeatCount='1000000000000001'"),
            (TSVGDoubleArray{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_LE(timesOf("begin='-1e300s' dur='1s' repeatCount='2e300'").size(), MaxChangeTimes + 4);
  EXPECT_NEAR(timesOf("dur='1s' repeatCount='1e15'").size(), MaxChangeTimes, 4);
  EXPECT_EQ(TScene(AnimateX("to='1' begin='-5s' dur='2s'")).Timeline.Duration(), 0);
}

TEST(Timeline, ShowsEachJumpAtItsListedTime) {
  // Added up in doubles, .7 and .1 fall just short of .8. The second case expects one jump there,
  // not two, with the next animation already showing.
  const std::pair<std::string, const char*> cases[] = {
      {"<set attributeName='x' to='1' begin='.7s' dur='.1s'/>", "515"},
      {"<set attributeName='x' to='1' begin='.7s' dur='.1s'/><set attributeName='x' to='2' begin='.8s'/>",
       "512"},
      {AnimateX("values='1;2;3' calcMode='discrete' begin='.7s' dur='.3s' repeatCount='2'"), "51231235"},
  };
  for (const auto& [animations, expected] : cases) {
    TScene scene(animations);
    std::string shown;
    for (const double time : scene.Timeline.ChangeTimes()) shown += scene.At(time, "x");
    EXPECT_EQ(shown, expected) << animations;
  }
}

TEST(Timeline, CountsUselessAnimationsTowardsItsLimit) {
  // 256 animations without values each face a base value of this size, together about
  // MaxTimelineBytes, so the valid animation at the end finds no room.
  const std::string base(MaxTimelineBytes / 256, 'x');
  std::string animations = "<g y='" + base + "'>";
  for (int i = 0; i < 256; ++i) animations += "<animate attributeName='y'/>";
  EXPECT_FALSE(TScene(animations + "</g>" + AnimateX("to='1'")).Timeline.IsAnimated());
}

TEST(Timeline, SettlesLongChainsAndGivesUpOnRunawayCycles) {
  constexpr int Length = 20'000;
  std::string chain, cycles;
  for (int i = 0; i < Length; ++i) {
    // Each link begins where the next one ends, so times must travel from the last element back to
    // the first, Length + 1 seconds in all.
    chain += AnimateX(kiv::Format("to='1' dur='1s' id='a%d' begin='a%d.end'", i, i + 1));
    // Each begin calls for another a second earlier, without end; the timeline must still come to
    // a stop and keep the animation.
    cycles += AnimateX(kiv::Format("to='1' id='a%d' begin='0;a%d.begin-1s'", i, i));
  }
  EXPECT_EQ(TScene(chain + AnimateX(kiv::Format("to='1' dur='1s' id='a%d'", Length))).Timeline.Duration(),
            Length + 1);
  EXPECT_EQ(TScene(cycles).Timeline.Count(), Length);
}

}  // namespace
}  // namespace kivsvg
