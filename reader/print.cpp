#include "console/cp437.h"
#include "reader/reader.h"

namespace reader {
namespace {

// Appends a PC character as UTF-8, the text the spooler prints: ASCII as it
// is, every byte above 127 as the glyph it shows.
void append_utf8(std::string& out, std::uint8_t byte) {
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  char32_t cp = console::cp437_to_unicode(byte);
  if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string to_utf8(std::string_view text) {
  std::string out;
  for (char c : text) append_utf8(out, static_cast<std::uint8_t>(c));
  return out;
}

// The menu entry without the blanks that pad it.
std::string_view trimmed(std::string_view entry) {
  std::size_t first = entry.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = entry.find_last_not_of(' ');
  return entry.substr(first, last - first + 1);
}

constexpr std::size_t kJobChunk = 64 * 1024;

}  // namespace

void Reader::PRINTIT() {
  music_.SOUNDUP();
  con_.CLRSCR();
  kit_.WHOLEBOX(10, 5, 60, 4);
  kit_.TEXTWINDOW(10, 5, 60, 4);
  kit_.CENTERTEXT(1, "You have selected the Print option (<P>.");
  kit_.CENTERTEXT(2, "Do you want a paper copy?");
  kit_.CENTERTEXT(3, "If printer is ready, on line and has enough paper,");
  kit_.CENTERTEXT(4, "press <Y>. Press <N> to abort.");
  U = menumake::upcase(con_.READKEY());
  // An extended key declines like any other, and is consumed whole so that
  // its scan code does not reach the key loop as a letter.
  if (U == 0) con_.READKEY();
  if (U != 'Y') {
    con_.TEXTCOLOR(kit_.MAINTEXT);
    con_.TEXTBACKGROUND(kit_.MAINBACK);
    con_.WINDOW(1, 1, 80, 24);
    con_.CLRSCR();
    music_.SOUNDDOWN();
    return;
  }
  con_.WINDOW(1, 1, 80, 24);
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  con_.CLRSCR();
  con_.flush();

  // Printing reads the chapter from its start; the window's forward moves
  // read on from where the chapter stood, so that place is kept.
  const text::TextFile::Position resume = INFILE.tell();
  INFILE.rewind();
  LST.begin_job(to_utf8(trimmed(kit_.MENUSTR[CC].view())));
  std::string chunk;
  chunk.reserve(kJobChunk + 512);
  while (!INFILE.eof()) {
    read_into(TEMPSTR);
    for (char c : TEMPSTR.view()) append_utf8(chunk, static_cast<std::uint8_t>(c));
    chunk += "\r\n";
    if (chunk.size() >= kJobChunk) {
      LST.write(chunk);
      chunk.clear();
    }
  }
  if (!chunk.empty()) LST.write(chunk);
  printing::PrintResult result = LST.end_job();
  INFILE.seek(resume);
  if (!result.ok) show_print_failure(result.message);
}

void Reader::show_print_failure(const std::string& why) {
  std::string line = " Not printed: " + why + ".";
  std::string prompt = " Press any key.";
  if (line.size() + prompt.size() > 79) line.resize(79 - prompt.size());
  status_line(line + prompt, kit_.WINTEXT);
  read_whole_key();
  MENUBAR();
}

}  // namespace reader
