/*
 * Gives ScanHtml small pieces of markup and checks what it collects: titles, scripts and frames as
 * items in document order, elements by id, and the plain text. Broken markup is only scanned,
 * since the point there is that the call returns.
 */
#include <gtest/gtest.h>

#include "platform/framework/renderer/html_scanner.h"

namespace {

using cef_internal::HtmlItem;
using cef_internal::ScanHtml;

TEST(HtmlScannerTest, FindsScriptsFramesAndTheFirstTitleInOrder) {
  const auto document = ScanHtml(
      "<!DOCTYPE html><TITLE>A &lt;b&gt; &#x4e2d;</TITLE><title>second</title>\n"
      "<script>\nvar a = '</p>';</script>"
      "<script src='x.js' type=text/javascript></script>"
      "<script type=\"text/template\">skipped</script><!-- <iframe src=hidden.html> -->"
      "<iframe src=\"f.html\" name=side></iframe><iframe></iframe><script>b()</sCrIpT>");
  // The second title, the template script, the commented-out frame and the frame without an
  // address are left out.
  ASSERT_EQ(document.items.size(), 5u);
  EXPECT_EQ(document.items[0].kind, HtmlItem::kTitle);
  // Character references are decoded, and &#x4e2d; becomes the three UTF-8 bytes E4 B8 AD.
  EXPECT_EQ(document.items[0].text, "A <b> \xE4\xB8\xAD");
  EXPECT_EQ(document.items[1].kind, HtmlItem::kScript);
  EXPECT_EQ(document.items[1].text, "\nvar a = '</p>';");
  EXPECT_EQ(document.items[1].line, 2);
  EXPECT_EQ(document.items[2].src, "x.js");
  EXPECT_EQ(document.items[3].kind, HtmlItem::kFrame);
  EXPECT_EQ(document.items[3].src, "f.html");
  EXPECT_EQ(document.items[3].name, "side");
  EXPECT_EQ(document.items[4].text, "b()");
}

TEST(HtmlScannerTest, RecordsTheFirstElementOfEachId) {
  const auto document =
      ScanHtml("<input id=\"a\" TYPE=Checkbox disabled><div id=a></div><p id='b' contenteditable>text &amp; more");
  ASSERT_EQ(document.elements_by_id.size(), 2u);
  const auto& a = document.elements_by_id.at("a");
  EXPECT_EQ(a.tag, "input");
  // The attribute name is lowered from TYPE to type, but its value keeps its capitals.
  EXPECT_EQ(a.attributes.at("type"), "Checkbox");
  EXPECT_EQ(a.attributes.count("disabled"), 1u);
  EXPECT_EQ(document.elements_by_id.at("b").attributes.at("contenteditable"), "");
  EXPECT_EQ(document.text, "text & more");
}

TEST(HtmlScannerTest, SurvivesTruncatedMarkup) {
  for (const char* html : {"<", "<script", "<script>never closed", "<a href='x", "<!-- open", "<title>t", "a < b",
                           "<iframe src=", "&#xZZ; &#99999999;"})
    ScanHtml(html);
}

}  // namespace
