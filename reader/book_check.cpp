#include "reader/book_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "books/book_config.h"
#include "text/blanks.h"
#include "text/text_file.h"
#include "text/utf8_decode.h"

namespace reader {
namespace {

using books::config::kFirstNameLine;
using books::config::kFirstTitleLine;
using books::config::kLastTitleLine;
using books::config::kLayoutLine;
using books::config::kSoundLine;
using books::config::kTitleColumns;
// How much of a chapter title line the reader keeps.
constexpr std::size_t kEntryWidth = 68;
// The widest chapter title whose menu box (title, a blank each side and the
// frame) still fits the right half of the screen.
constexpr std::size_t kRightHalfTitle = 36;
// A chapter line this long fills the whole row, and the row after it is
// left empty: the page loses a row.
constexpr std::size_t kPageRowWidth = 80;
// Far longer than any line worth reading whole; longer lines are measured
// only this far.
constexpr std::size_t kLongestMeasured = 1 << 16;

// Reports one problem at a time to the stream and counts them.
class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}
  void problem(const std::string& file, int line, const std::string& message) {
    out_ << file << ':' << line << ": " << message << '\n';
    ++count_;
  }
  int count() const { return count_; }

 private:
  std::ostream& out_;
  int count_ = 0;
};

// The lines of a file as its bytes, read as the reader reads them.
std::vector<std::string> raw_lines(int fd, std::size_t most) {
  text::TextFile file;
  file.attach(fd);
  std::vector<std::string> lines;
  while (lines.size() < most && !file.eof()) {
    lines.emplace_back();
    file.read_raw_line(lines.back(), kLongestMeasured);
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

bool opens(const books::BookFiles& book, std::string_view name) {
  if (name.empty() || name == "book.cfg") return false;
  books::OpenedFile file = books::open_chapter_file(book, name);
  if (!file.ok()) return false;
  ::close(file.fd);
  return true;
}

void check_tabs(Report& report, const std::string& file, int line, std::string_view text) {
  if (text.find('\t') != std::string_view::npos)
    report.problem(file, line, "a tab, which shows as one odd character, not as blanks");
}

void check_options(Report& report, const std::vector<std::string>& lines) {
  auto line = [&](int n) { return n <= static_cast<int>(lines.size()) ? lines[n - 1] : std::string{}; };
  const std::string sound = line(kSoundLine);
  const std::string sound_word = trimmed_lower(sound);
  if (sound != books::config::kNoSound && (sound_word == books::config::kNoSound || sound_word == "nosound"))
    report.problem("book.cfg", kSoundLine,
                   quoted(sound) + " is not exactly \"no sound\": the sound stays on");
  const std::string layout = line(kLayoutLine);
  const std::string layout_word = trimmed_lower(layout);
  if (layout != books::config::kCenter && (layout_word == books::config::kCenter || layout_word == "centre"))
    report.problem("book.cfg", kLayoutLine,
                   quoted(layout) + " is not exactly \"center\": the entries stay left-aligned");
}

// A chapter file's lines that a page cannot show as they are.
void check_chapter_text(Report& report, const std::string& name, int fd) {
  text::TextFile file;
  file.attach(fd);
  std::string line;
  for (int number = 1; !file.eof(); ++number) {
    file.read_line(line, kLongestMeasured);
    if (line.size() >= kPageRowWidth)
      report.problem(name, number,
                     "a line of " + std::to_string(line.size()) +
                         " characters: a line of 80 or more pushes a page row off the screen");
    check_tabs(report, name, number, line);
  }
  if (int error = file.read_error())
    report.problem(name, 1, "cannot be read: " + books::refusal_text({-1, error}));
}

}  // namespace

int check_book(const books::BookFiles& book, std::ostream& out) {
  Report report(out);
  books::OpenedFile config = book.open("book.cfg");
  const std::string where = book.location().empty() ? "the book" : book.location();
  if (!config.ok()) {
    report.problem("book.cfg", 1, "cannot be opened: " + books::refusal_text(config));
    out << where << ": 1 problem\n";
    return report.count();
  }
  // Enough lines for twenty names and a few past them.
  const std::vector<std::string> lines = raw_lines(config.fd, kLastTitleLine + books::config::kChapters + 8);
  auto raw = [&](int n) { return n <= static_cast<int>(lines.size()) ? lines[n - 1] : std::string{}; };
  auto shown = [&](int n) { return text::pc_text_of_line(raw(n)); };

  for (int n = 1; n <= books::config::kTitleLines; ++n) {
    const std::size_t width = shown(n).size();
    if (width > kTitleColumns)
      report.problem("book.cfg", n,
                     "a title line of " + std::to_string(width) + " characters: only the first 34 show");
  }
  check_options(report, lines);

  std::vector<int> title_lines;
  for (int n = kFirstTitleLine; n <= kLastTitleLine; ++n) {
    const std::string title = shown(n);
    if (title.empty()) continue;
    title_lines.push_back(n);
    if (title.size() > kRightHalfTitle) {
      std::string message = "a chapter title of " + std::to_string(title.size()) +
                            " characters is wider than the menu's right half (36 at most)";
      if (title.size() > kEntryWidth) message += "; only its first 68 are kept";
      report.problem("book.cfg", n, message);
    }
  }
  for (int n = 1; n <= static_cast<int>(lines.size()) && n < kFirstNameLine + static_cast<int>(title_lines.size()); ++n)
    check_tabs(report, "book.cfg", n, raw(n));

  // Where the file names really start: the first line from the titles on
  // that names a file of the book.
  const int names = static_cast<int>(title_lines.size());
  int first_naming = 0;
  for (int n = kFirstTitleLine; n <= kFirstNameLine + names + 2 && first_naming == 0; ++n)
    if (opens(book, raw(n))) first_naming = n;
  if (first_naming != 0 && first_naming < kFirstNameLine)
    report.problem("book.cfg", first_naming,
                   "names the file " + quoted(shown(first_naming)) +
                       " among the chapter titles: file names belong on lines 28 on");
  // Names read from a later line are a slip when more of them open there.
  auto opening_from = [&](int first) {
    int count = 0;
    for (int i = 0; i < names; ++i) count += opens(book, raw(first + i)) ? 1 : 0;
    return count;
  };
  if (names > 0 && first_naming > kFirstNameLine && !opens(book, raw(kFirstNameLine)) &&
      opening_from(first_naming) > opening_from(kFirstNameLine))
    report.problem("book.cfg", first_naming,
                   "the file names start on line " + std::to_string(first_naming) +
                       ", but they are read from line 28: each chapter would open the wrong file");

  // Each chapter file is read once, however many chapters name it.
  std::set<std::pair<dev_t, ino_t>> checked;
  for (int i = 0; i < names; ++i) {
    const int n = kFirstNameLine + i;
    const std::string name = raw(n);
    const std::string title = quoted(shown(title_lines[i]));
    if (name.empty()) {
      report.problem("book.cfg", n, "the chapter " + title + " (line " + std::to_string(title_lines[i]) +
                                        ") has no file name");
      continue;
    }
    if (name == "book.cfg") {
      report.problem("book.cfg", n, "the chapter " + title + " names book.cfg itself, which shows nothing");
      continue;
    }
    books::OpenedFile file = books::open_chapter_file(book, name);
    if (!file.ok()) {
      report.problem("book.cfg", n, "the chapter file " + quoted(text::pc_text_of_line(name)) +
                                        " cannot be opened: " + books::refusal_text(file));
      continue;
    }
    struct stat info {};
    if (fstat(file.fd, &info) != 0 || checked.insert({info.st_dev, info.st_ino}).second) {
      check_chapter_text(report, text::pc_text_of_line(name), file.fd);
    } else {
      ::close(file.fd);
    }
  }

  const int count = report.count();
  if (count == 0) {
    out << where << ": no problems found\n";
  } else {
    out << where << ": " << count << (count == 1 ? " problem" : " problems") << '\n';
  }
  return count;
}

}  // namespace reader
