#include "book/book_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "book/book_config.h"
#include "charset/screen_columns.h"
#include "base/unique_fd.h"
#include "text/blanks.h"
#include "text/safe_text.h"
#include "text/text_file.h"
#include "charset/utf8_decode.h"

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
// only this far.
constexpr std::size_t kLongestMeasured = 1 << 16;
// Lines are read one character past that: a line that long is longer than
// measured.
constexpr std::size_t kReadForMeasure = kLongestMeasured + 1;

// A line's length in characters as a message says it.
std::string characters(std::size_t length) {
  if (length > kLongestMeasured) return "more than " + std::to_string(kLongestMeasured) + " characters";
  return std::to_string(length) + " characters";
}

// Reports one problem at a time to the stream and counts them. Names and
// titles in what it writes are the book's bytes: every line is made safe to
// print as it is written.
class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}
  void problem(const std::string& file, int line, const std::string& message) {
    write_line(file + ':' + std::to_string(line) + ": " + message);
    ++count_;
  }
  // The last line: where the book is, and how many problems it has.
  void summary(const std::string& where) {
    write_line(where + ": " +
               (count_ == 0 ? "no problems found" : std::to_string(count_) + (count_ == 1 ? " problem" : " problems")));
  }
  int count() const { return count_; }

 private:
  void write_line(const std::string& line) { out_ << text::safe_to_print(line) << '\n'; }

  std::ostream& out_;
  int count_ = 0;  // problems reported so far
};

// The lines of a file as its bytes, read as the reader reads them.
std::vector<std::string> raw_lines(int fd, std::size_t most) {
  text::TextFile file;
  file.attach(fd);
  std::vector<std::string> lines;
  while (lines.size() < most && !file.eof()) {
    lines.emplace_back();
    file.read_raw_line(lines.back(), kReadForMeasure);
  }
  return lines;
}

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

// book.cfg's lines as the check reads them: raw bytes, or as the screen
// shows them; past its end every line is empty.
class ConfigLines {
 public:
  explicit ConfigLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::string raw(int n) const { return n <= count() ? lines_[n - 1] : std::string{}; }
  std::string shown(int n) const { return charset::pc_text_of_line(raw(n)); }
  int count() const { return static_cast<int>(lines_.size()); }

 private:
  std::vector<std::string> lines_;  // line n is lines_[n - 1]
};

void check_options(Report& report, const ConfigLines& lines) {
  const std::string sound = lines.raw(kSoundLine);
  const std::string sound_word = trimmed_lower(sound);
  if (sound != config::kNoSound && (sound_word == config::kNoSound || sound_word == "nosound"))
    report.problem(std::string(kConfigName), kSoundLine,
                   quoted(sound) + " is not exactly \"no sound\": the sound stays on");
  const std::string layout = lines.raw(kLayoutLine);
  const std::string layout_word = trimmed_lower(layout);
  if (layout != config::kCenter && (layout_word == config::kCenter || layout_word == "centre"))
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
// shows it; the line numbers of the titles given, in order.
std::vector<int> check_config_lines(Report& report, const ConfigLines& lines) {
  const std::string config_name(kConfigName);
  for (int n = 1; n <= config::kTitleLines; ++n) {
    const std::size_t width = lines.shown(n).size();
    if (width > kTitleColumns)
      report.problem(config_name, n,
                     "a title line of " + characters(width) + ": only the first " +
                         std::to_string(kTitleColumns) + " show");
  }
  check_options(report, lines);

  std::vector<int> title_lines;
  for (int n = kFirstTitleLine; n <= kLastTitleLine; ++n) {
    const std::string title = lines.shown(n);
    if (title.empty()) continue;
    title_lines.push_back(n);
    if (title.size() > kRightHalfTitle) {
      std::string message = "a chapter title of " + characters(title.size()) +
                            " is wider than the menu's right half (" +
                            std::to_string(kRightHalfTitle) + " at most)";
      if (title.size() > kChapterTitleKept)
        message += "; only its first " + std::to_string(kChapterTitleKept) + " are kept";
      report.problem(config_name, n, message);
    }
  }
  const int last_read = kFirstNameLine + static_cast<int>(title_lines.size());
  for (int n = 1; n <= lines.count() && n < last_read; ++n) check_tabs(report, config_name, n, lines.raw(n));
  return title_lines;
}

// Where the file names really start: the first line from the titles on
// that names a file of the book, against the line they are read from.
void check_name_lines(Report& report, const BookFiles& book, const ConfigLines& lines, int names) {
  int first_naming = 0;
  for (int n = kFirstTitleLine; n <= kFirstNameLine + names + 2 && first_naming == 0; ++n)
    if (opens(book, lines.raw(n))) first_naming = n;
  if (first_naming != 0 && first_naming < kFirstNameLine)
    report.problem(std::string(kConfigName), first_naming,
                   "names the file " + quoted(lines.raw(first_naming)) +
                       " among the chapter titles: file names belong on lines " +
                       std::to_string(kFirstNameLine) + " on");
  // Names read from a later line are a slip when more of them open there.
  auto opening_from = [&](int first) {
    int count = 0;
    for (int i = 0; i < names; ++i) count += opens(book, lines.raw(first + i)) ? 1 : 0;
    return count;
  };
  if (names > 0 && first_naming > kFirstNameLine && !opens(book, lines.raw(kFirstNameLine)) &&
      opening_from(first_naming) > opening_from(kFirstNameLine))
    report.problem(std::string(kConfigName), first_naming,
                   "the file names start on line " + std::to_string(first_naming) + ", but they are read from line " +
                       std::to_string(kFirstNameLine) + ": each chapter would open the wrong file");
}

// Each chapter's file: it opens, and its text shows as it is. A file is read
// once, however many chapters name it.
void check_chapter_files(Report& report, const BookFiles& book, const ConfigLines& lines,
                         const std::vector<int>& title_lines) {
  const std::string config_name(kConfigName);
  std::set<std::pair<dev_t, ino_t>> checked;
  for (std::size_t i = 0; i < title_lines.size(); ++i) {
    const int n = kFirstNameLine + static_cast<int>(i);
    const std::string name = lines.raw(n);
    const std::string title = quoted(lines.raw(title_lines[i]));
    if (name.empty()) {
      report.problem(config_name, n, "the chapter " + title + " (line " + std::to_string(title_lines[i]) +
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

}  // namespace

int check_book(const BookFiles& book, std::ostream& out) {
  Report report(out);
  const OpenedFile config = book.open(kConfigName);
  const std::string where = book.location().empty() ? "the book" : book.location();
  if (!config.ok()) {
    report.problem(std::string(kConfigName), 1, "cannot be opened: " + refusal_text(config));
    report.summary(where);
    return report.count();
  }
  // Enough lines for twenty names and a few past them.
  const ConfigLines lines(raw_lines(config.fd, kLastTitleLine + config::kChapters + 8));
  const std::vector<int> title_lines = check_config_lines(report, lines);
  check_name_lines(report, book, lines, static_cast<int>(title_lines.size()));
  check_chapter_files(report, book, lines, title_lines);

  report.summary(where);
  return report.count();
}

}  // namespace books
