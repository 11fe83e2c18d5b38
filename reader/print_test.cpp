// Printing a chapter from the viewer: the confirmation box, the bytes of the
// job, declining, a printer that fails (the recording one and the real lp
// path with a stand-in lp), and the line window left as it was.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "printing/lp_printer.h"
#include "testkit/fake_lp.h"
#include "reader/testing/reader_fixture.h"

namespace reader {
namespace {

namespace fs = std::filesystem;
using console::PcKey;
using console::ScreenModel;
using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;
using console::keys::PgDn;

using testing::kStatusHints;
using testing::rows_of;
using testing::trimmed;

// The test chapters: "line i", every 7th line filled up to 75 characters,
// which printing cuts to 70 (and a page row still holds whole).
testkit::NumberedLines print_test_lines(int first, int last, std::string_view end = "\n") {
  testkit::NumberedLines shape{.first = first, .last = last, .ends = {std::string(end)}};
  for (int i = (first + 6) / 7 * 7; i <= last; i += 7) {
    const std::string text = testkit::numbered_line({}, i);
    shape.replaced[i] = text + " " + std::string(75 - text.size() - 1, static_cast<char>('a' + i % 26));
  }
  return shape;
}

// The page rows showing chapter lines first..last.
std::vector<std::string> page_rows(int first, int last) { return testkit::numbered_rows(print_test_lines(first, last)); }

// A chapter of n lines ended by `end`.
std::string long_chapter(int n, std::string_view end) { return testkit::numbered_lines(print_test_lines(1, n, end)); }

// What the printer must be handed for a chapter of plain ASCII lines.
std::string printed(const std::string& chapter, std::string_view end) {
  std::string out;
  for (std::size_t at = 0; at < chapter.size();) {
    std::size_t stop = chapter.find(end, at);
    out += chapter.substr(at, std::min<std::size_t>(stop - at, 70)) + "\r\n";
    at = stop + end.size();
  }
  return out;
}

bool is_print_box(const ScreenModel& s) {
  return s.row_text(6).find("You have selected the Print option (<P>.") != std::string::npos;
}

// Keys in the viewer of the book's first chapter: the menu's Enter first,
// then the given keys, then Esc to leave the viewer and Esc to end.
class PrintTest : public testing::ReaderFixture {
 protected:
  void view(const std::string& text, std::initializer_list<PcKey> keys, const std::string& title = "The Chapter") {
    make_book({{title, text}});
    press(Enter);
    press(keys);
    press({Esc, Esc});
    platform().on_key_wait = [this](const ScreenModel& s) {
      waits.push_back(s);
      tones_at_wait.push_back(platform().tones().size());
    };
    run();
    EXPECT_TRUE(ended());
  }
  std::vector<ScreenModel> waits;
  std::vector<std::size_t> tones_at_wait;
};

TEST_F(PrintTest, TheConfirmationBox) {
  view(long_chapter(30, "\r\n"), {PcKey::character('p'), PcKey::character('n')});
  ASSERT_GE(waits.size(), 3u);
  const ScreenModel& box = waits[2];
  // WHOLEBOX(10, 5, 60, 4): frame on rows 5-10, the texts centred in 60
  // columns from column 12.
  EXPECT_EQ(box.row_text(5).substr(9, 64), "\xC9" + std::string(62, '\xCD') + "\xBB");
  EXPECT_EQ(trimmed(box.row_text(6).substr(11, 60)), "         You have selected the Print option (<P>.");
  EXPECT_EQ(trimmed(box.row_text(7).substr(11, 60)), "                 Do you want a paper copy?");
  EXPECT_EQ(trimmed(box.row_text(8).substr(11, 60)), "    If printer is ready, on line and has enough paper,");
  EXPECT_EQ(trimmed(box.row_text(9).substr(11, 60)), "              press <Y>. Press <N> to abort.");
  EXPECT_EQ(box.row_text(10).substr(9, 64), "\xC8" + std::string(62, '\xCD') + "\xBC");
  EXPECT_EQ(trimmed(box.row_text(1)), "") << "the page is cleared under the box";
  EXPECT_EQ(box.cell(30, 7).attr, 0x1F);
}

struct LineEndCase {
  std::string name;
  std::string end;
};

class PrintLineEndTest : public PrintTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(PrintLineEndTest, EveryLineOfALongChapterCutToSeventyAndEndedByCrLf) {
  const std::string chapter = long_chapter(1000, GetParam().end);
  view(chapter, {PcKey::character('P'), PcKey::character('y')});
  ASSERT_EQ(printer().jobs().size(), 1u);
  const printing::RecordingPrinter::Job& job = printer().jobs()[0];
  EXPECT_EQ(job.title, "The Chapter") << "the menu title without its padding";
  EXPECT_TRUE(job.ended);
  EXPECT_EQ(printer().stray_calls(), 0);
  EXPECT_EQ(job.text, printed(chapter, GetParam().end));
  EXPECT_EQ(job.text.substr(0, 8), "line 1\r\n");
  EXPECT_EQ(job.text.find("line 7 " + std::string(63, 'h') + "\r\n"), 48u) << "75 characters print as 70";
  // Accepted: nothing extra, the viewer's page comes back at once.
  ASSERT_GE(waits.size(), 4u);
  EXPECT_EQ(rows_of(waits[3], 1, 3), (std::vector<std::string>{"line 1", "line 2", "line 3"}));
  EXPECT_EQ(waits[3].row_text(25), kStatusHints);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, PrintLineEndTest,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n"}, LineEndCase{"Cr", "\r"}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(PrintTest, PcCharactersPrintAsTheGlyphsTheyShowInUtf8) {
  // A chapter in PC bytes, and one in UTF-8: both print as UTF-8. A line of
  // 75 e-acutes keeps 70 characters, not 70 bytes.
  const std::string pc = "caf\x82 \xB0\xDB\xE1 \x9C\r\n" + std::string(75, '\x82') + "\r\nplain\r\n";
  view(pc, {PcKey::character('P'), PcKey::character('Y')}, "Caf\x82");
  ASSERT_EQ(printer().jobs().size(), 1u);
  std::string seventy;
  for (int i = 0; i < 70; ++i) seventy += "\xC3\xA9";
  EXPECT_EQ(printer().jobs()[0].text,
            "caf\xC3\xA9 \xE2\x96\x91\xE2\x96\x88\xC3\x9F \xC2\xA3\r\n" + seventy + "\r\nplain\r\n");
  EXPECT_EQ(printer().jobs()[0].title, "Caf\xC3\xA9");
}

TEST_F(PrintTest, AUtf8ChapterPrintsAsUtf8) {
  std::string line;
  for (int i = 0; i < 72; ++i) line += "\xC3\xA9";  // 72 e-acutes in UTF-8
  view("na\xC3\xAFve \xE2\x94\x80\n" + line + "\n", {PcKey::character('P'), PcKey::character('Y')});
  ASSERT_EQ(printer().jobs().size(), 1u);
  std::string seventy;
  for (int i = 0; i < 70; ++i) seventy += "\xC3\xA9";
  EXPECT_EQ(printer().jobs()[0].text, "na\xC3\xAFve \xE2\x94\x80\r\n" + seventy + "\r\n");
}

TEST_F(PrintTest, AnEmptyChapterIsAnEmptyJob) {
  view("", {PcKey::character('P'), PcKey::character('Y')});
  ASSERT_EQ(printer().jobs().size(), 1u);
  EXPECT_EQ(printer().jobs()[0].text, "");
  EXPECT_TRUE(printer().jobs()[0].ended);
}

// Any key but Y declines, with the falling cue, and the page comes back as
// it was. An extended key is consumed whole: Down's scan code is 'P' and
// would open the box again, PgDn's is 'Q' and would leave the chapter.
TEST_F(PrintTest, EveryOtherKeyDeclines) {
  for (PcKey key : {Esc, PcKey::character('N'), PcKey::character('n'), PcKey::character(' '), Enter, Down, PgDn}) {
    SCOPED_TRACE(::testing::Message() << "key " << int(key.code) << "/" << int(key.scan));
    testing::ReaderSession session;
    session.make_book({{"The Chapter", long_chapter(100, "\r\n")}});
    session.press({Enter, PgDn, PcKey::character('P'), key, Esc, Esc});
    std::vector<ScreenModel> seen;
    std::vector<std::size_t> tones_at;
    session.platform().on_key_wait = [&](const ScreenModel& s) {
      seen.push_back(s);
      tones_at.push_back(session.platform().tones().size());
    };
    session.run();
    EXPECT_TRUE(session.ended());
    EXPECT_TRUE(session.printer().jobs().empty());
    // menu, page, page after PgDn, the box, the page again, the menu.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_TRUE(is_print_box(seen[3]));
    EXPECT_EQ(rows_of(seen[4], 1, 24), page_rows(24, 47)) << "the same page, not moved";
    EXPECT_EQ(seen[4].row_text(25), kStatusHints);
    // The falling cue: 60 tones from 6000 Hz down to 100 Hz.
    const std::vector<console::HeadlessPlatform::Tone> tones = session.platform().tones();
    ASSERT_GE(tones.size(), tones_at[3] + 60);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(tones[tones_at[3] + static_cast<std::size_t>(i)].hz, 6000 - 100 * i) << i;
  }
}

TEST_F(PrintTest, AFailingPrinterTellsWhyAndAKeyReturnsToTheViewer) {
  make_book({{"The Chapter", long_chapter(30, "\r\n")}});
  printer().fail_with("the printer is on fire");
  press({Enter, PcKey::character('P'), PcKey::character('Y'), Down, Esc, Esc});
  platform().on_key_wait = [this](const ScreenModel& s) { waits.push_back(s); };
  run();
  EXPECT_TRUE(ended());
  ASSERT_EQ(waits.size(), 6u);
  const ScreenModel& failure = waits[3];
  EXPECT_EQ(trimmed(failure.row_text(25)), " Not printed: the printer is on fire. Press any key.");
  EXPECT_EQ(failure.cell(1, 25).attr, 0x1F);
  EXPECT_EQ(trimmed(failure.row_text(1)), "") << "the page stays blank under the message";
  ASSERT_EQ(printer().jobs().size(), 1u);
  EXPECT_TRUE(printer().jobs()[0].ended);
  // The key that answered it (Down) was taken whole and did nothing else.
  EXPECT_EQ(rows_of(waits[4], 1, 24), page_rows(1, 24));
  EXPECT_EQ(waits[4].row_text(25), kStatusHints);
}

TEST_F(PrintTest, ALongReasonIsCutToTheStatusLine) {
  make_book({{"The Chapter", long_chapter(30, "\r\n")}});
  printer().fail_with(std::string(200, 'w'));
  press({Enter, PcKey::character('P'), PcKey::character('Y'), Esc, Esc, Esc});
  platform().on_key_wait = [this](const ScreenModel& s) { waits.push_back(s); };
  run();
  ASSERT_GE(waits.size(), 4u);
  const std::string status = waits[3].row_text(25);
  EXPECT_EQ(status.substr(0, 15), " Not printed: w");
  EXPECT_EQ(trimmed(status).substr(trimmed(status).size() - 15), " Press any key.");
}

// After printing, INFILE stands again just after the line in slot 400, so a
// forward move reads the lines that follow the window.
struct WindowCase {
  int pgdn_before;  // PgDn presses before printing
  int pgdn_after;   // and after it
  int bottom_line;  // the chapter line on the page's last row at the end
};

class PrintKeepsTheWindowTest : public PrintTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PrintKeepsTheWindowTest, AForwardMoveAfterPrintingReadsTheRightLines) {
  const WindowCase& c = GetParam();
  std::vector<PcKey> keys(static_cast<std::size_t>(c.pgdn_before), PgDn);
  keys.push_back(PcKey::character('P'));
  keys.push_back(PcKey::character('Y'));
  keys.insert(keys.end(), static_cast<std::size_t>(c.pgdn_after), PgDn);
  make_book({{"The Chapter", long_chapter(1500, "\r\n")}});
  press(Enter);
  for (PcKey k : keys) press(k);
  run();  // stops at the next key wait, in the viewer
  ASSERT_TRUE(script_ran_out());
  ASSERT_EQ(printer().jobs().size(), 1u);
  EXPECT_EQ(printer().jobs()[0].text, printed(long_chapter(1500, "\r\n"), "\r\n"));
  const Reader& r = reader();
  EXPECT_EQ(r.window.FILECOUNT - LineWindow::kSlots + r.window.DC, c.bottom_line);
  EXPECT_EQ(rows_of(screen(), 1, 24), page_rows(c.bottom_line - 23, c.bottom_line));
  // Every slot holds its chapter line.
  const int first = static_cast<int>(r.window.FILECOUNT - LineWindow::kSlots + 1);
  const std::vector<std::string> lines = page_rows(first, first + LineWindow::kSlots - 1);
  for (int s = 1; s <= LineWindow::kSlots; ++s)
    ASSERT_EQ(r.window.slot(s), lines[static_cast<std::size_t>(s - 1)]) << "slot " << s;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PrintKeepsTheWindowTest,
    ::testing::Values(WindowCase{0, 16, 392},         // printed from the first window
                      WindowCase{16, 13, 691},        // after one forward move
                      WindowCase{29, 13, 990}),       // after two
    [](const auto& param_info) {
      return "After" + std::to_string(param_info.param.pgdn_before) + "PgDn";
    });

// The real printer path: printing::LpPrinter with a stand-in `lp` first on PATH.
class LpPrintTest : public ::testing::Test {
 protected:
  // Opens the chapter, prints it with Y, answers a message if one comes, and
  // leaves with Esc, Esc. Gives the screens at each key wait.
  std::vector<ScreenModel> print_chapter(const std::string& text) {
    book_.make_book({{"  Lp Chapter", text}});
    console::HeadlessPlatform platform;
    books::BookDirectory book(book_.book_path().string());
    printing::LpPrinter printer(printing::LpPrinter::Limits{std::chrono::seconds(5), std::chrono::seconds(5)});
    Reader reader(platform, book, printer);
    for (PcKey k : {Enter, PcKey::character('P'), PcKey::character('Y'), PcKey::character(' '), Esc, Esc})
      platform.press(k);
    std::vector<ScreenModel> seen;
    platform.on_key_wait = [&](const ScreenModel& s) { seen.push_back(s); };
    try {
      reader.run();
    } catch (const console::PlatformStop&) {
    }
    return seen;
  }

  testkit::FakeLp lp_;
  testing::ReaderSession book_;
};

TEST_F(LpPrintTest, AnAcceptedJobGoesToLpAndSaysNothing) {
  lp_.install_recording();
  const std::string chapter = long_chapter(500, "\r\n");
  std::vector<ScreenModel> seen = print_chapter(chapter);
  EXPECT_EQ(lp_.recorded("stdin"), printed(chapter, "\r\n"));
  EXPECT_EQ(lp_.recorded_argv(), (std::vector<std::string>{"-s", "-t", "Lp Chapter"}));
  // menu, page, box, then the page at once (the space scrolls nothing).
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[3].row_text(25), kStatusHints);
  EXPECT_EQ(trimmed(seen[3].row_text(1)), "line 1");
}

struct LpFailureCase {
  std::string name;
  std::string lp_body;  // empty: no lp on PATH
  std::string message;
};

class LpFailureTest : public LpPrintTest, public ::testing::WithParamInterface<LpFailureCase> {};

TEST_P(LpFailureTest, TheMessageTellsWhyThenTheViewerComesBack) {
  const LpFailureCase& c = GetParam();
  if (c.lp_body.empty()) {
    lp_.remove();
  } else {
    lp_.install(c.lp_body);
  }
  // Large enough that lp closing its input is felt as a broken pipe.
  std::vector<ScreenModel> seen = print_chapter(long_chapter(200000, "\r\n"));
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(trimmed(seen[3].row_text(25)), " Not printed: " + c.message + ". Press any key.");
  EXPECT_EQ(seen[4].row_text(25), kStatusHints);
  EXPECT_EQ(trimmed(seen[4].row_text(1)), "line 1");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LpFailureTest,
    ::testing::Values(LpFailureCase{"Refuses", "cat > /dev/null\nexit 1", "lp refused the job (exit status 1)"},
                      LpFailureCase{"Missing", "", "printer command lp not found"},
                      LpFailureCase{"StopsReading", "exec 0<&-\nsleep 1\nexit 0", "lp stopped reading the job"}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace reader
