/*
 * Checks the EPUB reader from the outside: each fixture test builds a ZIP with EpubMaker or writes
 * raw bytes, hands the file to the reader and compares the laid-out chapters or the one-line error
 * with exact text. Most go through two helpers that write to the same book.epub in the test's own
 * directory: read() expects success and checks line widths, error_reading() expects refusal. Limit
 * tests call the reader with their own EpubLimits, and read_bounded() also measures how many bytes
 * of text were written. The tests on entities and DTDs plant marker files and a listening socket,
 * so that a forbidden read or fetch would show up in the text or as a connection.
 */
#include "charset/columns.h"
#include "epub/epub_book.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "base/memory_file.h"
#include "epub/epub_fill.h"
#include "epub/epub_test_maker.h"
#include "testkit/temp_dir.h"

namespace books::epub {
namespace {

using testing::EpubResult;
using books::testing::LaidOutBook;
using books::testing::LaidOutChapter;
using testing::EpubMaker;
using testing::xhtml;

// Flattens titles and texts into one string, so a single comparison fixes chapter order, cut
// points and blank lines. Two chapters A and B with texts "x\n" and "y\n" give "[A]x\n[B]y\n".
std::string chapter_summary(const LaidOutBook& book) {
  std::string summary;
  for (const LaidOutChapter& chapter : book.chapters) summary += "[" + chapter.title + "]" + chapter.text;
  return summary;
}

// Returns void because ASSERT_LE needs that. A line that is too wide ends this check only, and the
// calling test goes on.
void expect_lines_fit(const LaidOutBook& book) {
  for (const LaidOutChapter& chapter : book.chapters) {
    // An empty chapter text is allowed, and back() on an empty string is undefined, hence the
    // guard. Text that is present must end with a line end.
    if (!chapter.text.empty()) {
      EXPECT_EQ(chapter.text.back(), '\n') << chapter.title;
    }
    std::istringstream in(chapter.text);
    for (std::string line; std::getline(in, line);)
      ASSERT_LE(charset::pc_columns(line), max_line_columns) << line;
  }
}

class EpubBookTest : public ::testing::Test {
 protected:
  std::filesystem::path path(const std::string& name = "book.epub") const { return dir_.path() / name; }

  // Writes the EPUB and reads it back: the book it gave, checked to fit the screen.
  LaidOutBook read(const EpubMaker& maker) {
    maker.write(path());
    EpubResult result = testing::read_epub_file(path());
    EXPECT_TRUE(result.book) << result.error;
    // EXPECT_TRUE does not stop the test, so the missing book has to be caught before it is
    // dereferenced. Callers then get a book without chapters.
    if (!result.book) return {};
    expect_lines_fit(*result.book);
    return *result.book;
  }
  std::string error_reading(const EpubMaker& maker) {
    maker.write(path());
    return error_reading_file(path());
  }
  // Static and independent of the maker, so it also takes files damaged by hand. Besides expecting
  // a refusal, it holds each reason to a single line.
  static std::string error_reading_file(const std::filesystem::path& file) {
    const EpubResult result = testing::read_epub_file(file);
    // The streamed message is evaluated only when the expectation fails, which is when a book
    // exists to dereference.
    EXPECT_FALSE(result.book) << chapter_summary(*result.book);
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    return result.error;
  }
  std::string write_file(const std::string& name, const std::string& bytes) const {
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before a caller opens it.
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name).string();
  }

  // gtest constructs a new fixture for each test, so fixed names such as book.epub do not clash
  // between tests. Within a test, a later write to the same name replaces the earlier file.
  testkit::TempDir dir_;
};

// The common starting book, with no table of contents, so a test adds nav, ncx or neither. The
// cover has no heading, and the ids c1 and s2 are the targets for entries that point inside
// one.xhtml.
EpubMaker three_documents() {
  EpubMaker maker;
  maker.title("A Book").author("Ann Author")
      .document("cover.xhtml", xhtml("<p><img src=\"c.png\" alt=\"Cover\"/></p>"))
      .document("one.xhtml", xhtml("<h1 id=\"c1\">Chapter One</h1><p>First text.</p>"
                                   "<h2 id=\"s2\">A Section</h2><p>Second text.</p>"))
      .document("two.xhtml", xhtml("<h1>Chapter Two</h1><p>Last text.</p>"));
  return maker;
}

TEST_F(EpubBookTest, NavigationDocumentGivesTheChapters) {
  EpubMaker maker = three_documents();
  maker.nav({{"One", "one.xhtml#c1"}, {"Two", "two.xhtml"}});
  const LaidOutBook book = read(maker);
  EXPECT_EQ(book.title, "A Book");
  EXPECT_EQ(book.author, "Ann Author");
  // The cover before the first entry opens the first chapter.
  EXPECT_EQ(chapter_summary(book),
            "[One][image: Cover]\n\nChapter One\n===========\n\nFirst text.\n\n"
            "A Section\n---------\n\nSecond text.\n"
            "[Two]Chapter Two\n===========\n\nLast text.\n");
}

TEST_F(EpubBookTest, AnEntryIntoTheMiddleOfADocumentSplitsIt) {
  EpubMaker maker = three_documents();
  // The s2 entry cuts one.xhtml in two. The blank line that stood before "A Section" belongs to
  // neither side: the first part ends after "First text." with a single line end, where the uncut
  // document has two.
  maker.nav({{"Two", "two.xhtml"}, {"One", "one.xhtml#c1"}, {"Section", "one.xhtml#s2"}});
  const LaidOutBook book = read(maker);
  // Listed out of order, the entries still follow the reading order.
  EXPECT_EQ(chapter_summary(book),
            "[One][image: Cover]\n\nChapter One\n===========\n\nFirst text.\n"
            "[Section]A Section\n---------\n\nSecond text.\n"
            "[Two]Chapter Two\n===========\n\nLast text.\n");
}

TEST_F(EpubBookTest, AChapterRunsOnThroughTheWholeDocumentsAfterIt) {
  EpubMaker maker = three_documents();
  maker.nav({{"One", "one.xhtml"}, {"Section", "one.xhtml#s2"}});
  const LaidOutBook book = read(maker);
  // The first chapter takes the cover whole and one.xhtml up to the
  // section; the section runs on into two.xhtml, a blank line between.
  EXPECT_EQ(chapter_summary(book),
            "[One][image: Cover]\n\nChapter One\n===========\n\nFirst text.\n"
            "[Section]A Section\n---------\n\nSecond text.\n\nChapter Two\n===========\n\nLast text.\n");
}

TEST_F(EpubBookTest, NcxWhenThereIsNoNavigationDocument) {
  EpubMaker maker = three_documents();
  // No element has the id "nowhere". Such an entry still counts and falls back to the start of its
  // document, so "Closing" holds the whole of two.xhtml.
  maker.ncx({{"Opening", "one.xhtml"}, {"Closing", "two.xhtml#nowhere"}});
  const LaidOutBook book = read(maker);
  ASSERT_EQ(book.chapters.size(), 2u);
  EXPECT_EQ(book.chapters[0].title, "Opening");
  EXPECT_EQ(book.chapters[1].title, "Closing");
  EXPECT_EQ(book.chapters[1].text, "Chapter Two\n===========\n\nLast text.\n");
}

TEST_F(EpubBookTest, NcxWhenTheNavigationDocumentPointsNowhere) {
  EpubMaker maker = three_documents();
  // The only navigation entry resolves to no document of the book, so that table is passed over
  // for the NCX. One chapter, not three, shows that the reader did not go on to one chapter per
  // document.
  maker.nav({{"Lost", "elsewhere.xhtml"}}).ncx({{"Found", "two.xhtml"}});
  const LaidOutBook book = read(maker);
  ASSERT_EQ(book.chapters.size(), 1u);
  EXPECT_EQ(book.chapters[0].title, "Found");
}

TEST_F(EpubBookTest, WithoutATableOfContentsEachDocumentIsAChapterTitledByItsHeading) {
  EpubMaker maker = three_documents();
  // These two documents complete the order in which a title is sought: a heading first, then the
  // <title> element, then the file name without its extension, as in bare.xhtml giving "bare".
  maker.document("untitled.xhtml", xhtml("<p>No heading.</p>", "<title>Afterword</title>"))
      .document("bare.xhtml", xhtml("<p>Nothing.</p>"));
  const LaidOutBook book = read(maker);
  std::vector<std::string> titles;
  for (const LaidOutChapter& chapter : book.chapters) titles.push_back(chapter.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"cover", "Chapter One", "Chapter Two", "Afterword",
                                              "bare"}));
  EXPECT_EQ(book.chapters[0].text, "[image: Cover]\n");
}

TEST_F(EpubBookTest, TheContentNotTheNameSaysEpub) {
  // A valid book under a .txt name must be recognised, while the .epub names below must not be:
  // they lack the mimetype entry, give another type in it, or are no ZIP at all.
  three_documents().write(path("looks-like.txt"));
  EXPECT_TRUE(testing::is_epub_file(path("looks-like.txt")));
  three_documents().without("mimetype").write(path("no-mimetype.epub"));
  EXPECT_FALSE(testing::is_epub_file(path("no-mimetype.epub")));
  testing::write_zip(path("other.epub"), {{"mimetype", "application/zip", true}});
  EXPECT_FALSE(testing::is_epub_file(path("other.epub")));
  EXPECT_FALSE(testing::is_epub_file(write_file("plain.epub", "just text\n")));
  EXPECT_FALSE(testing::is_epub_file(write_file("empty.epub", "")));
}

// Broken and hostile books: each is refused with one line, or opens what
// can be read.

TEST_F(EpubBookTest, DamagedOrTruncatedZipIsRefused) {
  three_documents().write(path());
  std::string bytes;
  {
    std::ifstream in(path(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A ZIP keeps its central directory at the end, so the first half of the file has lost it. That
  // makes the archive unreadable and also stops is_epub_file from recognising it.
  EXPECT_NE(error_reading_file(write_file("truncated.epub", bytes.substr(0, bytes.size() / 2)))
                .find("the ZIP archive is damaged"), std::string::npos);
  EXPECT_TRUE(testing::is_epub_file(path()));
  EXPECT_FALSE(testing::is_epub_file(path("truncated.epub")));
  // Corrupt the deflated bytes of one content document.
  const std::size_t header = bytes.find("OEBPS/one.xhtml");
  // The name appears first in the entry's local header, with the data following it. Were it not
  // found, npos plus an offset would index outside the string, so the test stops here.
  ASSERT_NE(header, std::string::npos);
  std::string corrupted = bytes;
  // The name is 15 characters long, so offset 20 starts a little past its end and the name itself
  // stays intact. Flipping every bit guarantees that each of the 20 bytes changes.
  for (std::size_t i = header + 20; i < header + 40; ++i) corrupted[i] = static_cast<char>(~corrupted[i]);
  EXPECT_NE(error_reading_file(write_file("corrupted.epub", corrupted)).find("damaged"),
            std::string::npos);
}

TEST_F(EpubBookTest, MissingContainerOrPackageDocumentIsRefused) {
  EXPECT_EQ(error_reading(three_documents().without("META-INF/container.xml")),
            "the EPUB has no META-INF/container.xml");
  EXPECT_EQ(error_reading(three_documents().without("OEBPS/content.opf")),
            "the package document OEBPS/content.opf is missing");
  // The package document has to be well-formed as a whole. Content documents are treated more
  // leniently and are read up to where they break.
  EXPECT_EQ(error_reading(three_documents().package_bytes("<package><spine>")),
            "the package document OEBPS/content.opf is not well-formed XML");
  // The original container is removed before the new one is added, so the archive holds one entry
  // of that name and not two.
  EXPECT_EQ(error_reading(three_documents().without("META-INF/container.xml")
                              .extra({"META-INF/container.xml", "<container/>"})),
            "META-INF/container.xml names no package document");
}

TEST_F(EpubBookTest, NamesFromTheFileKeepTheReasonOnOneShortLine) {
  // Builds a book whose container names the given package path. The name goes into the XML as it
  // stands, so character references in it are decoded by the parser and reach the reader as real
  // control characters.
  const auto container_naming = [](const std::string& name) {
    return three_documents().without("META-INF/container.xml").extra(
        {"META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"" + name +
                                       "\"/></rootfiles></container>"});
  };
  // The decoded line feed and carriage return must come out as the visible two-character forms \n
  // and \r, or the reason would break over several lines.
  EXPECT_EQ(error_reading(container_naming("bad&#10;name&#13;.opf")),
            "the package document bad\\nname\\r.opf is missing");
  // U+009B is a control character that terminals can take as the start of a command sequence, so
  // the message must spell it out as \x9b.
  EXPECT_EQ(error_reading(container_naming("csi&#x9b;2J.opf")),
            "the package document csi\\x9b2J.opf is missing");
  // The limit of 200 bytes covers the whole message, not only the name: the closing " is missing"
  // is cut off too, and the three dots count toward the 200.
  const std::string error = error_reading(container_naming(std::string(5000, 'n')));
  EXPECT_EQ(error.size(), 200u);
  EXPECT_TRUE(error.ends_with("nnn...")) << error;
}

TEST_F(EpubBookTest, SpineDocumentsTheZipLacksAreLeftOut) {
  EpubMaker maker;
  maker.document("here.xhtml", xhtml("<p>Present.</p>")).missing("gone.xhtml");
  EXPECT_EQ(chapter_summary(read(maker)), "[here]Present.\n");
  // Leaving out absent documents has a limit: when none remains, the book is refused instead of
  // opening without chapters.
  EpubMaker none;
  none.missing("gone.xhtml").missing("lost.xhtml");
  EXPECT_EQ(error_reading(none), "the spine names no document the EPUB holds");
}

TEST_F(EpubBookTest, DocumentsThatAreNotWellFormedAreReadAsFarAsTheyGo) {
  EpubMaker maker;
  // The later literals are given explicit lengths because one holds NUL bytes, at which a string
  // made from a plain literal would end.
  maker.document("broken.xhtml", "<html><body><h1>Broken</h1><p>Kept &amp; <b>read<p>On.")
      .document("garbage.xhtml", std::string("\x01\x02\xff\xfe<<<>>>", 10))
      .document("binary.xhtml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<p>noise</p>", 26));
  const LaidOutBook book = read(maker);
  ASSERT_FALSE(book.chapters.empty());
  EXPECT_EQ(book.chapters[0].title, "Broken");
  // The first 32 characters run exactly to the end of "On." and its line end: 15 for the
  // underlined heading and its blank line, 13 for "Kept & read" with the next blank line, 4 for
  // the rest. Unclosed tags cost none of this text.
  EXPECT_EQ(book.chapters[0].text.substr(0, 32), "Broken\n======\n\nKept & read\n\nOn.\n");
  EXPECT_EQ(chapter_summary(book).find("noise"), std::string::npos) << chapter_summary(book);
}

TEST_F(EpubBookTest, EncryptedContentIsRefusedButObfuscatedFontsAreNot) {
  const std::string encryption_start =
      "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
      "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:CipherData>"
      "<enc:CipherReference URI=\"";
  const std::string encryption_end = "\"/></enc:CipherData></enc:EncryptedData></encryption>";
  // What counts is which entry the encryption list names. A document of the spine makes the book
  // unreadable, while the font named below takes no text away, so the three chapters still open.
  EXPECT_EQ(error_reading(three_documents().extra(
                {"META-INF/encryption.xml", encryption_start + "OEBPS/one.xhtml" + encryption_end})),
            "the EPUB is encrypted (DRM): its text cannot be read");
  EXPECT_EQ(read(three_documents().extra(
                     {"META-INF/encryption.xml", encryption_start + "OEBPS/font.otf" + encryption_end}))
                .chapters.size(),
            3u);
}

// `text` in UTF-16 or UTF-32 (`width` bytes a unit, code points below
// U+10000 only), little- or big-endian, after a byte order mark if asked.
std::string wide(const std::u32string& text, int width, bool little, bool bom) {
  std::string bytes;
  // The byte order mark goes through the same loop as the text, so it comes out in the byte order
  // and width of the document.
  for (char32_t c : (bom ? U"\uFEFF" : U"") + text)
    for (int i = 0; i < width; ++i) {
      // Picks which byte of the unit comes next. For U+00E9 at width 2, little-endian shifts by 0
      // and then 8, giving E9 00; big-endian shifts by 8 and then 0, giving 00 E9.
      const int shift = 8 * (little ? i : width - 1 - i);
      bytes += static_cast<char>((c >> shift) & 0xFF);
    }
  return bytes;
}

TEST_F(EpubBookTest, UtfSixteenAndThirtyTwoDocumentsAreRead) {
  auto document = [](const std::u32string& encoding, const std::u32string& words) {
    return U"<?xml version=\"1.0\" encoding=\"" + encoding +
           U"\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>" + words + U"</p></body></html>";
  };
  EpubMaker maker;
  // The little-endian pair has a byte order mark and a declaration that leaves the order open. The
  // big-endian pair has no mark, so its encoding must be found from the declaration or from the
  // pattern of the first bytes.
  maker.document("le.xhtml", wide(document(U"UTF-16", U"Little caf\u00e9."), 2, true, true))
      .document("be.xhtml", wide(document(U"UTF-16BE", U"Big na\u00efve."), 2, false, false))
      .document("32.xhtml", wide(document(U"UTF-32", U"Wide r\u00e9sum\u00e9."), 4, true, true))
      .document("32be.xhtml", wide(document(U"UTF-32BE", U"Wider \u00e0 la carte."), 4, false, false));
  const LaidOutBook book = read(maker);
  std::string text;
  for (const LaidOutChapter& chapter : book.chapters) text += chapter.text;
  EXPECT_EQ(text, "Little caf\u00e9.\nBig na\u00efve.\nWide r\u00e9sum\u00e9.\nWider \u00e0 la carte.\n");
}

TEST_F(EpubBookTest, ZipBombIsRefused) {
  EpubMaker maker;
  // 20 MiB of one repeated character deflates to some tens of KB, so the file on disk is small and
  // only unpacking reveals the size.
  maker.document("bomb.xhtml", xhtml("<p>" + std::string(20 << 20, ' ') + "</p>"));
  const std::string error = error_reading(maker);
  EXPECT_EQ(error, "ZIP entry OEBPS/bomb.xhtml unpacks to too much data: refused as a ZIP bomb");
}

TEST_F(EpubBookTest, TooManyEntriesIsStillAnEpubButRefused) {
  EpubMaker maker = three_documents();
  // 66,000 empty entries pass the cap of 65,536 by themselves. Recognition does not apply that
  // cap, so the file still counts as an EPUB and the refusal can name the reason.
  for (int i = 0; i < 66000; ++i) maker.extra({"OEBPS/i" + std::to_string(i), "", true});
  maker.write(path());
  EXPECT_TRUE(testing::is_epub_file(path()));
  EXPECT_EQ(error_reading_file(path()), "the ZIP archive has more than 65536 entries");
}

TEST_F(EpubBookTest, TextPastTheInMemoryCapIsRefused) {
  std::string body;
  // Numbers below ten give 21 bytes with the line end and blank line, the others 22. That makes 10
  // × 21 + 40 × 22, less the last blank line: 1,089 bytes a document, 2,178 for two.
  for (int i = 0; i < 50; ++i) body += "<p>Paragraph number " + std::to_string(i) + ".</p>";
  EpubMaker maker;
  maker.document("a.xhtml", xhtml(body)).document("b.xhtml", xhtml(body));
  maker.write(path());
  EpubLimits limits;
  limits.max_text = 1500;  // more than one document's text, less than two
  const EpubResult result = testing::read_epub_file(path(), limits);
  EXPECT_FALSE(result.book);
  EXPECT_EQ(result.error, "the book's laid-out text passes 1500 bytes: too large to open");
  // The same file opens under the default limits, so the refusal above came from the lowered cap
  // and not from the book.
  EXPECT_TRUE(testing::read_epub_file(path()).book);
}

// The bound on a book's laid-out text for files of a few sizes: the floor
// for a small file, 40 times a larger one's size, the absolute cap past
// that, and no product formed that could wrap.
TEST(LaidOutTextBound, GrowsWithTheFileBetweenTheFloorAndTheCap) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    const char* name;
    std::uint64_t file_size;
    std::size_t least_text;
    std::size_t expected;
  };
  const EpubLimits defaults;
  // At 40 times its size, 1 MiB would get 40 MiB, below the 64 MiB floor; 12 MiB gets 480 MiB; 13
  // MiB would get 520 MiB, above the 512 MiB cap. Multiplying UINT64_MAX by 40 would wrap to a
  // wrong bound, so that row needs the cap applied without the product.
  const std::vector<Case> cases = {
      {"an empty file has the floor", 0, defaults.least_text, 64 * kMiB},
      {"a 1 MiB file has the floor", kMiB, defaults.least_text, 64 * kMiB},
      {"a 2 MiB file has 40 times its size", 2 * kMiB, defaults.least_text, 80 * kMiB},
      {"a 12 MiB file has 40 times its size", 12 * kMiB, defaults.least_text, 480 * kMiB},
      {"a 13 MiB file has the cap", 13 * kMiB, defaults.least_text, 512 * kMiB},
      {"the largest size has the cap", UINT64_MAX, defaults.least_text, 512 * kMiB},
      {"without a floor, 40 times a small file", 1000, 0, 40000},
      {"a floor past the cap gives the cap", 0, 1024 * kMiB, 512 * kMiB},
  };
  for (const Case& c : cases) {
    EpubLimits limits;
    limits.least_text = c.least_text;
    EXPECT_EQ(laid_out_text_bound(c.file_size, limits), c.expected) << c.name;
  }
}

// The refusal read_epub_into_file gives for a book past `bound` bytes.
std::string refusal_past(std::size_t bound) {
  // From 1 MiB upward the bound is named in whole MiB, rounded down by the shift: 1,572,864 gives
  // "1 MiB", while 1,500 gives "1500 bytes". The wording has to match the reader's own message
  // exactly.
  const std::string words =
      bound >= (std::size_t{1} << 20) ? std::to_string(bound >> 20) + " MiB" : std::to_string(bound) + " bytes";
  return "the book's laid-out text passes " + words + ": too large to open";
}

// Ten documents, each a <pre> of 200,000 tabs: some 2 KB of ZIP that lays
// out to 16 MB of blanks, each tab expanding to eight.
EpubMaker tabs_book() {
  EpubMaker maker;
  for (int i = 0; i < 10; ++i)
    maker.document("tabs" + std::to_string(i) + ".xhtml", xhtml("<pre>" + std::string(200000, '\t') + "</pre>"));
  return maker;
}

// An ordinary book: paragraphs of words drawn at random from a short list,
// `paragraphs` of them in each of ten documents.
EpubMaker ordinary_book(int paragraphs) {
  const std::vector<std::string> words = {"the",   "river", "ran",  "cold", "under", "a",     "grey",
                                          "sky",   "and",   "she",  "said", "nothing", "of", "it",
                                          "while", "night", "fell", "over", "quiet", "town"};
  // A fixed seed makes the text, and so the size of the file, the same on each run. The tests that
  // compare sizes depend on that.
  unsigned seed = 7;
  EpubMaker maker;
  for (int d = 0; d < 10; ++d) {
    std::string body = "<h1>Chapter " + std::to_string(d + 1) + "</h1>";
    for (int p = 0; p < paragraphs; ++p) {
      body += "<p>";
      for (int w = 0; w < 40; ++w) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits because the low bits of this kind of generator repeat after a short
        // cycle. Unsigned overflow in the step above is defined and simply wraps.
        body += words[(seed >> 16) % words.size()] + " ";
      }
      body += "</p>";
    }
    maker.document("chapter" + std::to_string(d) + ".xhtml", xhtml(body));
  }
  return maker;
}

// What reading the EPUB at `path` into a file of the caller's gave: the
// outcome, the bound for the file's size and the bytes the text file held
// at the end, refused or not.
struct BoundedRead {
  bool opened = false;
  std::string error;
  std::size_t bound = 0;
  std::uint64_t written = 0;
};

BoundedRead read_bounded(const std::filesystem::path& path, const EpubLimits& limits) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Throws because a function that returns a value cannot use gtest's ASSERT macros; gtest reports
  // the exception as a failure of the test.
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  BoundedRead outcome;
  {
    // The inner scope ends the archive and the writer before the descriptor is closed, so it stays
    // open for as long as they may use it.
    ZipArchive zip(fd, limits.zip);
    // Worked out from the same archive size and limits that the reader gets, so tests can compare
    // its refusal and its output with this number.
    outcome.bound = laid_out_text_bound(zip.file_size(), limits);
    base::MemoryFileWriter file("test-text");
    const EpubFileResult read = read_epub_into_file(zip, limits, file);
    outcome.opened = read.book.has_value();
    outcome.error = read.error;
    struct stat st{};
    // An opened book carries a descriptor of its text, whose size comes from fstat. A refused one
    // has none, so the count is taken from the writer, which shows how far writing went before the
    // refusal.
    if (read.book && ::fstat(read.book->text.get(), &st) == 0) outcome.written = static_cast<std::uint64_t>(st.st_size);
    if (!read.book) outcome.written = file.size();
  }
  ::close(fd);
  return outcome;
}

// Without the floor the bound is 40 times the file's size: the tabs book
// passes it many times over and is refused with the one-line reason, its
// text file never past the bound; a higher ratio lets a few of its
// documents in first, and still no more than the bound.
TEST_F(EpubBookTest, TabsInPreformattedTextPastTheBoundForTheFileAreRefused) {
  tabs_book().write(path());
  const std::uint64_t file_size = std::filesystem::file_size(path());
  for (const std::size_t per_byte : {std::size_t{40}, std::size_t{2000}}) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{4}}) {
      EpubLimits limits;
      // With the default floor of 64 MiB the bound would exceed the 16 MB this book lays out to,
      // and nothing would be refused.
      limits.least_text = 0;
      limits.text_per_file_byte = per_byte;
      limits.layout_threads = threads;
      const BoundedRead read = read_bounded(path(), limits);
      const std::string which = std::to_string(per_byte) + " times, " + std::to_string(threads) + " threads";
      EXPECT_EQ(read.bound, per_byte * file_size) << which;
      // A precondition, not a result: if the ZIP were larger, the bound could reach the size of
      // the text and the refusal below would no longer be due.
      ASSERT_LT(read.bound, 16000000u) << "the tabs lay out to more than the bound: " << which;
      EXPECT_FALSE(read.opened) << which;
      EXPECT_EQ(read.error, refusal_past(read.bound)) << which;
      EXPECT_LE(read.written, read.bound) << which;
      // One document is 200,000 tabs of eight blanks, or 1,600,000 bytes. More than that written
      // shows that the refusal came partway through the book, after text had already gone out.
      if (per_byte == 2000) {
        EXPECT_GT(read.written, 1600000u) << "one document of tabs fits the higher bound: " << which;
      }
    }
  }
}

// An ordinary book at least as large as the tabs book opens under the same
// bound, its text well within it.
TEST_F(EpubBookTest, OrdinaryBookTheSizeOfTheTabsBookOpensUnderTheBound) {
  tabs_book().write(path("tabs.epub"));
  const std::uint64_t tabs_size = std::filesystem::file_size(path("tabs.epub"));
  ordinary_book(8).write(path());
  // The comparison means something only if this book is no smaller than the tabs book, since the
  // bound grows with the size of the file.
  ASSERT_GE(std::filesystem::file_size(path()), tabs_size);
  EpubLimits limits;
  limits.least_text = 0;
  const BoundedRead read = read_bounded(path(), limits);
  EXPECT_TRUE(read.opened) << read.error;
  EXPECT_GT(read.written, 0u);
  EXPECT_LE(read.written, read.bound);
}

// The line end between documents counts toward the bound: a book whose text
// file comes to exactly the bound opens, and one byte less refuses it.
TEST_F(EpubBookTest, TheBoundCountsEveryByteOfTheTextFile) {
  ordinary_book(2).write(path());
  // These are the default limits, not the absence of limits. Their 64 MiB floor is far above the
  // few KB this book lays out to, so the first read gives its full length.
  EpubLimits unbounded;
  const BoundedRead whole = read_bounded(path(), unbounded);
  ASSERT_TRUE(whole.opened) << whole.error;
  for (const std::size_t threads : {std::size_t{0}, std::size_t{4}}) {
    EpubLimits limits;
    limits.layout_threads = threads;
    // The cap takes precedence over the larger default floor, so max_text alone sets the bound
    // here. The exact length must pass both without layout threads and with four.
    limits.max_text = static_cast<std::size_t>(whole.written);
    const BoundedRead exact = read_bounded(path(), limits);
    EXPECT_TRUE(exact.opened) << exact.error << " (threads " << threads << ")";
    EXPECT_EQ(exact.written, whole.written);
    limits.max_text -= 1;
    const BoundedRead short_by_one = read_bounded(path(), limits);
    EXPECT_FALSE(short_by_one.opened) << threads;
    EXPECT_EQ(short_by_one.error, refusal_past(limits.max_text)) << threads;
    EXPECT_LE(short_by_one.written, limits.max_text) << threads;
  }
}

TEST_F(EpubBookTest, EntityExpansionBombIsNotExpanded) {
  std::string doctype = "<!DOCTYPE html [<!ENTITY lol0 \"lol\">";
  // Each level refers ten times to the one below. lol1 stands for 30 bytes, and lol9 for a billion
  // copies of "lol", about 3 GB, from a declaration of less than 1 KB.
  for (int i = 1; i <= 9; ++i) {
    doctype += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) doctype += "&lol" + std::to_string(i - 1) + ";";
    doctype += "\">";
  }
  doctype += "]>";
  EpubMaker maker;
  maker.document("laughs.xhtml",
                 "<?xml version=\"1.0\"?>" + doctype +
                     "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Before.</p>"
                     "<p>&lol9;</p><p>After.</p></body></html>");
  const LaidOutBook book = read(maker);
  ASSERT_EQ(book.chapters.size(), 1u);
  EXPECT_LT(book.chapters[0].text.size(), 1000u) << book.chapters[0].text.substr(0, 2000);
  EXPECT_NE(book.chapters[0].text.find("Before."), std::string::npos) << book.chapters[0].text;
  // Even one level of expansion would put "lol" twice in a row. The book still opens, so the
  // reference is dropped and the text around it is kept.
  EXPECT_EQ(book.chapters[0].text.find("lollol"), std::string::npos);
}

TEST_F(EpubBookTest, ExternalEntitiesAndDtdsOnDiskAreNeverRead) {
  const std::string secret = write_file("secret.txt", "SECRET-FILE-CONTENT");
  write_file("evil.dtd", "<!ENTITY leak \"SECRET-DTD-CONTENT\">");
  // Two separate routes to a file: xxe is declared in the document and points at one directly,
  // while leak exists only if the DTD on disk is loaded. Both contents contain SECRET, so one
  // search covers the two.
  const std::string document =
      "<?xml version=\"1.0\"?><!DOCTYPE html SYSTEM \"file://" + path("evil.dtd").string() +
      "\" [<!ENTITY xxe SYSTEM \"file://" + secret + "\">]>"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Start &xxe; end.</p>"
      "<p>&leak;</p></body></html>";
  EpubMaker maker;
  maker.document("xxe.xhtml", document);
  const std::string text = chapter_summary(read(maker));
  // Shows that the paragraph was read at all; without this, an empty chapter would pass the check
  // that follows.
  EXPECT_NE(text.find("Start"), std::string::npos) << text;
  EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

// A TCP port listening on the loopback address, told whether anybody
// connected to it.
class LoopbackListener {
 public:
  // Non-blocking, so that accept() in knocked() returns at once with EAGAIN when nobody has
  // connected, instead of hanging the test.
  LoopbackListener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The steps depend on this order and stop at the first failure. The port is still zero when
    // bind() gets it, so the system picks a free one, and getsockname() writes that choice back
    // into address. After listen() the kernel completes connections by itself, so one made during
    // the read is still queued when knocked() asks later.
    listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 8) == 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time.
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool listening() const { return listening_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Whether a connection waits to be taken.
  bool knocked() const { return accept(fd_, nullptr, nullptr) >= 0 || errno != EAGAIN; }

 private:
  int fd_;
  bool listening_ = false;
  unsigned port_ = 0;
};

TEST_F(EpubBookTest, UrlsInDtdsAndEntitiesAreNeverFetched) {
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  const std::string url = listener.url();
  EpubMaker maker;
  // Gives the parser two addresses to fetch, the DTD and the entity net. &undefined; is declared
  // nowhere in the document, so a parser that looked for it in the external DTD would have a
  // further reason to connect.
  maker.document("net.xhtml", "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//X//DTD X//EN\" \"" +
                                  url + "/x.dtd\" [<!ENTITY net SYSTEM \"" + url + "/e.txt\">]>"
                                  "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
                                  "<p>Net &net; here.</p><p>&undefined;</p></body></html>");
  const std::string text = chapter_summary(read(maker));
  EXPECT_NE(text.find("Net"), std::string::npos) << text;
  EXPECT_FALSE(listener.knocked());
}

// The package and the tables of contents are read by streamed walks, not
// by the parse content documents go through: they fetch and read nothing
// either, whatever their DTDs and entities name.
TEST_F(EpubBookTest, ThePackageAndTablesOfContentsReadNoFileAndFetchNothing) {
  const std::string secret = write_file("secret.txt", "SECRET-FILE-CONTENT");
  write_file("evil.dtd", "<!ENTITY leak \"SECRET-DTD-CONTENT\">");
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  const std::string url = listener.url();
  // Each document names a DTD on disk, and entities of a file and of a URL.
  const auto doctype = [&](const std::string& root) {
    return "<?xml version=\"1.0\"?><!DOCTYPE " + root + " SYSTEM \"file://" + path("evil.dtd").string() +
           "\" [<!ENTITY xxe SYSTEM \"file://" + secret + "\"><!ENTITY net SYSTEM \"" + url + "/e.txt\">]>";
  };
  const std::string opf =
      doctype("package") +
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Title &xxe;&net;&leak;</dc:title></metadata>"
      "<manifest><item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
      "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/></manifest>"
      "<spine toc=\"ncx\"><itemref idref=\"a\"/></spine></package>";
  const std::string nav = doctype("html") +
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
                          "<body><nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">Named &xxe;&net;&leak;</a>"
                          "</li></ol></nav></body></html>";
  const std::string ncx = doctype("ncx") +
                          "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap><navPoint><navLabel><text>"
                          "Point &xxe;&net;</text></navLabel><content src=\"a.xhtml\"/></navPoint></navMap></ncx>";
  // The manifest names both tables in both rounds. In the second, nav.xhtml is not in the ZIP, so
  // the reader has to turn to the NCX, and each of the two walks gets exercised.
  for (const bool with_nav : {true, false}) {
    SCOPED_TRACE(with_nav ? "navigation document" : "NCX");
    EpubMaker maker;
    maker.package_bytes(opf).extra({"OEBPS/a.xhtml", xhtml("<p>Text.</p>")}).extra({"OEBPS/toc.ncx", ncx});
    if (with_nav) maker.extra({"OEBPS/nav.xhtml", nav});
    const LaidOutBook book = read(maker);
    // The unresolved references add nothing, and the blank left before them is trimmed from the
    // end of the title.
    EXPECT_EQ(book.title, "Title");
    EXPECT_EQ(chapter_summary(book), with_nav ? "[Named]Text.\n" : "[Point]Text.\n");
  }
  EXPECT_FALSE(listener.knocked());
}

TEST_F(EpubBookTest, DotDotNamesOnlyNameEntries) {
  EpubMaker maker;
  maker.document("inside.xhtml", xhtml("<p>Inside.</p>"))
      .missing("../../../etc/passwd")
      .extra({"../escape.xhtml", xhtml("<p>From the entry named ../escape.xhtml.</p>")});
  // The OPF in OEBPS/ names ../../escape.xhtml: the entry "../escape.xhtml".
  maker.missing("../../escape.xhtml");
  // Written before counting so that book.epub is already among the directory's files. The read
  // below writes to the same path again, which leaves the count unchanged.
  maker.write(path());
  const auto before = std::distance(std::filesystem::directory_iterator(dir_.path()), {});
  const std::string text = chapter_summary(read(maker));
  EXPECT_EQ(text, "[inside]Inside.\n[escape]From the entry named ../escape.xhtml.\n");
  // Nothing was extracted, here or above.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), before);
  // An extraction into the test's directory that followed the ".." in the entry name would have
  // put the file here, one level up, where the count above does not look.
  EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "escape.xhtml"));
}

}  // namespace
}  // namespace books::epub
