#include <kiv/core/component.h>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <thread>

namespace kiv {
namespace {

using testing::ElementsAre;

class TWatcher : public TComponent, public IKivObserver {
 public:
  using TComponent::TComponent;

  std::vector<const TObject*> Removed;
  std::function<void()> OnRemove = [] {};

  void ObservedChanged(TObject* sender, TObservedOperation, void*) override { Record(sender); }

 private:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) Record(component);
  }

  void Record(const TObject* object) {
    Removed.push_back(object);
    OnRemove();
  }
};

TEST(Component, AnOwnerDeletesWhatIsLeftAndHearsOnceOfWhatGoesEarlier) {
  TComponentLink<TComponent> grandchild;
  {
    TWatcher owner;
    auto* early = new TComponent(&owner);
    grandchild.Reset(new TComponent(new TComponent(&owner)));
    owner.FreeNotification(*early);
    delete early;
    EXPECT_EQ(owner.Removed.size(), 1u);
    EXPECT_EQ(owner.Components().size(), 1u);
    EXPECT_TRUE(grandchild);
  }
  EXPECT_FALSE(grandchild);
}

TEST(Component, FreeNotificationWorksBothWaysUntilRemoved) {
  TWatcher watcher;
  std::vector<const TObject*> expected;
  {
    TComponent asking, asked, released;
    asking.FreeNotification(watcher);
    watcher.FreeNotification(asked);
    watcher.FreeNotification(asked);
    watcher.FreeNotification(released);
    released.RemoveFreeNotification(watcher);
    expected = {&asked, &asking};
  }
  EXPECT_EQ(watcher.Removed, expected);
}

TEST(Component, ACallbackMayDestroyAComponentThatIsStillToBeTold) {
  auto doomed = std::make_unique<TWatcher>();
  TWatcher destroyer;
  destroyer.OnRemove = [&] { doomed.reset(); };
  doomed->OnRemove = [] { FAIL() << "told after all"; };
  {
    TComponent subject;
    subject.FreeNotification(*doomed);
    subject.FreeNotification(destroyer);
  }
  EXPECT_EQ(doomed, nullptr);
}

TEST(Component, ThreadsMayLinkToOneThatTheyShare) {
  TWatcher shared;
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 1000; ++round) TComponentLink<TComponent> link(&shared);
    });
  }
  threads.clear();
  EXPECT_TRUE(shared.Removed.empty());
}

TEST(Persistent, ObserversStayWithTheObjectAndMayDetachEachOther) {
  TWatcher first, second;
  const TObject* address = nullptr;
  {
    TPersistent subject;
    address = &subject;
    subject.AttachObserver(first);
    subject.AttachObserver(second);
    first.OnRemove = [&] { subject.DetachObserver(second); };
    const TPersistent copy = subject;
    subject.NotifyObservers(ooChange);
  }
  EXPECT_THAT(first.Removed, ElementsAre(address, address));
  EXPECT_TRUE(second.Removed.empty());
}

TEST(Object, TheClassNameLosesOnlyItsOwnQualifiers) {
  EXPECT_EQ(TWatcher().ClassName(), "TWatcher");
  EXPECT_EQ(UnqualifiedTypeName(typeid(TComponentLink<TComponent>)), "TComponentLink<kiv::TComponent>");
}

}  // namespace
}  // namespace kiv
