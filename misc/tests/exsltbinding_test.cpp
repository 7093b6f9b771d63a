/*
 * Checks that libexslt can be loaded and freed at run time, and that a stylesheet can still call
 * its functions afterwards.
 */
#include <kiv/misc/exsltbinding.h>

#include <gtest/gtest.h>
#include <libxslt/transform.h>

#include <kiv/core/handle.h>

namespace kiv {
namespace {

xmlDoc* Parse(const char* text) { return xmlReadDoc(BAD_CAST text, nullptr, nullptr, 0); }

TEST(Exslt, LibxsltKeepsTheFunctionsEvenAfterTheLibraryIsFreed) {
  EXPECT_FALSE(LoadExsltLib("libabsent.so"));
  ASSERT_TRUE(LoadExsltLib(""));
  EXPECT_NE(exsltStrXpathCtxtRegister, nullptr);
  // Has to run before the library is freed, since freeing clears the pointer.
  exsltRegisterAll();
  FreeLibExslt();
  FreeLibExslt();
  EXPECT_EQ(exsltRegisterAll, nullptr);

  // The stylesheet takes over its parsed document, which therefore gets no handle.
  const THandle<xsltStylesheet, xsltFreeStylesheet> sheet(xsltParseStylesheetDoc(Parse(
      R"x(<max xsl:version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:math="http://exslt.org/math">
                 <xsl:value-of select="math:max(//n)"/></max>)x")));
  const THandle<xmlDoc, xmlFreeDoc> input(Parse("<a><n>3</n><n>11</n><n>7</n></a>"));
  const THandle<xmlDoc, xmlFreeDoc> output(xsltApplyStylesheet(sheet.get(), input.get(), nullptr));
  ASSERT_NE(output, nullptr);
  // Compared as text, 7 would be the largest.
  EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(output.get())->children->content), "11");
}

}  // namespace
}  // namespace kiv
