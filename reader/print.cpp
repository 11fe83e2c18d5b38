// The viewer's printing (P): the print box, the chapter sent to the printer
// as one job, and a failure told on the status line.

#include "console/pc_key.h"
#include "charset/pc_utf8.h"
#include "reader/reader.h"

namespace reader {

void Reader::PRINTIT() {
  if (ask_to_print()) send_chapter_to_printer();
}

bool Reader::ask_to_print() {
  music_.SOUNDUP();
  con_.CLRSCR();
  kit_.WHOLEBOX(kPromptLeft, prompt_top(), kPromptWidth, kPrintPromptRows);
  kit_.TEXTWINDOW(kPromptLeft, prompt_top(), kPromptWidth, kPrintPromptRows);
  kit_.CENTERTEXT(1, "You have selected the Print option (<P>.");
  kit_.CENTERTEXT(2, "Do you want a paper copy?");
  kit_.CENTERTEXT(3, "If printer is ready, on line and has enough paper,");
  kit_.CENTERTEXT(4, "press <Y>. Press <N> to abort.");
  U = menumake::upcase(con_.READKEY());
  // An extended key declines like any other, and is consumed whole so that
  // its scan code does not reach the key loop as a letter.
  if (U == console::code::Extended) con_.READKEY();
  if (U != 'Y') {
    con_.TEXTCOLOR(kit_.MAINTEXT);
    con_.TEXTBACKGROUND(kit_.MAINBACK);
    page_window();
    con_.CLRSCR();
    music_.SOUNDDOWN();
    return false;
  }
  page_window();
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  con_.CLRSCR();
  con_.flush();
  return true;
}

void Reader::send_chapter_to_printer() {
  // Printing reads the chapter from its start; the window's forward moves
  // read on from where the chapter stood, so that place is kept.
  const text::TextFile::Position resume = INFILE.tell();
  INFILE.rewind();
  LST.begin_job(charset::utf8_of_pc_text(chapter_title()));
  // One line at a time: the printer gathers what it is sent into blocks of
  // its own, so a long chapter costs few writes to the spooler.
  std::string line;
  BoundedString<70> TEMPSTR;  // the chapter line, cut to its first 70 characters
  while (!INFILE.eof()) {
    read_into(TEMPSTR);
    line.clear();
    charset::append_utf8_of_pc_text(line, TEMPSTR.view());
    line += "\r\n";
    LST.write(line);
  }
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
