/*
 * Checks the web link helpers: building tenant, central and key-file URLs from the companion
 * hosts, percent-encoding query values, quoting text as a single-quoted script literal, and
 * wrapping a URL in a window.open call that opens about:blank for non-web schemes. SetUp installs
 * the hosts before each test, so every expected URL depends on that list.
 */
#include <gtest/gtest.h>

#include "platform/web/links.h"

namespace {

class LinksTest : public ::testing::Test {
 protected:
  // Every expected URL in these tests is built from these three hosts.
  void SetUp() override { web::setCompanionHosts({"maker.test", "central.maker.test", "keys.maker.test"}); }
};

TEST_F(LinksTest, HostKindsBuildTheFixedShape) {
  EXPECT_EQ(web::tenantUrl("Zorv", "pdfgenerator.asp", {{"jobno", "42"}}),
            "https://Zorv.maker.test/pdfgenerator.asp?jobno=42");
  EXPECT_EQ(web::centralUrl("mod_item.asp", {{"val1", "B100"}, {"x", "1"}}),
            "https://central.maker.test/mod_item.asp?val1=B100&x=1");
  EXPECT_EQ(web::keyFileUrl("rcenc.asp", {{"w", "a"}}), "https://keys.maker.test/rcenc.asp?w=a");
  // A hand-over session has no database name: the sub-domain is empty, as documented.
  EXPECT_EQ(web::tenantUrl("", "capaform.asp", {{"id", "1"}}), "https://.maker.test/capaform.asp?id=1");
}

TEST_F(LinksTest, QueryValuesAreEncoded) {
  struct Case { std::string value, encoded; };
  // Letters, digits and - _ . ~ pass unchanged. Everything else becomes %XX in upper-case hex,
  // including space, quote, & = # ? % and each UTF-8 byte of a non-ASCII letter.
  const Case cases[] = {
      {"AB-12_x.~", "AB-12_x.~"},
      {"a b", "a%20b"},
      {"x&certtype=D", "x%26certtype%3DD"},
      {"it's", "it%27s"},
      {"</script>", "%3C%2Fscript%3E"},
      {"Grüße", "Gr%C3%BC%C3%9Fe"},
      {"#?%", "%23%3F%25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web::urlEncode(c.value), c.encoded) << c.value;
    // centralUrl must encode each value exactly as urlEncode does, so a value holding & or =
    // cannot add a parameter of its own.
    EXPECT_EQ(web::centralUrl("p.asp", {{"v", c.value}}), "https://central.maker.test/p.asp?v=" + c.encoded);
  }
}

TEST_F(LinksTest, ScriptStringCannotBeBrokenOutOf) {
  struct Case { std::string in, literal; };
  // Quotes and backslashes get a backslash. Double quote, < > and & become \x escapes, so the
  // literal cannot close a script tag or form markup. CR and LF become \r and \n, and other
  // non-ASCII text passes through.
  const Case cases[] = {
      {"plain", "'plain'"},
      {"it's", "'it\\'s'"},
      {"back\\slash", "'back\\\\slash'"},
      {"\"double\"", "'\\x22double\\x22'"},
      {"</script><script>alert(1)</script>", "'\\x3C/script\\x3E\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E'"},
      {"a&amp;b", "'a\\x26amp;b'"},
      {"line\nbreak\r", "'line\\nbreak\\r'"},
      {"sep\xE2\x80\xA8here", "'sep\\u2028here'"},
      {"Grüße", "'Grüße'"},
  };
  for (const auto& c : cases) EXPECT_EQ(web::jsString(c.in), c.literal) << c.in;
}

TEST_F(LinksTest, OpenScriptHasTheFixedShape) {
  // tenantUrl has already percent-encoded the apostrophe, so the script literal needs no escaping.
  auto url = web::tenantUrl("Demo", "itempdfgenerator.asp", {{"itembc", "B'1"}});
  EXPECT_EQ(web::openUrlScript(url),
            "window.open('https://Demo.maker.test/itempdfgenerator.asp?itembc=B%271', '_blank');");
}

TEST_F(LinksTest, StoredLinksAreEscapedAndOnlyWebSchemesOpen) {
  // A stored link is not re-encoded: inside the literal its & becomes \x26 and its quotes are
  // backslash-escaped.
  EXPECT_EQ(web::openUrlScript("https://x.test/inv.asp?id=1&a='b'"),
            "window.open('https://x.test/inv.asp?id=1\\x26a=\\'b\\'', '_blank');");
  EXPECT_EQ(web::openUrlScript("HTTP://x.test/a"), "window.open('HTTP://x.test/a', '_blank');");
  EXPECT_EQ(web::openUrlScript("/relative/page.asp?x=1"), "window.open('/relative/page.asp?x=1', '_blank');");
  // The scheme check ignores case, a leading space and an embedded tab. Relative paths and
  // upper-case HTTP still open.
  for (const char* bad : {"javascript:alert(1)", " JavaScript:alert(1)", "java\tscript:alert(1)",
                          "data:text/html,<script>alert(1)</script>", "vbscript:msgbox"}) {
    EXPECT_EQ(web::openUrlScript(bad), "window.open('about:blank', '_blank');") << bad;
  }
}

}  // namespace
