#pragma once
// The program fuzz target's books made from a file: a text file or an EPUB
// made from the input's bytes, opened as main opens a file, and every one
// of its chapters reached from the menus by a headless reader. A broken
// requirement aborts, which the fuzzer reports:
//   - every outline entry names a chapter of the book and shows a title
//     on the screen, and the chapters, in the outline's order, are the
//     book's chapters 0, 1, 2, ... each reached by exactly one entry;
//   - every menu the reader draws shows something in each entry;
//   - choosing a chapter's entry in the menus opens that chapter: the
//     viewer's first slot holds the chapter's own first line.
//
// Input after the "book" mark: byte 0 bit 0 picks an EPUB (set) or a text
// file. For a text file each further byte is one line of it: a chapter or
// part heading, prose, a blank line, a heading whose words do not show, or
// a raw byte. For an EPUB byte 1 gives its documents (1-6), and each
// further byte a table-of-contents entry: the document it points at, its
// depth and its label (some that show nothing on the screen).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/file_book.h"
#include "book/section_title.h"
#include "console/headless_platform.h"
#include "console/pc_key.h"
#include "epub/epub_test_maker.h"
#include "fuzz/laid_out_checks.h"
#include "openbook/open_book.h"
#include "printing/recording_printer.h"
#include "reader/reader.h"
#include "testkit/temp_dir.h"
#include "text/blanks.h"
#include "text/text_file.h"

namespace fuzz {

// The mark an input starts with to be read as a book made from a file.
inline constexpr std::string_view kFileBookMark = "book";
// The most chapters a reader walks to, each with a run of its own.
inline constexpr std::size_t kMostChaptersWalked = 12;
// The most input bytes a book is made of.
inline constexpr std::size_t kMostBookBytes = 96;

// A text file of one line per input byte.
inline std::string text_file_from(std::string_view bytes) {
  std::string text;
  int number = 0;
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string n = std::to_string(++number);
    switch (byte & 7) {
      case 0: text += "\nCHAPTER " + n + ".\n\n"; break;
      case 1: text += "\nBOOK " + n + "\n\n"; break;
      case 2: text += "\nCHAPTER \xE2\x80\x8B\n\n"; break;
      case 3: text += "\n\xE2\x80\x8B\xCC\x81\n\n"; break;
      case 4:
      case 5: text += "Line " + n + " of the text.\n"; break;
      case 6: text += "\n"; break;
      default: text += static_cast<char>(byte >> 3); break;
    }
  }
  return text;
}

// Table-of-contents labels, some that show nothing on the screen.
inline const std::string kLabels[8] = {
    "Alpha", "", "\xE2\x80\x8B", "\xEF\xBB\xBF", "  ", "\xCC\x81",
    "A label of a chapter far longer than the menu's entries are wide", "Beta\xE2\x80\x8B"};

inline books::epub::testing::EpubMaker epub_from(std::string_view bytes) {
  books::epub::testing::EpubMaker maker;
  maker.title("Fuzzed");
  const std::size_t documents = bytes.empty() ? 1 : 1 + std::size_t{static_cast<unsigned char>(bytes[0])} % 6;
  for (std::size_t d = 1; d <= documents; ++d) {
    const std::string n = std::to_string(d);
    maker.document("d" + n + ".xhtml",
                   books::epub::testing::xhtml("<h1>Heading " + n + "</h1><p>The text of document " + n + ".</p>"));
  }
  std::vector<books::epub::testing::TocPoint> toc;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const std::string href = "d" + std::to_string(1 + byte % documents) + ".xhtml";
    toc.push_back({(byte >> 3) & 1u, kLabels[byte >> 5], href});
  }
  if (!toc.empty()) maker.nav_levels(toc);
  return maker;
}

// The menu choices (0-based, top level first) that lead to chapter `chapter`.
inline bool path_to(const std::vector<books::OutlineEntry>& level, std::size_t chapter,
                    std::vector<std::size_t>& path) {
  for (std::size_t i = 0; i < level.size(); ++i) {
    path.push_back(i);
    const books::OutlineEntry& entry = level[i];
    if (entry.is_part() ? path_to(entry.entries, chapter, path) : entry.chapter == chapter) return true;
    path.pop_back();
  }
  return false;
}

// The first line of chapter `chapter`, as the viewer's first slot keeps it;
// none when the chapter has no line.
inline std::optional<std::string> first_line(const books::FileBook& book, std::size_t chapter) {
  const books::OpenedFile file = book.open_chapter(chapter);
  require_that(file.ok(), "a chapter that does not open");
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  if (reader.eof()) return std::nullopt;
  std::string line;
  reader.read_line(line, reader::LineWindow::kLineColumns);
  return line;
}

// Every entry of the menu on screen shows something.
inline void require_menu_shows(reader::Reader& program) {
  for (int i = 1; i <= program.menu.TOTAL; ++i) {
    const std::string_view entry = text::trim_padding(program.kit().MENUSTR[static_cast<std::size_t>(i)].view());
    require_that(entry.find_first_not_of(std::string_view("\0\xFF", 2)) != std::string_view::npos,
                 "a menu entry that shows nothing");
  }
}

// Opens chapter `chapter` through the menus in a reader of its own and
// checks that its own first line is what the viewer holds.
inline void walk_to(const books::FileBook& book, std::size_t chapter) {
  std::vector<std::size_t> path;
  require_that(path_to(book.outline().entries, chapter, path), "a chapter no menu leads to");
  console::HeadlessPlatform platform;
  platform.idle_limit_ms = 100;
  printing::RecordingPrinter printer;
  reader::Reader program(platform, book, printer);
  program.sound().on_at_start = false;
  for (const std::size_t choice : path) {
    for (std::size_t i = 0; i < choice; ++i) platform.press(console::keys::Down);
    platform.press(console::keys::Enter);
  }
  // The menu last filled, at every key read (the viewer's too).
  platform.on_key_wait = [&](const console::ScreenModel&) { require_menu_shows(program); };
  try {
    program.run();
    require_that(false, "the program ended before the chapter opened");
  } catch (const console::PlatformStop&) {
    // The script ran out with the chapter's first page shown.
  }
  const std::optional<std::string> line = first_line(book, chapter);
  if (line && program.window.LIMIT != 0) {
    require_that(program.window.THING[1].view() == *line, "the chapter chosen is not the one opened");
  }
}

// Makes the book of `bytes` (after the mark), opens it as main does, and
// walks it.
inline void walk_file_book(std::string_view bytes) {
  if (bytes.empty()) return;
  const bool epub = (bytes[0] & 1) != 0;
  bytes.remove_prefix(1);
  if (bytes.size() > kMostBookBytes) bytes = bytes.substr(0, kMostBookBytes);
  const testkit::TempDir dir;
  const std::filesystem::path path = dir.path() / (epub ? "book.epub" : "book.txt");
  if (epub) {
    epub_from(bytes).write(path);
  } else {
    std::ofstream(path, std::ios::binary) << text_file_from(bytes);
  }
  const books::OpenedBook opened = books::open_file_book(path.string());
  if (!opened.book) return;  // a file that is no book is refused, not walked
  const books::FileBook& book = *opened.book;
  require_outline(book);
  for (std::size_t c = 0; c < book.chapter_count() && c < kMostChaptersWalked; ++c) walk_to(book, c);
}

}  // namespace fuzz
