// The ordered workers, and an EPUB's documents laid out on them: the book,
// or the reason it is refused, is the one that laying the documents out one
// after another gives, however the threads happen to run.

#include "epub/epub_workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "epub/epub_book.h"
#include "epub/epub_test_maker.h"
#include "epub/markup_count.h"
#include "testkit/case_name.h"
#include "testkit/temp_dir.h"

namespace books::epub {
namespace {

using testing::EpubResult;

// A job that counts its runs; the first of a pair may wait for the second.
struct CountedJob {
  int index = 0;                             // the order it was handed in
  int runs = 0;                              // times run() was called
  bool throws = false;                       // run() throws
  std::shared_future<void> wait_for;         // when valid, run() waits for it (at most 10 s)
  std::promise<void>* announce = nullptr;    // when set, run() fulfils it
  bool waited = false;                       // the wait ended with the future ready

  void run() {
    ++runs;
    if (wait_for.valid()) waited = wait_for.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (announce) announce->set_value();
    if (throws) throw std::runtime_error("job " + std::to_string(index));
  }
};

class OrderedWorkersTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(OrderedWorkersTest, JobsComeBackInTheOrderHandedInEachRunOnce) {
  OrderedWorkers<CountedJob> workers(GetParam());
  constexpr int kJobs = 200;
  std::vector<int> order;
  for (int i = 0; i < kJobs; ++i) {
    auto job = std::make_unique<CountedJob>();
    job->index = i;
    workers.submit(std::move(job));
    // Take some back while others are still in flight.
    if (i % 7 == 6) {
      const auto taken = workers.take_oldest();
      EXPECT_EQ(taken->runs, 1);
      order.push_back(taken->index);
    }
  }
  while (!workers.empty()) {
    const auto taken = workers.take_oldest();
    EXPECT_EQ(taken->runs, 1);
    order.push_back(taken->index);
  }
  ASSERT_EQ(order.size(), std::size_t{kJobs});
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST_P(OrderedWorkersTest, AJobsExceptionComesBackWhereItIsTaken) {
  OrderedWorkers<CountedJob> workers(GetParam());
  for (int i = 0; i < 3; ++i) {
    auto job = std::make_unique<CountedJob>();
    job->index = i;
    job->throws = i == 1;
    workers.submit(std::move(job));
  }
  EXPECT_EQ(workers.take_oldest()->index, 0);
  EXPECT_THROW(workers.take_oldest(), std::runtime_error);
  EXPECT_EQ(workers.take_oldest()->index, 2) << "the jobs after it still come back";
  EXPECT_TRUE(workers.empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedWorkersTest, ::testing::Values(0, 1, 3),
                         [](const auto& param_info) { return std::to_string(param_info.param) + "_threads"; });

TEST(OrderedWorkersOrder, ALaterJobThatFinishesFirstWaitsItsTurn) {
  OrderedWorkers<CountedJob> workers(2);
  std::promise<void> second_ran;
  auto first = std::make_unique<CountedJob>();
  first->wait_for = second_ran.get_future().share();
  auto second = std::make_unique<CountedJob>();
  second->index = 1;
  second->announce = &second_ran;
  workers.submit(std::move(first));
  workers.submit(std::move(second));
  const auto taken_first = workers.take_oldest();
  EXPECT_EQ(taken_first->index, 0);
  EXPECT_TRUE(taken_first->waited) << "the second job ran while the first one waited";
  EXPECT_EQ(workers.take_oldest()->index, 1);
}

TEST(OrderedWorkersOrder, WithoutThreadsAJobHasRunWhenItIsHandedIn) {
  OrderedWorkers<CountedJob> workers(0);
  auto job = std::make_unique<CountedJob>();
  CountedJob* seen = job.get();
  workers.submit(std::move(job));
  EXPECT_EQ(seen->runs, 1);
}

// ---- An EPUB's documents on the workers.

constexpr int kDocuments = 20;

// A document of some of everything the layout does: headings, typographic
// quotes, a list, a table, a footnote and an anchor.
std::string rich_document(int i) {
  const std::string n = std::to_string(i);
  return testing::xhtml("<h1 id=\"c" + n + "\">Chapter " + n + "</h1>"
                        "<p>\u201cIt is a truth,\u201d she said \u2014 the " + n + "th time \u2019tis so.</p>"
                        "<ul><li>one</li><li>two <i>and</i> more</li></ul>"
                        "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>" + n + "</td></tr></table>"
                        "<p>A note<a epub:type=\"noteref\" href=\"#n" + n + "\">1</a>.</p>"
                        "<aside epub:type=\"footnote\" id=\"n" + n + "\"><p>The note of " + n + ".</p></aside>");
}

// Long paragraphs in letters the PC set lacks, whose widths the layout
// asks of the transliteration (its tables, and ICU for the rest) on
// every worker at once.
std::string many_scripts_document(int i) {
  const std::string words =
      "\u0392\u03b9\u03b2\u03bb\u03af\u03bf \u041a\u043d\u0438\u0433\u0430 \u0532\u0561\u0580\u0565\u0582 "
      "\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8 \u014bu\u00f8r \u1ec7t \u0111\u00f0\u0142 \u20ac\u2122 ";
  std::string paragraph;
  for (int n = 0; n < 12 + i; ++n) paragraph += words;
  return testing::xhtml("<h1>Part " + std::to_string(i) + "</h1><p>" + paragraph + "</p><p>" + paragraph + "</p>");
}

// `count` tiny elements: nodes for the book's budget.
std::string many_elements(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) body += "<b/>";
  return testing::xhtml("<p>" + body + "text</p>");
}

// `count` references to a 64-byte entity: bytes for the expansion budget.
std::string many_references(int count) {
  std::string refs;
  for (int i = 0; i < count; ++i) refs += "&e; ";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html [<!ENTITY e \"" + std::string(64, 'w') +
         "\">]><html xmlns=\"http://www.w3.org/1999/xhtml\"><head></head><body><p>" + refs + "</p></body></html>";
}

struct ThreadsCase {
  const char* name;
  std::vector<std::string> documents;  // in spine order
  EpubLimits limits;                   // layout_threads is set by the test
  std::string error;                   // the reason for refusing, or "" when it opens
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

EpubLimits with(void (*set)(EpubLimits&)) {
  EpubLimits limits;
  set(limits);
  return limits;
}

std::vector<std::string> documents(int count, std::string (*make)(int)) {
  std::vector<std::string> made;
  for (int i = 0; i < count; ++i) made.push_back(make(i));
  return made;
}

std::vector<ThreadsCase> threads_cases() {
  std::vector<ThreadsCase> cases;
  cases.push_back({"many documents open alike", documents(kDocuments, rich_document), {}, ""});
  cases.push_back({"letters of many scripts open alike", documents(kDocuments, many_scripts_document), {}, ""});
  // The budget has room for 14 documents and a half (the file's few KB
  // allow far fewer nodes).
  cases.push_back({"the nodes run out in a late document",
                   documents(kDocuments, [](int) { return many_elements(2000); }),
                   with([](EpubLimits& l) { l.least_nodes = 29 * count_markup(many_elements(2000)).nodes / 2; }),
                   "the documents' markup is too large for the file's size"});
  // Each document spends 100 references of 64 bytes and their nodes.
  cases.push_back({"the entity budget runs out in a late document",
                   documents(kDocuments, [](int) { return many_references(100); }),
                   with([](EpubLimits& l) { l.least_expansion = 12 * 100 * (64 + 2 * sizeof(xmlNode)); }),
                   "entity expansion too large"});
  cases.push_back({"the text passes its cap in a late document", documents(kDocuments, rich_document),
                   with([](EpubLimits& l) { l.max_text = 3000; }),
                   "the book's laid-out text passes 3000 bytes: too large to open"});
  // The 5th document spends the nodes; the 15th cannot be read at all.
  std::vector<std::string> refused_then_unreadable = documents(kDocuments, [](int) { return many_elements(10); });
  refused_then_unreadable[4] = many_elements(50000);
  refused_then_unreadable[14] = testing::xhtml("<p>" + std::string(300 << 10, 'x') + "</p>");
  cases.push_back({"an earlier refusal comes before a later unreadable document", refused_then_unreadable,
                   with([](EpubLimits& l) {
                     l.least_nodes = 20000;
                     l.zip.max_entry_size = 256 << 10;
                   }),
                   "the documents' markup is too large for the file's size"});
  // Documents of some 80,000 nodes: two are more than the workers' trees
  // may hold at once, so each waits to be the oldest; the refusal of the
  // second leaves the rest unrun.
  cases.push_back({"a refusal while large documents wait their turn",
                   documents(8, [](int) { return many_elements(40000); }),
                   with([](EpubLimits& l) { l.least_nodes = 100000; }),
                   "the documents' markup is too large for the file's size"});
  // Documents of more nodes than that are laid out by the thread reading
  // the archive, in their turn.
  cases.push_back({"documents too large for the workers", documents(3, [](int) { return many_elements(70000); }),
                   {}, ""});
  return cases;
}

class EpubOnThreadsTest : public ::testing::TestWithParam<ThreadsCase> {
 protected:
  EpubResult read(std::size_t threads) {
    testing::EpubMaker maker;
    for (std::size_t i = 0; i < GetParam().documents.size(); ++i)
      maker.document("d" + std::to_string(i) + ".xhtml", GetParam().documents[i]);
    const auto path = dir_.path() / "book.epub";
    maker.write(path);
    EpubLimits limits = GetParam().limits;
    limits.layout_threads = threads;
    return testing::read_epub_file(path, limits);
  }

  testkit::TempDir dir_;
};

TEST_P(EpubOnThreadsTest, GivesWhatOneThreadGives) {
  const EpubResult alone = read(0);
  EXPECT_EQ(alone.error, GetParam().error);
  EXPECT_EQ(alone.book.has_value(), GetParam().error.empty());
  // Several rounds: the threads run differently each time.
  for (int round = 0; round < 5; ++round) {
    const EpubResult threaded = read(4);
    EXPECT_EQ(threaded.error, alone.error);
    ASSERT_EQ(threaded.book.has_value(), alone.book.has_value());
    if (!alone.book) continue;
    ASSERT_EQ(threaded.book->chapters.size(), alone.book->chapters.size());
    for (std::size_t i = 0; i < alone.book->chapters.size(); ++i) {
      EXPECT_EQ(threaded.book->chapters[i].title, alone.book->chapters[i].title);
      EXPECT_EQ(threaded.book->chapters[i].text, alone.book->chapters[i].text);
    }
  }
  if (alone.book) {
    EXPECT_EQ(alone.book->chapters.size(), GetParam().documents.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Books, EpubOnThreadsTest, ::testing::ValuesIn(threads_cases()),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

}  // namespace
}  // namespace books::epub
