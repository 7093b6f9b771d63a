/*
 * Checks how InitRequestVars decodes a request into fields and how TCookie::ToString escapes what
 * could end a value.
 */
#include <kiv/http/message.h>

#include <gmock/gmock.h>

namespace kiv {
namespace {

using testing::ElementsAre;

TEST(HttpMessage, ARequestDecodesItsQueryCookiesAndForm) {
  TKivHTTPRequest request;
  request.URL = "/p?a=1+2&&flag";
  // A plus sign stays in a cookie, though it means a space in the query above.
  request.Headers.Set("cookie", "id=a+b%3D; ID=x");
  request.Content = "f=%26";
  request.InitRequestVars();
  EXPECT_THAT(request.QueryFields, ElementsAre(THttpField{"a", "1 2"}, THttpField{"flag", ""}));
  EXPECT_EQ(FieldValue(request.CookieFields, "id"), "a+b=");
  EXPECT_TRUE(request.ContentFields.empty());

  request.Headers.Set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  request.InitRequestVars();
  EXPECT_EQ(FieldValue(request.ContentFields, "f"), "&");

  // N separators make N + 1 parts, so empty parts count against the limit although they yield no
  // fields.
  request.Content.assign(MaxRequestFields, '&');
  EXPECT_THROW(request.InitRequestVars(), EError);
}

TEST(HttpMessage, ACookieCannotAddAttributesOrFields) {
  const TCookie cookie{
      .Name = "a", .Value = "1; Domain=x\r\n", .Path = "/p;q", .HttpOnly = true, .SameSite = ssLax};
  EXPECT_EQ(cookie.ToString(), "a=1%3B%20Domain%3Dx%0D%0A; Path=/p%3Bq; HttpOnly; SameSite=Lax");
}

}  // namespace
}  // namespace kiv
