// The reading order of an EPUB: each spine document laid out once, however
// often the spine and the table of contents name it; documents marked
// linear="no" left out unless the table of contents names them; the
// navigation document never shown; a Gutenberg licence cut.
#include <gtest/gtest.h>

#include <string>

#include "epub/epub_book.h"
#include "epub/epub_test_maker.h"
#include "testkit/temp_dir.h"

namespace books::epub {
namespace {

using testing::EpubResult;
using books::testing::LaidOutBook;
using books::testing::LaidOutChapter;
using testing::EpubMaker;
using testing::xhtml;

// GoogleTest builds a new fixture for each test, so a book written by one test is not in the
// folder another test reads from.
class EpubReadingOrderTest : public ::testing::Test {
 protected:
  // Goes through a real file, so the ZIP, the package and the layout are all exercised. A book
  // that cannot be read records a failure and comes back empty rather than ending the test, which
  // is why callers assert the number of chapters before they index into them. Every call writes
  // the same file name, so a second read in a test replaces the first book.
  LaidOutBook read(const EpubMaker& maker) {
    const std::filesystem::path file = dir_.path() / "book.epub";
    maker.write(file);
    EpubResult result = testing::read_epub_file(file);
    EXPECT_TRUE(result.book) << result.error;
    return result.book ? *result.book : LaidOutBook{};
  }

  testkit::TempDir dir_;
};

// Joins the chapters with nothing between them, so a phrase can be searched for or counted
// wherever it was laid out.
std::string whole_text(const LaidOutBook& book) {
  std::string text;
  for (const LaidOutChapter& chapter : book.chapters) text += chapter.text;
  return text;
}

std::vector<std::string> titles(const LaidOutBook& book) {
  std::vector<std::string> names;
  for (const LaidOutChapter& chapter : book.chapters) names.push_back(chapter.title);
  return names;
}

// The search goes on one byte after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A manual of one document whose spine names it again and again, at its
// sections too (manifest items with fragments), and a table of contents
// into its middle, out of order.
EpubMaker manual_with_repeated_spine() {
  EpubMaker maker;
  maker.document("manual.xhtml", xhtml("<h1 id=\"s1\">Intro</h1><p>Alpha text.</p>"
                                       "<h1 id=\"s2\">Usage</h1><p>Beta text.</p>"
                                       "<h1 id=\"s3\">Limits</h1><p>Gamma text.</p>"));
  // Five rounds of three make 15 repeats before the second document, and one more follows it, so a
  // repeat is met both next to the first reading and after another document.
  for (int i = 0; i < 5; ++i) maker.again("manual.xhtml#s2").again("manual.xhtml#s3").again("manual.xhtml");
  maker.document("end.xhtml", xhtml("<h1>End</h1><p>Delta text.</p>"))
      .again("manual.xhtml#s1")
      .nav({{"Intro", "manual.xhtml#s1"}, {"Limits", "manual.xhtml#s3"}, {"Usage", "manual.xhtml#s2"},
            {"Usage again", "manual.xhtml#s2"}, {"End", "end.xhtml"}});
  return maker;
}

TEST_F(EpubReadingOrderTest, EachSpineDocumentIsLaidOutOnceInSpineOrder) {
  const LaidOutBook book = read(manual_with_repeated_spine());
  // The chapters follow the text, not the contents, which list Limits before Usage. Two entries
  // point at s2, and the first label, "Usage", is the one kept.
  EXPECT_EQ(titles(book), (std::vector<std::string>{"Intro", "Usage", "Limits", "End"}));
  const std::string text = whole_text(book);
  for (const char* words : {"Alpha text.", "Beta text.", "Gamma text.", "Delta text."})
    EXPECT_EQ(count(text, words), 1u) << words << " in\n" << text;
  ASSERT_EQ(book.chapters.size(), 4u);
  // The chapter ends where the next section starts, so neither "Limits" nor its text may appear
  // here. The heading's underline is as long as the heading, five signs for "Usage".
  EXPECT_EQ(book.chapters[1].text, "Usage\n=====\n\nBeta text.\n");
}

TEST_F(EpubReadingOrderTest, AManualWhoseSpineNamesItsSectionsAgainReadsEachOnce) {
  // The shape of a real manual: 47 documents of four sections; 190 spine
  // entries, 143 of them into a document's middle; the contents name every
  // section.
  EpubMaker maker;
  std::vector<std::pair<std::string, std::string>> contents;
  for (int d = 0; d < 47; ++d) {
    const std::string name = "part" + std::to_string(d) + ".xhtml";
    std::string body;
    for (int s = 1; s <= 4; ++s) {
      const std::string section = std::to_string(d) + "." + std::to_string(s);
      body += "<h2 id=\"s" + std::to_string(s) + "\">Section " + section + "</h2><p>Text of " + section + ".</p>";
      contents.push_back({"Section " + section, name + "#s" + std::to_string(s)});
    }
    maker.document(name, xhtml(body));
    // Sections 2 to 4 are named again right after their document: 47 * 3 = 141 entries, and the
    // two added after the loop bring those into a document's middle to 143. With the 47 documents
    // themselves the spine has 190.
    for (int s = 2; s <= 4; ++s) maker.again(name + "#s" + std::to_string(s));
  }
  maker.again("part0.xhtml#s1").again("part1.xhtml#s1").nav(contents);
  const LaidOutBook book = read(maker);
  ASSERT_EQ(book.chapters.size(), 47u * 4);
  const std::string text = whole_text(book);
  for (int d = 0; d < 47; ++d)
    for (int s = 1; s <= 4; ++s) {
      const std::string section = std::to_string(d) + "." + std::to_string(s);
      // Sections count from 1 and chapters from 0: document 2, section 3 is chapter 2 * 4 + 3 - 1
      // = 10.
      const std::size_t chapter = static_cast<std::size_t>(d * 4 + s - 1);
      EXPECT_EQ(book.chapters[chapter].title, "Section " + section);
      // The words "Text of " in front keep section 1.1 from being counted inside 11.1 as well.
      EXPECT_EQ(count(text, "Text of " + section + "."), 1u) << section;
    }
}

TEST_F(EpubReadingOrderTest, DocumentsMarkedNonLinearAreLeftOutUnlessTheContentsNameThem) {
  // Non-linear documents stand before, between and after the linear ones, and only notes.xhtml is
  // named by the contents.
  EpubMaker maker;
  maker.non_linear("cover.xhtml", xhtml("<p>Cover words.</p>"))
      .non_linear("contents.xhtml", xhtml("<p>Contents words.</p>"))
      .document("one.xhtml", xhtml("<h1>One</h1><p>First words.</p>"))
      .non_linear("aside.xhtml", xhtml("<p>Aside words.</p>"))
      .document("two.xhtml", xhtml("<h1>Two</h1><p>Second words.</p>"))
      .non_linear("notes.xhtml", xhtml("<p>Note words.</p>"))
      .nav({{"One", "one.xhtml"}, {"Two", "two.xhtml"}, {"Notes", "notes.xhtml"}});
  const LaidOutBook book = read(maker);
  EXPECT_EQ(titles(book), (std::vector<std::string>{"One", "Two", "Notes"}));
  const std::string text = whole_text(book);
  for (const char* hidden : {"Cover words.", "Contents words.", "Aside words."})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in\n" << text;
  ASSERT_EQ(book.chapters.size(), 3u);
  EXPECT_EQ(book.chapters[0].text, "One\n===\n\nFirst words.\n");
  // The document has no heading of its own, so "Notes", the label in the contents, is the
  // chapter's title but is not put into its text.
  EXPECT_EQ(book.chapters[2].text, "Note words.\n");
}

TEST_F(EpubReadingOrderTest, AChapterReadsOnPastADocumentLeftOut) {
  EpubMaker maker;
  // The contents have a single entry, so two.xhtml and three.xhtml start no chapter and their text
  // runs on in "One". Each document left out must leave no trace, not even an extra blank line.
  maker.document("one.xhtml", xhtml("<h1>One</h1><p>First words.</p>"))
      .non_linear("aside.xhtml", xhtml("<p>Aside words.</p>"))
      .document("two.xhtml", xhtml("<p>Second words.</p>"))
      .non_linear("more.xhtml", xhtml("<p>More aside.</p>"))
      .document("three.xhtml", xhtml("<p>Third words.</p>"))
      .nav({{"One", "one.xhtml"}});
  const LaidOutBook book = read(maker);
  ASSERT_EQ(book.chapters.size(), 1u);
  EXPECT_EQ(book.chapters[0].text, "One\n===\n\nFirst words.\n\nSecond words.\n\nThird words.\n");
}

TEST_F(EpubReadingOrderTest, WithoutContentsNonLinearDocumentsAreNoChapters) {
  EpubMaker maker;
  maker.non_linear("cover.xhtml", xhtml("<h1>Cover</h1>"))
      .document("one.xhtml", xhtml("<h1>One</h1><p>First words.</p>"));
  // With no table of contents, the chapter's title comes from the document's own heading.
  EXPECT_EQ(titles(read(maker)), (std::vector<std::string>{"One"}));
  // A book of nothing else still shows them.
  EpubMaker only;
  // Here every spine document is non-linear, so leaving them out would leave a book without text.
  only.non_linear("cover.xhtml", xhtml("<h1>Cover</h1>"));
  EXPECT_EQ(titles(read(only)), (std::vector<std::string>{"Cover"}));
}

TEST_F(EpubReadingOrderTest, TheNavigationDocumentInTheSpineIsNeverText) {
  EpubMaker maker;
  // The labels differ from the headings on purpose: "The first" is written only in the navigation
  // document, so finding it in the text would show that the document was laid out. The contents
  // also name nav.xhtml itself, and even that must not make it a chapter.
  maker.document("one.xhtml", xhtml("<h1>Chapter One</h1><p>Words.</p>"))
      .document("two.xhtml", xhtml("<h1>Chapter Two</h1><p>More words.</p>"))
      .nav({{"The first", "one.xhtml"}, {"The second", "two.xhtml"}, {"Contents", "nav.xhtml"}})
      .nav_in_spine();
  const LaidOutBook book = read(maker);
  EXPECT_EQ(titles(book), (std::vector<std::string>{"The first", "The second"}));
  EXPECT_EQ(whole_text(book).find("The first"), std::string::npos) << whole_text(book);
}

TEST_F(EpubReadingOrderTest, AGutenbergHeaderAndLicenceAreCut) {
  EpubMaker maker;
  maker.document("header.xhtml",
                 xhtml("<p>The Project Gutenberg EBook of A Tale, by Some Writer</p>"
                       "<p>This eBook is for the use of anyone anywhere at no cost.</p>"
                       "<p>*** START OF THIS PROJECT GUTENBERG EBOOK A TALE ***</p>"
                       "<h1>A Tale</h1><p>by Some Writer</p>"))
      .document("one.xhtml", xhtml("<h2 id=\"c1\">Chapter I</h2><p>It began.</p>"))
      .document("two.xhtml", xhtml("<h2 id=\"c2\">Chapter II</h2><p>It ended.</p>"
                                   "<p>*** END OF THIS PROJECT GUTENBERG EBOOK A TALE ***</p>"
                                   "<h2 id=\"lic\">Full Licence</h2><p>Redistribution is...</p>"))
      .nav({{"Header", "header.xhtml"}, {"Chapter I", "one.xhtml#c1"}, {"Chapter II", "two.xhtml#c2"},
            {"Licence", "two.xhtml#lic"}});
  const LaidOutBook book = read(maker);
  EXPECT_EQ(titles(book), (std::vector<std::string>{"Chapter I", "Chapter II"}));
  ASSERT_EQ(book.chapters.size(), 2u);
  EXPECT_EQ(book.chapters[0].text, "A Tale\n======\n\nby Some Writer\n\nChapter I\n=========\n\nIt began.\n");
  // The end marker stands in the middle of two.xhtml, so the cut falls inside a document, and the
  // contents entry pointing past it gives no chapter.
  EXPECT_EQ(book.chapters[1].text, "Chapter II\n==========\n\nIt ended.\n");
}

TEST_F(EpubReadingOrderTest, ASpineOfAHundredThousandRepeatsOpensWithItsTextOnce) {
  std::string manifest = "<item id=\"d\" href=\"text.xhtml\" media-type=\"application/xhtml+xml\"/>";
  std::string spine;
  // Builds 100001 manifest items and 200000 spine entries. All the hrefs resolve to the same path
  // once their fragments are dropped, so the spine keeps one document. The size matters as well:
  // searching the manifest from its start for every entry would take billions of comparisons,
  // where PackageWalker::finish looks each id up in a table.
  for (int i = 0; i < 100000; ++i) {
    const std::string n = std::to_string(i);
    manifest += "<item id=\"f" + n + "\" href=\"text.xhtml#p" + n + "\" media-type=\"application/xhtml+xml\"/>";
    spine += "<itemref idref=\"d\"/><itemref idref=\"f" + n + "\"/>";
  }
  const std::string opf =
      "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Repeats</dc:title></metadata><manifest>" +
      manifest + "</manifest><spine>" + spine + "</spine></package>";
  EpubMaker maker;
  // The extra entry is given its full name in the ZIP, with the folder, while the hrefs in the
  // manifest are relative to the package document.
  maker.package_bytes(opf).extra({"OEBPS/text.xhtml", xhtml("<p id=\"p0\">The only text.</p>")});
  const LaidOutBook book = read(maker);
  ASSERT_EQ(book.chapters.size(), 1u);
  EXPECT_EQ(book.chapters[0].text, "The only text.\n");
}

}  // namespace
}  // namespace books::epub
