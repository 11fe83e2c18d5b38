#include "epub/epub_book.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/binary_probe.h"
#include "book/gutenberg.h"
#include "epub/markup_count.h"
#include "epub/epub_layout.h"
#include "epub/epub_package.h"
#include "epub/epub_toc.h"
#include "epub/epub_workers.h"
#include "epub/epub_xml.h"
#include "epub/epub_zip.h"
#include "base/file_stem.h"
#include "base/memory_file.h"
#include "book/laid_out_book.h"
#include "base/read_fully.h"
#include "text/safe_text.h"

namespace books::epub {
namespace {

constexpr std::string_view epub_mimetype = "application/epub+zip";
// The longest "mimetype" entry read to tell the kind: the type and a line end.
constexpr std::size_t kMimetypeMost = 256;

// A spine document once laid out. Its text has gone into the book's text
// file: its leading line ends left out, one line end between it and the
// document before.
struct SpineDocument {
  std::string path;          // its ZIP name
  LaidOutDocument document;  // its headings and anchors (its text emptied)
  bool linear = true;        // in the reading order (not marked linear="no")
  bool had_text = false;     // its laid-out text was not empty
  bool wide = false;         // a line of it is wider than the screen
  std::uint64_t start = 0;   // where its text starts in the file
  std::size_t leading = 0;   // line ends left out before that
  std::size_t size = 0;      // bytes of it in the file
  GutenbergMarks marks{};    // where Gutenberg's marks stood in its laid-out text
  KeptRange kept{0, std::string::npos};  // the part of its laid-out text kept (a Gutenberg licence cut)
  // Bytes of its laid-out text.
  std::size_t text_size() const { return leading + size; }
  // Where byte `offset` of its laid-out text stands in the file.
  std::uint64_t place(std::size_t offset) const {
    return start + std::min(offset > leading ? offset - leading : 0, size);
  }
};

// Where a chapter starts: a spine document and an offset in its text.
struct ChapterStart {
  std::size_t document;  // index into the laid-out spine documents
  std::size_t offset;    // byte offset of a line start in that document's text
  std::string title;     // the chapter's title
};

// Longest reason given: names from the file are in it, and a hostile file
// may make them long.
constexpr std::size_t max_error_length = 200;

// A refusal: one line, safe to print, whatever the names in it hold.
std::string failure(std::string why) {
  if (why.size() > max_error_length) why = why.substr(0, max_error_length - 3) + "...";
  return text::safe_to_print(why);
}

// True when META-INF/encryption.xml names a document of the spine: its text
// is encrypted (DRM). Fonts alone may be obfuscated; such books still read.
bool spine_is_encrypted(ZipArchive& zip, const Package& package) {
  const ZipRead encryption = zip.read("META-INF/encryption.xml");
  if (!encryption.data) return false;
  const std::unordered_set<std::string_view> spine(package.spine.begin(), package.spine.end());
  bool encrypted = false;
  const bool well_formed = stream_elements(*encryption.data, "cipherreference", [&](const xmlNode* reference) {
    encrypted = encrypted || spine.contains(resolve_href("", attribute(reference, "URI")));
  });
  return well_formed && encrypted;
}

// Where a table-of-contents entry points: its document and the offset of
// its anchor there (0 without one); none when the spine lacks its document.
std::optional<ChapterStart> toc_position(const TocEntry& entry,
                                         const std::unordered_map<std::string_view, std::size_t>& by_path,
                                         const std::vector<SpineDocument>& documents) {
  const auto found = by_path.find(entry.path);
  if (found == by_path.end()) return std::nullopt;
  const SpineDocument& document = documents[found->second];
  std::size_t offset = 0;
  if (!entry.fragment.empty()) {
    const auto anchor = document.document.anchors.find(entry.fragment);
    if (anchor != document.document.anchors.end()) offset = anchor->second;
  }
  return ChapterStart{found->second, offset, {}};
}

std::unordered_map<std::string_view, std::size_t> documents_by_path(const std::vector<SpineDocument>& documents) {
  std::unordered_map<std::string_view, std::size_t> by_path;
  for (std::size_t i = 0; i < documents.size(); ++i) by_path.emplace(documents[i].path, i);
  return by_path;
}

bool before(const ChapterStart& a, const ChapterStart& b) {
  return a.document != b.document ? a.document < b.document : a.offset < b.offset;
}

// The chapter starts the table of contents gives, in reading order.
std::vector<ChapterStart> toc_starts(const std::vector<TocEntry>& entries,
                                     const std::vector<SpineDocument>& documents) {
  const auto by_path = documents_by_path(documents);
  std::vector<ChapterStart> starts;
  for (const TocEntry& entry : entries) {
    std::optional<ChapterStart> start = toc_position(entry, by_path, documents);
    if (!start) continue;
    const SpineDocument& document = documents[start->document];
    start->title = entry.title;
    if (start->title.empty()) start->title = document.document.first_heading;
    if (start->title.empty()) start->title = base::file_stem(document.path);
    starts.push_back(std::move(*start));
  }
  std::stable_sort(starts.begin(), starts.end(), before);
  // Two entries at one place make one chapter: the first one's title names it.
  starts.erase(std::unique(starts.begin(), starts.end(),
                           [](const ChapterStart& a, const ChapterStart& b) {
                             return a.document == b.document && a.offset == b.offset;
                           }),
               starts.end());
  return starts;
}

// The table of contents with its levels, each entry naming the chapter of
// `starts` (from toc_starts) at its place. Where entries share a place the
// deepest keeps the chapter, so a part that starts where its first
// sub-entry does has no text of its own; an entry at the place of an
// earlier one no deeper than it is left out.
std::vector<OutlineItem> toc_structure(const std::vector<TocEntry>& entries,
                                       const std::vector<SpineDocument>& documents,
                                       const std::vector<ChapterStart>& starts) {
  const auto by_path = documents_by_path(documents);
  std::vector<OutlineItem> items;
  std::unordered_map<std::size_t, std::size_t> owner;  // chapter -> the item holding it
  for (const TocEntry& entry : entries) {
    const std::optional<ChapterStart> place = toc_position(entry, by_path, documents);
    if (!place) continue;
    const auto at = std::lower_bound(starts.begin(), starts.end(), *place, before);
    if (at == starts.end() || before(*place, *at)) continue;
    const std::size_t chapter = static_cast<std::size_t>(at - starts.begin());
    const std::string& title = entry.title.empty() ? at->title : entry.title;
    const auto held = owner.find(chapter);
    if (held != owner.end()) {
      OutlineItem& earlier = items[held->second];
      if (earlier.depth >= entry.depth) continue;
      earlier.chapter.reset();
    }
    owner[chapter] = items.size();
    items.push_back({title, entry.depth, chapter});
  }
  return items;
}

// Without a table of contents: each spine document with text is a chapter,
// titled by its first heading, else its <title>, else its file name.
std::vector<ChapterStart> heading_starts(const std::vector<SpineDocument>& documents) {
  std::vector<ChapterStart> starts;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const LaidOutDocument& document = documents[i].document;
    if (!documents[i].had_text || !documents[i].linear) continue;
    std::string title = document.first_heading;
    if (title.empty()) title = document.title;
    if (title.empty()) title = base::file_stem(documents[i].path);
    starts.push_back({i, 0, title});
  }
  return starts;
}

// The first byte at or after `at`, before `end`, that is not a line end
// (`end` when there is none).
std::uint64_t past_line_ends(const base::MemoryFileWriter& file, std::uint64_t at, std::uint64_t end) {
  constexpr std::size_t kLook = 256;
  while (at < end) {
    const std::string bytes = file.read(at, static_cast<std::size_t>(std::min<std::uint64_t>(kLook, end - at)));
    if (bytes.empty()) return end;
    const std::size_t found = bytes.find_first_not_of('\n');
    if (found != std::string::npos) return at + found;
    at += bytes.size();
  }
  return end;
}

// Past the last byte before `end`, from `begin` on, that is not a line end.
std::uint64_t before_line_ends(const base::MemoryFileWriter& file, std::uint64_t begin, std::uint64_t end) {
  constexpr std::size_t kLook = 256;
  while (end > begin) {
    const std::uint64_t from = end - std::min<std::uint64_t>(kLook, end - begin);
    const std::string bytes = file.read(from, static_cast<std::size_t>(end - from));
    if (bytes.size() != end - from) return end;
    const std::size_t found = bytes.find_last_not_of('\n');
    if (found != std::string::npos) return from + found + 1;
    end = from;
  }
  return begin;
}

// The chapter from `start` to `end` (or to the book's end) in the file: the
// kept text of its documents in the reading order, a blank line apart, its
// blank lines at either end left out, and the line end after its last line
// kept. Documents that follow one another in the file make one range; a
// document left out between two starts a further part.
ChapterRange chapter_range(const base::MemoryFileWriter& file, const std::vector<SpineDocument>& documents,
                           const ChapterStart& start, const ChapterStart* end) {
  const std::uint64_t at = documents[start.document].place(start.offset);
  ChapterRange range{start.title, at, at, false, {}};
  std::vector<ByteRange> parts;
  const std::size_t last = end ? end->document : documents.size() - 1;
  for (std::size_t i = start.document; i <= last && i < documents.size(); ++i) {
    const SpineDocument& document = documents[i];
    if (!document.linear) continue;
    const std::size_t from = std::max(document.kept.begin, i == start.document ? start.offset : 0);
    const std::size_t to = std::min({document.kept.end, document.text_size(),
                                     end && i == end->document ? end->offset : document.text_size()});
    if (from >= to) continue;
    const std::uint64_t part_end = document.place(to);
    const std::uint64_t text = past_line_ends(file, document.place(from), part_end);
    if (text == part_end) continue;
    range.wide = range.wide || document.wide;
    // The one line end before a document's text joins it to the one before.
    if (!parts.empty() && text == parts.back().end + 1)
      parts.back().end = part_end;
    else
      parts.push_back({text, part_end});
  }
  if (parts.empty()) return range;
  const std::uint64_t text_end = before_line_ends(file, parts.back().begin, parts.back().end);
  parts.back().end = text_end < parts.back().end ? text_end + 1 : text_end;
  range.begin = parts.front().begin;
  range.end = parts.front().end;
  range.more.assign(parts.begin() + 1, parts.end());
  return range;
}

// The first document of the reading order.
std::size_t first_in_order(const std::vector<SpineDocument>& documents) {
  for (std::size_t i = 0; i < documents.size(); ++i)
    if (documents[i].linear) return i;
  return 0;
}

// Cuts a Gutenberg licence header and footer from the documents, and the
// chapter starts that stood in them. A document left out of the reading
// order comes back into it when a chapter starts there: the table of
// contents names it.
void cut_to_kept(std::vector<SpineDocument>& documents, std::vector<ChapterStart>& starts) {
  for (const ChapterStart& start : starts) documents[start.document].linear = true;
  std::vector<std::size_t> order;  // the documents read, by index
  std::vector<GutenbergMarks> marks;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (!documents[i].linear) continue;
    order.push_back(i);
    marks.push_back(documents[i].marks);
  }
  const std::vector<KeptRange> kept = gutenberg_kept(marks);
  for (std::size_t k = 0; k < order.size(); ++k) documents[order[k]].kept = kept[k];
  std::erase_if(starts, [&](const ChapterStart& start) {
    const SpineDocument& document = documents[start.document];
    const bool past_end = document.kept.end < document.text_size() && start.offset >= document.kept.end;
    return start.offset < document.kept.begin || past_end;
  });
}

// The chapters' byte ranges of the file (cut_to_kept has been applied to
// the starts).
std::vector<ChapterRange> chapters_from(const base::MemoryFileWriter& file, std::vector<SpineDocument>& documents,
                                        std::vector<ChapterStart> starts) {
  if (starts.empty()) starts.push_back({first_in_order(documents), 0, base::file_stem(documents.front().path)});
  // What comes before the first entry (a title page) opens the first
  // chapter; a cover left out of the reading order does not.
  starts.front().document = std::min(starts.front().document, first_in_order(documents));
  starts.front().offset = 0;
  std::vector<ChapterRange> chapters;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const ChapterStart* end = i + 1 < starts.size() ? &starts[i + 1] : nullptr;
    chapters.push_back(chapter_range(file, documents, starts[i], end));
  }
  return chapters;
}

struct SpineResult {
  std::vector<SpineDocument> documents;  // the spine documents the EPUB holds, laid out
  std::string error;                     // a reason to refuse the whole book, or ""
};

// What is known of a laid-out document's text before it goes into the book's
// file: its leading line ends, its size without them, whether a line is
// wider than the screen and where Gutenberg's marks stand.
void measure_text(SpineDocument& spine) {
  const std::string& text = spine.document.text;
  spine.leading = std::min(text.find_first_not_of('\n'), text.size());
  spine.size = text.size() - spine.leading;
  spine.wide = has_long_line(std::string_view(text).substr(spine.leading));
  spine.marks = find_gutenberg_marks(text);
}

// Writes a laid-out document's text into the book's file (its tree is gone
// by then; measure_text has been applied) and lets the text go, keeping
// where it went.
bool write_document(base::MemoryFileWriter& file, SpineDocument& spine) {
  std::string& text = spine.document.text;
  spine.had_text = !text.empty();
  const std::string_view shown = std::string_view(text).substr(spine.leading);
  if (!shown.empty() && file.size() > 0) file.write("\n");
  spine.start = file.size();
  file.write(shown);
  std::string().swap(text);
  return file.ok();
}

std::string size_in_words(std::size_t bytes) {
  if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// What one spine document's markup came to.
struct DocumentStep {
  enum class Outcome { kSkipped, kLaidOut, kRefused, kTooLong, kLeftToReader };
  // skipped: binary, or nothing could be read of it; left to the reader:
  // not laid out on a worker (too large), for the thread reading the archive
  Outcome outcome = Outcome::kSkipped;
  SpineDocument spine;                  // its layout, measured (measure_text), when laid out
  std::string error;                    // why the book is refused, when refused
};

// Parses and lays out one document's markup within `budget`, its text cut
// off past `max_text` bytes.
DocumentStep lay_out_markup(std::string_view markup, ExpansionBudget& budget, std::size_t max_text) {
  using Outcome = DocumentStep::Outcome;
  DocumentStep step;
  // NUL bytes near the start: binary, not markup; the HTML parser would
  // "recover" noise from it. Markup in UTF-16 or UTF-32 holds NULs too.
  if (base::looks_binary(markup) && !starts_as_wide_markup(markup)) return step;
  XmlDoc doc = parse_markup(markup, &budget);
  if (budget.spent()) return {Outcome::kRefused, {}, budget.reason()};
  if (!doc) return step;
  LaidOutDocument& document = step.spine.document;
  document = lay_out_document(doc.get(), max_text, budget);
  if (document.too_expanded) return {Outcome::kRefused, {}, "entity expansion too large"};
  step.outcome = document.too_long ? Outcome::kTooLong : Outcome::kLaidOut;
  if (step.outcome == Outcome::kLaidOut) measure_text(step.spine);
  return step;
}

// The nodes the trees the workers lay out may hold together (some 15 MB of
// tree). A document of more nodes is left to the thread reading the
// archive, which lays it out in its turn as if alone: its large tree comes
// and goes in that thread's heap, as the documents before it did.
constexpr std::size_t kMostNodesAhead = std::size_t{1} << 17;

// A spine document read from the archive, to be parsed and laid out on a
// worker thread against a copy of the book's budget and text cap as they
// stood when it was read.
struct SpineJob {
  std::string path;        // its ZIP name
  bool read = false;       // its bytes could be read
  std::string markup;      // its bytes, kept until it is taken into the book
  std::string read_error;  // why they could not be read, when not read
  ExpansionBudget start;   // the book's budget when it was read
  ExpansionBudget budget;  // the copy its layout spends
  std::size_t max_text;    // the cap its text was laid out to
  std::size_t number;      // its place among the jobs handed to the workers (from 0)
  SharedAllowance* trees;  // the nodes the workers' trees may hold at once; null without threads
  DocumentStep step{};     // what the worker made of it

  void run() {
    if (!read) return;
    if (!trees) {
      step = lay_out_markup(markup, budget, max_text);
      return;
    }
    // Its tree's nodes, as the parser will be asked for them (wide markup
    // counts roughly): held while the tree lives. Nothing is done once the
    // book is refused.
    const std::size_t nodes = count_markup(markup).nodes;
    if (nodes > kMostNodesAhead) {
      step.outcome = DocumentStep::Outcome::kLeftToReader;
      return;
    }
    const HeldUnits held(*trees, number, nodes);
    if (held.held()) step = lay_out_markup(markup, budget, max_text);
  }
};

// What a job's layout comes to in the book, whose budget and cap the
// documents before it have spent since the job's copy was taken. The job
// spent its copy by the spends that laying the documents out one after
// another makes, up to where it stopped, and the book's budget has no more
// left than the copy had. So when the book's budget covers what the job
// spent, each of those spends fits it too and a spend the copy refused is
// refused by it as well: the outcome, a refusal and its reason included, is
// the same, as long as the cap agrees (the text fits under it, or the job
// was cut off at a cap no higher). The budget is then spent as it would
// have been. A document's nodes are spent at once, by the first spend its
// parse makes: when the book's budget lacks them, that spend refuses the
// book here as it would have there. Otherwise the document is laid out
// again here against the book's own budget and cap.
DocumentStep settle(SpineJob& job, ExpansionBudget& budget, std::size_t max_text) {
  using Outcome = DocumentStep::Outcome;
  const Outcome outcome = job.step.outcome;
  const std::size_t bytes = job.start.bytes_left() - job.budget.bytes_left();
  const std::size_t nodes = job.start.nodes_left() - job.budget.nodes_left();
  if (nodes > budget.nodes_left() && !budget.spend_nodes(nodes)) return {Outcome::kRefused, {}, budget.reason()};
  const bool cap_agrees = outcome == Outcome::kSkipped || outcome == Outcome::kRefused ||
                          (outcome == Outcome::kLaidOut && job.step.spine.document.text.size() <= max_text) ||
                          (outcome == Outcome::kTooLong && max_text <= job.max_text);
  if (cap_agrees && budget.take_if_covered(bytes, nodes)) return std::move(job.step);
  // Laid out whole under the job's cap, the text passes the book's: laid
  // out again, it would be cut off as too long, its spends up to there a
  // part of the job's, which the book's budget covers. So it is refused as
  // that without being laid out again (its tree and text held twice).
  if (outcome == Outcome::kLaidOut && budget.take_if_covered(bytes, nodes)) return {Outcome::kTooLong, {}, {}};
  return lay_out_markup(job.markup, budget, max_text);
}

// What may be read ahead of the document next taken into the book: markup
// bytes and documents. This bounds what the workers hold at once (markup,
// trees, laid-out text waiting its turn) to a few MiB of usual books; a
// larger document is read only when none is ahead of it.
constexpr std::size_t kMostMarkupAhead = std::size_t{4} << 20;
constexpr std::size_t kMostDocumentsAhead = 64;

// Threads for `documents` documents, at most `most`: one core is the
// archive reader's, and one document needs none beside it.
std::size_t layout_threads(std::size_t documents, std::size_t most) {
  const std::size_t cores = std::thread::hardware_concurrency();
  if (documents < 2 || cores < 2) return 0;
  return std::min({most, cores - 1, documents - 1});
}

// Each document is laid out and written into `file` in the reading order,
// its tree and markup let go once it is in; a few are parsed and laid out
// on worker threads while the next are read from the archive. The laid-out
// text stays in memory, so past the bound for the file's size
// (laid_out_text_bound) the book is refused: each document is laid out to
// no more than the bound leaves beside what `file` holds and the line end
// that goes before the document, and a document that passes that is not
// written, so `file` never grows past the bound. The outcome
// (the text, the budget spent, the first refusal and its reason) is the one
// of laying the documents out one after another.
SpineResult lay_out_spine(ZipArchive& zip, const Package& package, const EpubLimits& limits, base::MemoryFileWriter& file) {
  const std::size_t max_text = laid_out_text_bound(zip.file_size(), limits);
  SpineResult result;
  // The text the next document written may lay out to: what the bound
  // leaves beside the bytes written and the line end written before it
  // (write_document writes one once the file holds text).
  const auto room = [&]() -> std::size_t {
    const std::uint64_t held = file.size() + (file.size() > 0 ? 1 : 0);
    return held < max_text ? static_cast<std::size_t>(max_text - held) : 0;
  };
  ExpansionBudget budget = ExpansionBudget::for_file(zip.file_size(), limits.least_expansion, limits.least_nodes);
  // libxml2 sets up its shared tables here, once, before a worker parses.
  xmlInitParser();
  SharedAllowance trees(kMostNodesAhead);
  // Started at the second document read: a book of one starts none.
  OrderedWorkers<SpineJob> workers;
  const std::size_t threads = layout_threads(package.spine.size(), limits.layout_threads);
  const AllowanceCloser close_trees_on_leaving(trees);
  std::size_t markup_ahead = 0;  // markup bytes of the jobs not yet taken in
  std::size_t handed = 0;        // jobs handed to the workers
  std::size_t taken = 0;         // jobs taken back
  // Takes the oldest job into the book; a reason to refuse the book, or "".
  const auto take_in = [&]() -> std::string {
    const std::unique_ptr<SpineJob> job = workers.take_oldest();
    markup_ahead -= job->markup.size();
    if (!job->read) return job->read_error;
    DocumentStep step = settle(*job, budget, room());
    // The next job is the oldest once this one's tree (laid out again here,
    // it may be) is gone.
    trees.oldest_is(++taken);
    switch (step.outcome) {
      case DocumentStep::Outcome::kSkipped: return {};
      case DocumentStep::Outcome::kRefused: return step.error;
      case DocumentStep::Outcome::kTooLong:
        return "the book's laid-out text passes " + size_in_words(max_text) + ": too large to open";
      case DocumentStep::Outcome::kLaidOut: break;
      case DocumentStep::Outcome::kLeftToReader: break;  // settle has laid it out
    }
    step.spine.path = job->path;
    step.spine.linear = !package.non_linear.contains(job->path);
    result.documents.push_back(std::move(step.spine));
    if (!write_document(file, result.documents.back()))
      return std::string("cannot hold the book's text in memory: ") + std::strerror(file.error());
    return {};
  };
  for (const std::string& path : package.spine) {
    if (!zip.contains(path)) continue;
    ZipRead bytes = zip.read(path);
    const std::size_t size = bytes.data ? bytes.data->size() : 0;
    // Without threads each document is taken in as soon as it is laid out,
    // against the budget as the documents before it left it.
    while (!workers.empty() && (workers.threads() == 0 || markup_ahead + size > kMostMarkupAhead ||
                                workers.size() >= kMostDocumentsAhead)) {
      if (std::string error = take_in(); !error.empty()) return {{}, std::move(error)};
    }
    // Without threads every job has been taken in by now.
    if (handed == 1 && threads > 0) workers.start(threads);
    const bool read = bytes.data.has_value();
    workers.submit(std::make_unique<SpineJob>(SpineJob{path, read, read ? std::move(*bytes.data) : std::string(),
                                                       std::move(bytes.error), budget, budget, room(),
                                                       handed++, workers.threads() > 0 ? &trees : nullptr}));
    markup_ahead += size;
    // Nothing after a document that cannot be read is needed.
    if (!read) break;
  }
  while (!workers.empty())
    if (std::string error = take_in(); !error.empty()) return {{}, std::move(error)};
  if (result.documents.empty()) result.error = "the spine names no document the EPUB holds";
  // A book of nothing but documents out of the reading order reads them all.
  if (std::none_of(result.documents.begin(), result.documents.end(),
                   [](const SpineDocument& document) { return document.linear; }))
    for (SpineDocument& document : result.documents) document.linear = true;
  return result;
}

using TocReader = std::vector<TocEntry> (*)(std::string_view, const std::string&);

std::vector<TocEntry> toc_entries(ZipArchive& zip, const std::string& path, TocReader read_toc) {
  if (path.empty()) return {};
  const ZipRead toc = zip.read(path);
  return toc.data ? read_toc(*toc.data, path) : std::vector<TocEntry>{};
}

// The chapters from the first source that gives any: the navigation
// document, the NCX, the documents' own headings; `toc` is left holding the
// table of contents they came from, or nothing.
std::vector<ChapterStart> chapter_starts(ZipArchive& zip, const Package& package,
                                         const std::vector<SpineDocument>& documents, std::vector<TocEntry>& toc) {
  toc = toc_entries(zip, package.nav_path, nav_toc);
  std::vector<ChapterStart> starts = toc_starts(toc, documents);
  if (starts.empty()) {
    toc = toc_entries(zip, package.ncx_path, ncx_toc);
    starts = toc_starts(toc, documents);
  }
  if (starts.empty()) {
    toc.clear();
    starts = heading_starts(documents);
  }
  return starts;
}

// True when the archive's content says it is an EPUB: its "mimetype" entry
// reads "application/epub+zip". The file's name is not trusted.
bool is_epub(ZipArchive& zip) {
  // Only the kind is decided here: an EPUB past the entry cap is still an
  // EPUB, for read_epub_into_file to refuse with the reason.
  const std::optional<std::string> mimetype = zip.read_small("mimetype", kMimetypeMost);
  if (!mimetype) return false;
  std::string_view text = *mimetype;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  return text == epub_mimetype;
}

// True when the file's bytes hold `needles` anywhere: read by blocks, each
// overlapping the one before by the longest needle, so a name across two
// blocks is found.
bool bytes_name_any(int fd, std::initializer_list<std::string_view> needles) {
  std::size_t longest = 0;
  for (std::string_view needle : needles) longest = std::max(longest, needle.size());
  std::string block(std::size_t{1} << 16, '\0');
  std::size_t kept = 0;  // bytes of the block before carried over
  for (std::uint64_t at = 0;;) {
    const ssize_t got = base::read_fully(fd, block.data() + kept, block.size() - kept, at);
    if (got <= 0) return false;
    const std::string_view seen(block.data(), kept + static_cast<std::size_t>(got));
    for (std::string_view needle : needles)
      if (seen.find(needle) != std::string_view::npos) return true;
    at += static_cast<std::uint64_t>(got);
    kept = std::min(longest - 1, seen.size());
    std::copy(seen.end() - static_cast<std::ptrdiff_t>(kept), seen.end(), block.begin());
  }
}

std::string damaged_epub_reason(ZipArchive& zip) {
  if (!zip.ok()) return zip.error();
  if (!zip.contains("mimetype")) return "no mimetype entry";
  const ZipRead mimetype = zip.read("mimetype");
  if (!mimetype.data) return mimetype.error;
  return "the mimetype entry does not say " + std::string(epub_mimetype);
}

}  // namespace

ZipKind zip_kind(ZipArchive& zip, int fd) {
  if (is_epub(zip)) return {ZipKind::Kind::kEpub, {}};
  if (bytes_name_any(fd, {"mimetype", "META-INF/container.xml", ".opf"}))
    return {ZipKind::Kind::kDamagedEpub, failure(damaged_epub_reason(zip))};
  return {ZipKind::Kind::kOtherZip, {}};
}

std::size_t laid_out_text_bound(std::uint64_t file_size, const EpubLimits& limits) {
  const std::uint64_t most = limits.max_text;
  const std::uint64_t per_byte = limits.text_per_file_byte;
  // Past `most` the product is not needed, and is not formed: it could wrap.
  const std::uint64_t scaled = per_byte == 0 || file_size <= most / per_byte ? file_size * per_byte : most;
  return static_cast<std::size_t>(std::min(most, std::max<std::uint64_t>(limits.least_text, scaled)));
}

EpubFileResult read_epub_into_file(ZipArchive& zip, const EpubLimits& limits) {
  base::MemoryFileWriter file("book-text");
  return read_epub_into_file(zip, limits, file);
}

EpubFileResult read_epub_into_file(ZipArchive& zip, const EpubLimits& limits, base::MemoryFileWriter& file) {
  const auto refused = [](std::string why) { return EpubFileResult{std::nullopt, failure(std::move(why))}; };
  if (!zip.ok()) return refused(zip.error());
  const ZipRead container = zip.read("META-INF/container.xml");
  if (!container.data) return refused(container.error);
  const std::string opf_path = package_path_from_container(*container.data);
  if (opf_path.empty()) return refused("META-INF/container.xml names no package document");
  if (!zip.contains(opf_path)) return refused("the package document " + opf_path + " is missing");
  const ZipRead opf = zip.read(opf_path);
  if (!opf.data) return refused(opf.error);
  PackageResult package = parse_package(*opf.data, opf_path);
  if (!package.package) return refused(package.error);
  if (spine_is_encrypted(zip, *package.package))
    return refused("the EPUB is encrypted (DRM): its text cannot be read");
  SpineResult spine = lay_out_spine(zip, *package.package, limits, file);
  if (!spine.error.empty()) return refused(spine.error);
  std::vector<TocEntry> toc;
  std::vector<ChapterStart> starts = chapter_starts(zip, *package.package, spine.documents, toc);
  // The outline names the chapters that are left once a licence is cut.
  cut_to_kept(spine.documents, starts);
  std::vector<OutlineItem> structure = toc_structure(toc, spine.documents, starts);
  std::vector<ChapterRange> chapters = chapters_from(file, spine.documents, std::move(starts));
  LaidOutFileBook book{package.package->title, package.package->author, file.seal(), std::move(chapters),
                       std::move(structure)};
  if (!book.text.ok()) return refused(std::string("cannot hold the book's text in memory: ") + std::strerror(file.error()));
  return EpubFileResult{std::move(book), ""};
}

}  // namespace books::epub
