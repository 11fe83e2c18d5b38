// Nothing is written to disk: a whole session (menu, every chapter, paging,
// search, printing, help, colours, sound switch, autoscroll) leaves every
// file of the book, its directories and their listings exactly as they were,
// and the kernel reports no change of any kind inside the book meanwhile.

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reader/testing/reader_fixture.h"
#include "reader/testing/tour.h"

namespace reader {
namespace {

namespace fs = std::filesystem;
using console::PcKey;
using namespace console::keys;
using testing::ReaderSession;
using testing::Tour;

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything the file system tells about each entry below `root` (the root
// itself included), without following links: type, mode, size, times of
// change, link target, and a hash of the contents.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> all;
  auto describe = [&](const fs::path& p) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return std::string("lstat failed");
    std::ostringstream d;
    d << "mode " << std::oct << st.st_mode << std::dec << " size " << st.st_size << " mtime " << st.st_mtim.tv_sec
      << "." << st.st_mtim.tv_nsec << " ctime " << st.st_ctim.tv_sec << "." << st.st_ctim.tv_nsec << " links "
      << st.st_nlink << " inode " << st.st_ino;
    if (S_ISREG(st.st_mode)) d << " fnv " << fnv1a(read_all(p));
    if (S_ISLNK(st.st_mode)) d << " -> " << fs::read_symlink(p).string();
    return d.str();
  };
  all["."] = describe(root);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    all[fs::relative(e.path(), root).string()] = describe(e.path());
  return all;
}

// Watches the book's directories for any change the kernel can report.
class ChangeWatch {
 public:
  explicit ChangeWatch(const std::vector<fs::path>& dirs) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const fs::path& d : dirs)
      inotify_add_watch(fd_, d.c_str(),
                        IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                            IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
  }
  ~ChangeWatch() { ::close(fd_); }
  bool ok() const { return fd_ >= 0; }
  // The names of the entries changed so far.
  std::vector<std::string> changes() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        names.push_back((event->len ? std::string(event->name) : std::string("(directory)")) + " mask " +
                        std::to_string(event->mask));
        p += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};

// "line 1!" ... "line n!", CR LF ended.
std::string numbered_crlf(int n) { return testing::numbered_lines({.last = n, .suffix = "!", .ends = {"\r\n"}}); }

TEST(ReadOnlyTest, AWholeSessionChangesNothingInTheBook) {
  ReaderSession session;
  session.write_config({"", "READ ONLY", "", "", "", "no sound", "center", "Long", "Short", "Inner", "Linked", "",
                        "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "long.txt", "short.txt",
                        "SUB\\INNER.TXT", "link.txt"});
  session.write_file("long.txt", numbered_crlf(1000));
  session.write_file("short.txt", "one\ntwo\n");
  session.write_file("sub/inner.txt", numbered_crlf(50));
  fs::create_symlink("short.txt", session.book_path() / "link.txt");
  const fs::path book = session.book_path();
  const std::map<std::string, std::string> before = snapshot(book);
  ChangeWatch watch({book, book / "sub"});
  ASSERT_TRUE(watch.ok());

  Tour tour(session);
  // The long chapter: every kind of key.
  tour.key(Enter);
  tour.walk_chapter("long:", "line 999!", 1);
  tour.key(Enter);
  tour.key(PcKey::character('P'));
  tour.key(PcKey::character('Y'));
  tour.key(F1);
  tour.key(PcKey::character(' '));
  for (PcKey colour : {F3, F4, F5, F6, F7, F8, F9, F10, Left, Right}) tour.key(colour);
  tour.key(PcKey::character('T'));
  tour.key(PgDn, 20);
  tour.key(PcKey::character('5'));
  tour.key_at(PcKey::character('x'), 60 * 1000);  // stops the autoscroll a minute on
  tour.key(End);
  tour.mark("long end");
  tour.key(Esc);
  // The other chapters, each opened, paged and left.
  for (int entry = 2; entry <= 4; ++entry) {
    tour.key(Down);
    tour.key(Enter);
    tour.key(End);
    tour.mark("end " + std::to_string(entry));
    tour.key(Home);
    tour.key(Esc);
  }
  tour.key(Esc);
  ASSERT_TRUE(tour.run_to_the_end());
  EXPECT_EQ(tour.row("long end", 24), "line 1000!");
  EXPECT_EQ(tour.row("end 2", 2), "two");
  EXPECT_EQ(tour.row("end 3", 24), "line 50!") << "the inner chapter opened";
  EXPECT_EQ(tour.row("end 4", 1), "one") << "the linked chapter opened";
  ASSERT_EQ(session.printer().jobs().size(), 1u);
  EXPECT_EQ(session.printer().last_text(), numbered_crlf(1000)) << "printed whole";

  EXPECT_EQ(watch.changes(), std::vector<std::string>{});
  const std::map<std::string, std::string> after = snapshot(book);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace reader
