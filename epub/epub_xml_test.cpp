// libxml2 set up for untrusted markup: its own reports never reach stderr
// (the terminal the screen is drawn on), whether a document is broken or
// memory runs out while it is parsed or walked; and the text a walk gathers.

#include "epub/epub_xml.h"

#include <libxml/xmlmemory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace books::epub {
namespace {

// While it lives, libxml2's allocations fail from the `allowed`-th on.
class FailingAllocations {
 public:
  explicit FailingAllocations(int allowed) {
    xmlMemGet(&free_, &malloc_, &realloc_, &strdup_);
    left() = allowed;
    xmlMemSetup(free, failing_malloc, failing_realloc, failing_strdup);
  }
  ~FailingAllocations() { xmlMemSetup(free_, malloc_, realloc_, strdup_); }

 private:
  static int& left() {
    static int count = 0;  // allocations still allowed
    return count;
  }
  static bool allowed() { return left()-- > 0; }
  static void* failing_malloc(size_t n) { return allowed() ? malloc(n) : nullptr; }
  static void* failing_realloc(void* p, size_t n) { return allowed() ? realloc(p, n) : nullptr; }
  static char* failing_strdup(const char* s) { return allowed() ? strdup(s) : nullptr; }

  xmlFreeFunc free_;
  xmlMallocFunc malloc_;
  xmlReallocFunc realloc_;
  xmlStrdupFunc strdup_;
};

std::string document(int paragraphs) {
  std::string body;
  for (int i = 0; i < paragraphs; ++i) body += "<p id=\"p" + std::to_string(i) + "\">Text &amp; more text.</p>";
  return "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body + "</body></html>";
}

TEST(EpubXmlTest, ABrokenDocumentIsReadWithoutAWordOnStderr) {
  ::testing::internal::CaptureStderr();
  const XmlDoc doc = parse_markup("<html><body><p>unclosed <b>bold & broken</p><p>&undefined; </body>");
  const XmlDoc none = parse_xml("<a><b></a>");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(doc) << "the HTML parser recovers it";
  EXPECT_FALSE(none);
  EXPECT_EQ(said, "");
}

// What runs of `attempt` came to with libxml2's allocations failing from
// the n-th on, for many n: how many were told to have run out of memory
// (std::bad_alloc), how many got through (`attempt` gave true), and what
// they wrote to stderr.
struct StarvedRuns {
  int out_of_memory = 0;
  int through = 0;
  std::string said;
};

template <typename Attempt>
StarvedRuns starved_runs(Attempt attempt) {
  StarvedRuns runs;
  ::testing::internal::CaptureStderr();
  for (int allowed = 0; allowed < 3000; allowed += 37) {
    FailingAllocations failing(allowed);
    try {
      runs.through += attempt() ? 1 : 0;
    } catch (const std::bad_alloc&) {
      ++runs.out_of_memory;
    }
  }
  runs.said = ::testing::internal::GetCapturedStderr();
  return runs;
}

TEST(EpubXmlTest, MemoryRunningOutWhileParsingWritesNothingToStderrAndIsToldAsSuch) {
  const std::string bytes = document(200);
  const StarvedRuns runs = starved_runs([&] { return parse_markup(bytes) != nullptr; });
  // Where libxml2 says it ran out (not every allocation it makes does), the
  // parse is not taken for a document that is not markup.
  EXPECT_GT(runs.out_of_memory, 0) << "some parses were told to have run out of memory";
  EXPECT_GT(runs.through, 0) << "some had memory enough";
  EXPECT_EQ(runs.said, "");
}

// A walk that only counts what it is told.
class CountingWalker : public XmlStreamWalker {
 public:
  void start(const xmlNode*) override { ++starts; }
  void end() override { ++ends; }
  int starts = 0;
  int ends = 0;
};

TEST(EpubXmlTest, MemoryRunningOutWhileWalkingWritesNothingToStderrAndIsToldAsSuch) {
  const std::string bytes = document(200);
  const StarvedRuns runs = starved_runs([&] {
    CountingWalker walker;
    if (!stream_xml(bytes, walker)) return false;
    EXPECT_EQ(walker.starts, 202);  // html, body and the paragraphs
    EXPECT_EQ(walker.ends, walker.starts);
    return true;
  });
  EXPECT_GT(runs.out_of_memory, 0) << "some walks were told to have run out of memory";
  EXPECT_GT(runs.through, 0) << "some had memory enough";
  EXPECT_EQ(runs.said, "");
}

TEST(EpubXmlTest, GatheredTextCollapsesWhiteSpaceAcrossPiecesAndKeepsToItsSize) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string text;
  };
  const std::string most(GatheredText::kMostBytes, 'x');
  const Case cases[] = {
      {"runs collapsed, ends trimmed", {"  One \n\t two  ", "", "   "}, "One two"},
      {"a blank between pieces", {"One", " ", "two"}, "One two"},
      {"no blank where the pieces touch", {"On", "e"}, "One"},
      {"white space alone", {" \r\n\f "}, ""},
      {"the rest dropped once full", {most, "more", " and more"}, most},
      {"a UTF-8 sequence begun is finished", {most.substr(1) + "\xC3\xA9" + "y"}, most.substr(1) + "\xC3\xA9"},
      {"no blank kept at the end when full", {most.substr(1), " y"}, most.substr(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GatheredText gathered;
    for (const std::string& piece : c.pieces) gathered.append(piece);
    EXPECT_EQ(gathered.text(), c.text);
  }
}

}  // namespace
}  // namespace books::epub
