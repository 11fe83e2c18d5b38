// The reader program: picks the real platform (the terminal, the speaker, the
// print spooler), runs the reader on the book, and restores the terminal on
// every way out.

#include <cstdio>

#include "reader/reader.h"

int main() {
  std::fprintf(stderr, "reader: the terminal platform is not wired yet\n");
  return 1;
}
