#!/usr/bin/env python3
"""Makes the committed EPUB fixtures.

- fuzz/corpus/epub/small.epub: a small EPUB that touches every path of the
  reader (navigation document and NCX, a fragment entry, every kind of
  markup, a document that is not well-formed), the fuzz target's seed.
  Written the same byte for byte on every run.
- with --pandoc: the EPUBs in epub/testdata made by pandoc, each from the
  .md of its name (a real EPUB writer's output: it differs on every run, as
  pandoc stamps the time and a fresh identifier), copied to the fuzz seeds,
  and pandoc-sample.txt, pandoc's plain text of pandoc-sample.md.

The other EPUBs the tests read are written at run time by
books/epub_test_maker.h.

usage: epub/testdata/make_fixtures.py [--pandoc]
"""

import os
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SEEDS = os.path.join(ROOT, "fuzz", "corpus", "epub")

CONTAINER = ('<container><rootfiles><rootfile full-path="c.opf" '
             'media-type="application/oebps-package+xml"/></rootfiles></container>')
OPF = ('<package><metadata><title>T</title><creator>A</creator></metadata><manifest>'
       '<item id="n" href="n.xhtml" properties="nav"/>'
       '<item id="x" href="t.ncx" media-type="application/x-dtbncx+xml"/>'
       '<item id="a" href="a.xhtml"/><item id="b" href="b.html"/></manifest>'
       '<spine toc="x"><itemref idref="a"/><itemref idref="b"/></spine></package>')
NAV = ('<html><body><nav epub:type="toc"><ol><li><a href="a.xhtml">A</a><ol><li>'
       '<a href="a.xhtml#s">S</a></li></ol></li><li><a href="b.html">B</a></li></ol></nav>'
       '</body></html>')
NCX = ('<ncx><navMap><navPoint><navLabel><text>A</text></navLabel><content src="a.xhtml"/>'
       '</navPoint></navMap></ncx>')
DOC_A = ('<html xmlns="http://www.w3.org/1999/xhtml"><body><h1>A</h1><p>x&amp;y<br/>z</p>'
         '<h2 id="s">S</h2><ul><li>1</li></ul><ol><li>2</li></ol><blockquote>q</blockquote>'
         '<pre>\tp</pre><table><tr><td>c</td><td>d</td></tr></table><img alt="i"/></body></html>')
DOC_B = '<html><body><p>broken <b>html<p>&eacute;\u00ad\u00a0</body>'


def write_small(path):
    entries = [("mimetype", "application/epub+zip"), ("META-INF/container.xml", CONTAINER),
               ("c.opf", OPF), ("n.xhtml", NAV), ("t.ncx", NCX), ("a.xhtml", DOC_A),
               ("b.html", DOC_B)]
    with zipfile.ZipFile(path, "w") as archive:
        for name, text in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED
            archive.writestr(info, text.encode("utf-8"))


# Each pandoc fixture: its source, and pandoc's options beside the output.
PANDOC_FIXTURES = [
    ("pandoc-sample", []),
    ("pandoc-manual", ["--toc"]),  # its contents page in the spine
    ("pandoc-gutenberg", []),
]


def write_pandoc():
    for name, options in PANDOC_FIXTURES:
        output = name + ".epub"
        subprocess.run(["pandoc", name + ".md", *options, "-o", output], cwd=HERE, check=True)
        shutil.copyfile(os.path.join(HERE, output), os.path.join(SEEDS, output))
    # The sample's text as pandoc writes it plain: what the reader's text of
    # the EPUB is compared with, word for word.
    subprocess.run(["pandoc", "pandoc-sample.md", "-s", "-t", "plain", "-o", "pandoc-sample.txt"], cwd=HERE,
                   check=True)


def main(argv):
    os.makedirs(SEEDS, exist_ok=True)
    write_small(os.path.join(SEEDS, "small.epub"))
    if "--pandoc" in argv[1:]:
        write_pandoc()


if __name__ == "__main__":
    main(sys.argv)
