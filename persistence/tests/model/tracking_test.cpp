#include <ledra/changetracking.h>
#include <ledra/fieldvalue.h>
#include <ledra/memento/extrtti.h>
#include <ledra/persister/intf.h>
#include <ledra/snapshothooks.h>

#include "support.h"

namespace ledra {
namespace {

struct TProfile : TReflect<TProfile, TLedraNullableObject>, IOPMementoRestored {
  static void Describe(TType<TProfile>& t) {
    t.Attributes(OPPersistKind(pkBoth), OPVisibility{vcPublished, vcPrivate});
    t.Property("Id", &TProfile::Id, OPFieldOptions{foInKey});
    t.Property("Title", &TProfile::Title);
    t.Property("Extra", &TProfile::Extra);
    t.Field("FTags", &TProfile::Tags);
    t.Field("FAge", &TProfile::Age);
    t.Field("FScore", &TProfile::Score);
  }
  void MementoRestored() override { ++Restores; }

  int Id = 0;
  std::string Title;
  TVariant Extra;
  TStringList Tags;
  TNullable<int32_t> Age;
  TNullable<double> Score;
  int Restores = 0;
};

// No TPersistent, and no described members.
struct TProvided : TObject, IOPFieldProvider {
  void PopulateFieldMap(TOPFieldMapList& fieldMap) override { fieldMap.AddField("", "Id"); }
  bool ApplyProperty(const TOPFieldMap&, const TField&) override { return true; }
  bool PersistProperty(const TOPFieldMap&, TParam&) const override { return true; }
};

class TTestTracker : public TOPObjectStateTracker {
 public:
  ~TTestTracker() override { PurgeAll(); }

  // The names, or "untracked".
  std::string Changes(TObject& object, const TOPFieldMapList& fieldMap) {
    TUTF8StringArray names;
    return GetChanges(object, fieldMap, names) ? Join(names, " ") : "untracked";
  }

  TUTF8StringArray Released;

 protected:
  struct TState : TObject {
    TOPVariantArray Values;
  };

  std::unique_ptr<TObject> CreateState(TObject& object, const TOPFieldMapList& fieldMap) override {
    auto state = std::make_unique<TState>();
    state->Values = LedraCapturePropertyValues(object, fieldMap);
    return state;
  }

  void CompareState(TObject& state, TObject& object, const TOPFieldMapList& fieldMap,
                    TOPChangeNames& changes) override {
    const TOPVariantArray current = LedraCapturePropertyValues(object, fieldMap);
    for (const std::string& name :
         LedraComputeDirtyFields(static_cast<TState&>(state).Values, current, fieldMap)) {
      changes.Add(name);
    }
  }

  void ReleaseState(TObject&, TObject& object) override { Released.push_back(object.ClassName()); }
};

class Tracking : public testing::Test {
 protected:
  TOPRegistry Registry;
  TOPFieldMapList& Map = *Registry.RegisterPersister<TProfile, TAttributePersister>().FieldMap();
  TTestTracker Tracker;
  TProfile Profile;
};

TEST_F(Tracking, ReportsDifferencesThenMarksAndNarrowsTheUpdate) {
  Tracker.Capture(Profile, Map);
  EXPECT_EQ(Tracker.Changes(Profile, Map), "");
  Profile.SetNull("title");
  Profile.Tags.Add("new");
  Profile.Age = 0;
  Tracker.MarkDirty(Profile, "Extra");
  Tracker.MarkDirty(Profile, "age");
  EXPECT_EQ(Tracker.Changes(Profile, Map), "Age Tags Title Extra");
  EXPECT_EQ(ColumnsOf(*BuildChangedFieldMapList(Map, TUTF8StringArray{"age", "Title"})), "Id* Title Age");
  Tracker.Capture(Profile, Map);
  EXPECT_EQ(Tracker.Changes(Profile, Map), "");
}

TEST_F(Tracking, AMemberOfUnknownKindAlwaysCountsAsChanged) {
  TOPFieldMapList handMade;
  handMade.AddField("", "Title", {foInUpdate});
  Tracker.Capture(Profile, handMade);
  Profile.Title = "edited";
  EXPECT_EQ(Tracker.Changes(Profile, handMade), "Title");
}

TEST_F(Tracking, EvictsByFirstCaptureAndForgetsTheDestroyed) {
  Tracker.MaxEntries = 2;
  TProfile b;
  auto c = std::make_unique<TProfile>();
  for (TProfile* object : {&Profile, &b, &Profile, c.get()}) Tracker.Capture(*object, Map);
  EXPECT_EQ(Tracker.Changes(Profile, Map), "untracked");
  EXPECT_EQ(Tracker.Changes(b, Map), "");
  c.reset();
  EXPECT_EQ(Tracker.Count(), 1U);
  EXPECT_EQ(Tracker.Released.size(), 1U);
}

TEST_F(Tracking, NeverTouchesAnUnobservedObjectThatMayBeGone) {
  const TOPFieldMapList& map = *Registry.RegisterPersister<TProvided, TInterfacePersister>().FieldMap();
  auto object = std::make_unique<TProvided>();
  Tracker.Capture(*object, map);
  EXPECT_EQ(Tracker.Changes(*object, map), "untracked");
  Tracker.TrackUnobserved = true;
  Tracker.Capture(*object, map);
  Tracker.Capture(Profile, Map);
  EXPECT_EQ(Tracker.Changes(*object, map), "Id");
  object.reset();
  Tracker.PurgeAll();
  EXPECT_EQ(Tracker.Released, TUTF8StringArray{"TProfile"});

  std::variant<TProvided, TObject> slot;
  Tracker.Capture(std::get<0>(slot), map);
  EXPECT_EQ(Tracker.Changes(slot.emplace<1>(), map), "untracked");
  EXPECT_EQ(Tracker.Count(), 0U);
}

TEST_F(Tracking, FiltersByExactClass) {
  struct TSpecial : TProfile {};
  Tracker.ExcludeClass<TProfile>();
  EXPECT_FALSE(Tracker.IsClassTracked(ClassOf<TProfile>()));
  EXPECT_TRUE(Tracker.IsClassTracked(ClassOf<TSpecial>()));
  Tracker.Mode = tmExplicit;
  Tracker.RegisterClass<TProfile>();
  EXPECT_TRUE(Tracker.IsClassTracked(ClassOf<TProfile>()));
  EXPECT_FALSE(Tracker.IsClassTracked(ClassOf<TSpecial>()));
}

struct THost : TComponent, IOPChangeTrackerHost {
  void AttachChangeTracker(TComponent& tracker) override { Attached = &tracker; }
  void DetachChangeTracker() override { Attached = nullptr; }
  TComponent* AttachedChangeTracker() const override { return Attached; }
  TComponent* Attached = nullptr;
};

TEST_F(Tracking, AReplacedTrackerLeavesItsSuccessorAttached) {
  auto host = std::make_unique<THost>();
  auto first = std::make_unique<TTestTracker>();
  first->SetManager(host.get());
  Tracker.SetManager(host.get());
  first.reset();
  EXPECT_EQ(host->Attached, &Tracker);
  Tracker.SetManager(nullptr);
  EXPECT_EQ(host->Attached, nullptr);
  Tracker.SetManager(host.get());
  host.reset();
  EXPECT_EQ(Tracker.Manager(), nullptr);
}

TEST_F(Tracking, AMementoReportsInMapOrderAndRestores) {
  Map[0].SetOptions({foInKey});
  Profile.Tags.Add("old");
  Profile.SetNull("Title");
  Profile.Score = 1.5;
  Profile.Score.Clear();
  const std::unique_ptr<TOPMemento> memento = OPDefaultMementoFactory(&Profile, &Map);

  Profile.Id = 9;
  Profile.Title = "hidden by the mark";
  Profile.Score = std::nullopt;
  EXPECT_FALSE(memento->IsChanged(&Profile));
  Profile.Age = 0;
  Profile.Tags.Add("new");
  Profile.ClearNull("Title");
  EXPECT_EQ(memento->GetChanges(&Profile), (TUTF8StringArray{"Title", "Tags", "Age"}));

  memento->RestoreTo(&Profile);
  EXPECT_EQ(Format("%d %s%s %d", Profile.Id, Profile.Title, Profile.Tags.Text(), Profile.Restores),
            "0 old\n 1");
  EXPECT_TRUE(Profile.IsNull("Title") && Profile.Age.IsNull());

  struct TSpecial : TProfile {
  } special;
  EXPECT_TRUE(Raises<ELedraMemento>("TOPRttiMemento.RestoreTo: The memento is for a TProfile, not a TSpecial",
                                    [&] { memento->RestoreTo(&special); }));
  EXPECT_THROW(OPDefaultMementoFactory(nullptr, &Map), ELedraMemento);
}

TEST_F(Tracking, WhatCannotBeComparedCountsAsChanged) {
  Map.AddField("", "Missing");
  Profile.Extra = TVariant::Array({{0, 1}, {0, 1}}, {1});
  EXPECT_EQ(OPDefaultMementoFactory(&Profile, &Map)->GetChanges(&Profile),
            (TUTF8StringArray{"Extra", "Missing"}));
  EXPECT_TRUE(LedraSameVariant(TVariant::Array({1, "a"}), TVariant::Array({1, "a"})));
  EXPECT_FALSE(LedraSameVariant(TVariant::Array({1}), TVariant::Array({int64_t{1}})));
}

}  // namespace
}  // namespace ledra
