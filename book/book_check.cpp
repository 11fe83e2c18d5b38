#include "book/book_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

#include "book/book_config.h"
#include "book/book_config_file.h"
#include "charset/screen_columns.h"
#include "base/unique_fd.h"
#include "text/blanks.h"
#include "text/safe_text.h"
#include "text/text_file.h"

namespace books {
namespace {

using config::kChapterTitleKept;
using config::kConfigName;
using config::kFirstNameLine;
using config::kFirstTitleLine;
using config::kLastTitleLine;
using config::kLayoutLine;
using config::kRightHalfTitle;
using config::kSoundLine;
using config::kTitleColumns;
// A chapter line this long fills the whole row, and the row after it is
// left empty: the page loses a row.
constexpr std::size_t kPageRowWidth = charset::kScreenColumns;
// Far longer than any line worth reading whole; longer lines are measured
// only this far, as book.cfg's lines are.
constexpr std::size_t kLongestMeasured = kLineMeasured;
// Lines are read one character past that: a line that long is longer than
// measured.
constexpr std::size_t kReadForMeasure = kLineKept;
// The lines read past book.cfg's names: enough to find names that start
// two lines late, however many chapters there are.
constexpr int kLinesPastTheNames = config::kChapters + 2;

// A line's length in characters as a message says it.
std::string characters(std::size_t length) {
  if (length > kLongestMeasured) return "more than " + std::to_string(kLongestMeasured) + " characters";
  return std::to_string(length) + " characters";
}

// Thrown by Report when a line cannot be written: the check ends there.
struct NotWritten {};

// Reports one problem at a time to the stream and counts them. Names and
// titles in what it writes are the book's bytes: every line is made safe to
// print as it is written. A line the stream does not take ends the check
// (NotWritten): nothing more of the book is read.
class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}
  void problem(const std::string& file, int line, const std::string& message) {
    ++count_;
    write_line(file + ':' + std::to_string(line) + ": " + message);
  }
  // The last line: where the book is, and how many problems it has.
  void summary(const std::string& where) {
    write_line(where + ": " +
               (count_ == 0 ? "no problems found" : std::to_string(count_) + (count_ == 1 ? " problem" : " problems")));
  }
  int count() const { return count_; }

 private:
  void write_line(const std::string& line) {
    if (!(out_ << text::safe_to_print(line) << '\n')) throw NotWritten{};
  }

  std::ostream& out_;
  int count_ = 0;  // problems reported so far
};

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

std::string trimmed_lower(std::string_view text) {
  std::string lower(text::trim_padding(text));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool opens(const BookFiles& book, std::string_view name) {
  if (name.empty() || name == kConfigName) return false;
  return base::UniqueFd(open_chapter_file(book, name).fd).ok();
}

void check_tabs(Report& report, const std::string& file, int line, std::string_view text) {
  if (text.find('\t') != std::string_view::npos)
    report.problem(file, line, "a tab, which shows as one odd character, not as blanks");
}

void check_options(Report& report, const BookConfig& book_config) {
  const std::string sound = book_config.line(kSoundLine).bytes;
  const std::string sound_word = trimmed_lower(sound);
  if (book_config.sound && (sound_word == config::kNoSound || sound_word == "nosound"))
    report.problem(std::string(kConfigName), kSoundLine,
                   quoted(sound) + " is not exactly \"no sound\": the sound stays on");
  const std::string layout = book_config.line(kLayoutLine).bytes;
  const std::string layout_word = trimmed_lower(layout);
  if (!book_config.centre && (layout_word == config::kCenter || layout_word == "centre"))
    report.problem(std::string(kConfigName), kLayoutLine,
                   quoted(layout) + " is not exactly \"center\": the entries stay left-aligned");
}

// A chapter file's lines that a page cannot show as they are.
void check_chapter_text(Report& report, const std::string& name, int fd) {
  text::TextFile file;
  file.attach(fd);
  std::string line;
  for (int number = 1; !file.eof(); ++number) {
    file.read_line(line, kReadForMeasure);
    if (line.size() >= kPageRowWidth)
      report.problem(name, number,
                     "a line of " + characters(line.size()) + ": a line of " + std::to_string(kPageRowWidth) +
                         " or more pushes a page row off the screen");
    check_tabs(report, name, number, line);
  }
  if (int error = file.read_error())
    report.problem(name, 1, "cannot be read: " + refusal_text({-1, error}));
}

// The title box, the options and the chapter titles, each line as the menu
// shows it, and the tabs of every line the reader reads.
void check_config_lines(Report& report, const BookConfig& book_config) {
  const std::string config_name(kConfigName);
  for (const ConfigLine& line : book_config.title_box) {
    const std::size_t width = line.shown.size();
    if (width > kTitleColumns)
      report.problem(config_name, line.number,
                     "a title line of " + characters(width) + ": only the first " +
                         std::to_string(kTitleColumns) + " show");
  }
  check_options(report, book_config);

  for (const ConfigChapter& chapter : book_config.chapters) {
    const std::size_t width = chapter.title.shown.size();
    if (width > kRightHalfTitle) {
      std::string message = "a chapter title of " + characters(width) +
                            " is wider than the menu's right half (" +
                            std::to_string(kRightHalfTitle) + " at most)";
      if (width > kChapterTitleKept)
        message += "; only its first " + std::to_string(kChapterTitleKept) + " are kept";
      report.problem(config_name, chapter.title.number, message);
    }
  }
  const int last_read = kLastTitleLine + static_cast<int>(book_config.chapters.size());
  for (int n = 1; n <= last_read; ++n) check_tabs(report, config_name, n, book_config.line(n).bytes);
}

// Where the file names really start: the first line from the titles on
// that names a file of the book, against the line they are read from.
void check_name_lines(Report& report, const BookFiles& book, const BookConfig& book_config) {
  const auto opens_at = [&](int n) { return opens(book, book_config.line(n).name()); };
  const int names = static_cast<int>(book_config.chapters.size());
  int first_naming = 0;
  for (int n = kFirstTitleLine; n <= kFirstNameLine + names + 2 && first_naming == 0; ++n)
    if (opens_at(n)) first_naming = n;
  if (first_naming != 0 && first_naming < kFirstNameLine)
    report.problem(std::string(kConfigName), first_naming,
                   "names the file " + quoted(book_config.line(first_naming).name()) +
                       " among the chapter titles: file names belong on lines " +
                       std::to_string(kFirstNameLine) + " on");
  // Names read from a later line are a slip when more of them open there.
  auto opening_from = [&](int first) {
    int count = 0;
    for (int i = 0; i < names; ++i) count += opens_at(first + i) ? 1 : 0;
    return count;
  };
  if (names > 0 && first_naming > kFirstNameLine && !opens_at(kFirstNameLine) &&
      opening_from(first_naming) > opening_from(kFirstNameLine))
    report.problem(std::string(kConfigName), first_naming,
                   "the file names start on line " + std::to_string(first_naming) + ", but they are read from line " +
                       std::to_string(kFirstNameLine) + ": each chapter would open the wrong file");
}

// Each chapter's file: it opens, and its text shows as it is. A file is read
// once, however many chapters name it.
void check_chapter_files(Report& report, const BookFiles& book, const BookConfig& book_config) {
  const std::string config_name(kConfigName);
  std::set<std::pair<dev_t, ino_t>> checked;
  for (const ConfigChapter& chapter : book_config.chapters) {
    const int n = chapter.name.number;
    const std::string name(chapter.name.name());
    const std::string title = quoted(chapter.title.bytes);
    if (name.empty()) {
      report.problem(config_name, n, "the chapter " + title + " (line " + std::to_string(chapter.title.number) +
                                        ") has no file name");
      continue;
    }
    if (name == kConfigName) {
      report.problem(config_name, n, "the chapter " + title + " names " + config_name + " itself, which shows nothing");
      continue;
    }
    const OpenedFile opened = open_chapter_file(book, name);
    base::UniqueFd file(opened.fd);
    if (!file.ok()) {
      report.problem(config_name, n, "the chapter file " + quoted(name) +
                                         " cannot be opened: " + refusal_text(opened));
      continue;
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || checked.insert({info.st_dev, info.st_ino}).second)
      check_chapter_text(report, name, file.release());
  }
}

// The checks of check_book, which ends them at the first line not written.
void check_whole_book(const BookFiles& book, Report& report) {
  const OpenedFile config = book.open(kConfigName);
  const std::string where = book.location().empty() ? "the book" : book.location();
  if (!config.ok()) {
    report.problem(std::string(kConfigName), 1, "cannot be opened: " + refusal_text(config));
    report.summary(where);
    return;
  }
  text::TextFile file;
  file.attach(config.fd, config.rules);
  const BookConfig book_config = read_book_config(file, kLinesPastTheNames);
  if (book_config.read_error != 0) {
    report.problem(std::string(kConfigName), 1, "cannot be read: " + refusal_text({-1, book_config.read_error}));
    report.summary(where);
    return;
  }
  check_config_lines(report, book_config);
  check_name_lines(report, book, book_config);
  check_chapter_files(report, book, book_config);

  report.summary(where);
}

}  // namespace

int check_book(const BookFiles& book, std::ostream& out) {
  Report report(out);
  try {
    check_whole_book(book, report);
    out.flush();
  } catch (const NotWritten&) {
    // `out` is bad: its owner tells why.
  }
  return report.count();
}

}  // namespace books
