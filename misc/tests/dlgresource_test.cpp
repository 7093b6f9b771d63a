/*
 * Checks that a dialog resource has a fixed type, hands back its raw data unchanged, and has a say
 * in every change that these tests make to its type and name. A refused change throws
 * EResourceError.
 */
#include <kiv/misc/dlgresource.h>

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(DialogResource, TheFactoryMakesItForTypeFiveAndItsBytesStay) {
  const auto dialog =
      TKivResourceFactory::CreateResource(TKivResourceId(DialogResourceType), TKivResourceId("ABOUT"));
  ASSERT_NE(dynamic_cast<TDlgResource*>(dialog.get()), nullptr);
  EXPECT_EQ(dialog->GetName(), TKivResourceId("ABOUT"));

  dialog->RawData = {1, 0, 0xFF};
  dialog->NotifyResourcesLoaded();
  dialog->UpdateRawData();
  EXPECT_EQ(dialog->RawData, (TBytes{1, 0, 0xFF}));
  EXPECT_THROW(TKivResourceFactory::CreateResource(TKivResourceId("OTHER"), TKivResourceId()),
               EResourceError);
}

TEST(DialogResource, IgnoresAGivenTypeAndGuardsOnlyItsOwnDescriptors) {
  // The type given here is dropped without an error.
  TDlgResource dialog{TKivResourceId("OTHER"), TKivResourceId()};
  EXPECT_EQ(dialog.GetType(), TKivResourceId(DialogResourceType));
  dialog.GetName().SetValue("ABOUT");

  // Names the dialog as its owner but is neither its type nor its name, so the dialog refuses the
  // change.
  TKivResourceId stranger(uint16_t{1}, &dialog);
  EXPECT_THROW(stranger.SetValue("TEXT"), EResourceError);
}

TEST(DialogResource, KeepsItsTypeAndRefusesNamesThatAFileCannotHold) {
  TDlgResource dialog;
  for (const TKivResourceId::TValue& type :
       {TKivResourceId::TValue(uint16_t{6}), TKivResourceId::TValue("DIALOG")}) {
    EXPECT_THROW(dialog.GetType().SetValue(type), EResourceError);
  }
  // Setting the type that it already has is allowed.
  dialog.GetType().SetValue(DialogResourceType);
  EXPECT_EQ(dialog.GetType(), TKivResourceId(DialogResourceType));

  // An empty name, one with a NUL inside, and two that are not valid UTF-8.
  for (const std::string& name :
       {std::string(), std::string("AB\0C", 4), std::string("AB\xC0\x80"), std::string("\xFF")}) {
    EXPECT_THROW(dialog.GetName().SetValue(name), EResourceError);
    EXPECT_THROW(TDlgResource(TKivResourceId(DialogResourceType), TKivResourceId(name)), EResourceError);
  }
  // The refused names have left the default in place.
  EXPECT_EQ(dialog.GetName(), TKivResourceId(uint16_t{0}));
}

}  // namespace
}  // namespace kiv
