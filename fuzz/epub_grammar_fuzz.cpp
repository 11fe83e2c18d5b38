// The EPUB reader over EPUBs built from the fuzz bytes by a small grammar,
// so that a few bytes reach the large structures a hostile file can hold:
// each byte pair is an instruction (manifest items, spine references, nav
// links, NCX points, entities and their references in text and attributes,
// nesting, list starts, encryption references, raw markup), most with a
// repeat count of up to 2^16. Opened as the program opens it, the book
// must come with every line fitting the screen and menus the screen can
// show, or be refused with one line safe to print; either within the
// target's own time limit, and within the memory limit it sets for
// libFuzzer.

#include <sys/mman.h>
#include <unistd.h>
#include <zip.h>

#include <ctime>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/laid_out_checks.h"

namespace {

using fuzz::require;

// The generated package and documents stop growing here.
constexpr std::size_t kMostBytes = std::size_t{2} << 20;
// Opening one generated EPUB may take this much processor time under the
// fuzzer's sanitizers (a plain build opens the largest in a fraction of it);
// a cost that grows with the square of the input passes it by far. Processor
// time, not the clock's: a loaded machine must not make a finding.
constexpr double kTimeLimitSeconds = 8;

// Reads the fuzz bytes as instructions.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A repeat count from one byte: 1 to 2^16, mostly small.
  std::size_t count() { return std::size_t{1} << (byte() % 17); }
  std::string_view bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    const std::string_view taken(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The EPUB being built.
struct Book {
  std::string manifest, spine, nav, ncx, entities, body, ciphers;
  int depth = 0;  // elements opened in body and not yet closed
  std::size_t size() const {
    return manifest.size() + spine.size() + nav.size() + ncx.size() + entities.size() + body.size() + ciphers.size();
  }
};

void run(Input& in, Book& book) {
  while (!in.done() && book.size() < kMostBytes) {
    const std::uint8_t op = in.byte() % 12;
    const std::size_t n = in.count();
    const std::string k = std::to_string(in.byte());
    for (std::size_t i = 0; i < n && book.size() < kMostBytes; ++i) {
      const std::string id = k + "_" + std::to_string(i);
      switch (op) {
        case 0:
          book.manifest += "<item id=\"m" + id + "\" href=\"d" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
          break;
        case 1: book.spine += "<itemref idref=\"m" + id + "\"/>"; break;
        case 2: book.nav += "<li><a href=\"text.xhtml#a" + id + "\">Entry " + id + "</a>"; break;
        case 3: book.nav += "</li>"; break;
        case 4: book.ncx += "<navPoint><navLabel><text>P" + id + "</text></navLabel><content src=\"text.xhtml#a" + id + "\"/>"; break;
        case 5: book.ncx += "</navPoint>"; break;
        case 6: book.entities += "<!ENTITY e" + k + " \"" + std::string(n * 8 % 40000, 'E') + "\">"; i = n; break;
        case 7: book.body += "<b id=\"a" + id + "\" title=\"&e" + k + ";&e" + k + ";\">&e" + k + "; </b>"; break;
        case 8: book.body += "<div>"; ++book.depth; break;
        case 9: book.body += "<ol start=\"" + std::to_string(static_cast<long long>(in.byte()) << 56) + "\"><li>x</li></ol>"; break;
        case 10: book.ciphers += "<EncryptedData><CipherData><CipherReference URI=\"OEBPS/d" + id + ".xhtml\"/></CipherData></EncryptedData>"; break;
        case 11: book.body += std::string(in.bytes(in.byte())); i = n; break;
      }
    }
  }
}

std::string zip_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  require(buffer != nullptr);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  require(archive != nullptr);
  for (const auto& [name, data] : entries) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    require(index >= 0);
    if (name == "mimetype") zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  require(zip_close(archive) == 0);
  std::string bytes;
  require(zip_source_open(buffer) == 0);
  char chunk[1 << 16];
  for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

std::string epub_of(const Book& book) {
  const std::string xhtml_head = "<?xml version=\"1.0\"?>" +
                                 (book.entities.empty() ? std::string() : "<!DOCTYPE html [" + book.entities + "]>") +
                                 "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>";
  std::string body = book.body;
  for (int i = 0; i < book.depth; ++i) body += "</div>";
  const std::string opf =
      "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Fuzz</dc:title></metadata><manifest>" + book.manifest +
      "<item id=\"text\" href=\"text.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
      "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/></manifest><spine toc=\"ncx\">" +
      book.spine + "<itemref idref=\"text\"/></spine></package>";
  return zip_of({{"mimetype", "application/epub+zip"},
                 {"META-INF/container.xml",
                  "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:"
                  "container\"><rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/"
                  "oebps-package+xml\"/></rootfiles></container>"},
                 {"META-INF/encryption.xml",
                  "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">" + book.ciphers + "</encryption>"},
                 {"OEBPS/content.opf", opf},
                 {"OEBPS/text.xhtml", xhtml_head + body + "</body></html>"},
                 {"OEBPS/nav.xhtml", xhtml_head + "<nav epub:type=\"toc\"><ol>" + book.nav + "</ol></nav></body></html>"},
                 {"OEBPS/toc.ncx", "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>" +
                                       book.ncx + "</navMap></ncx>"}});
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The target's memory limit, past whatever the command line set: opening
  // any EPUB this small must stay well inside it.
  static std::vector<char*> args(*argv, *argv + *argc);
  static char limit[] = "-malloc_limit_mb=1024";
  args.push_back(limit);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Book book;
  run(in, book);
  const std::string epub = epub_of(book);
  const int fd = memfd_create("epub-grammar-fuzz", MFD_CLOEXEC);
  require(fd >= 0);
  require(::write(fd, epub.data(), epub.size()) == static_cast<ssize_t>(epub.size()));
  const std::clock_t started = std::clock();
  // Every EPUB built here says it is one by its mimetype: it is read, and
  // made a book or refused.
  fuzz::open_as_epub(fd);
  require(static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC < kTimeLimitSeconds);
  ::close(fd);
  return 0;
}
