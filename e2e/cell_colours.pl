#!/usr/bin/env perl
# Turns `tmux capture-pane -p -e -N` (on stdin) into one line per row of
# space-separated cell colours, "FG/BG" in SGR numbers ("d" for the
# terminal's default) followed by "b" when the cell blinks, "B" when bold and
# "r" when reversed. tmux states an attribute only where it changes, so the
# state runs on from cell to cell and from row to row.
use strict;
use warnings;
binmode(STDIN, ":encoding(UTF-8)");
my ($fg, $bg, $bold, $blink, $reverse) = ("d", "d", 0, 0, 0);
sub sgr {
  my @codes = split(/[;:]/, $_[0] eq "" ? "0" : $_[0], -1);
  while (@codes) {
    my $c = shift @codes;
    $c = 0 if $c eq "";
    if ($c == 0) { ($fg, $bg, $bold, $blink, $reverse) = ("d", "d", 0, 0, 0) }
    elsif ($c == 1) { $bold = 1 }
    elsif ($c == 5) { $blink = 1 }
    elsif ($c == 7) { $reverse = 1 }
    elsif ($c == 22) { $bold = 0 }
    elsif ($c == 25) { $blink = 0 }
    elsif ($c == 27) { $reverse = 0 }
    elsif (($c >= 30 && $c <= 37) || ($c >= 90 && $c <= 97)) { $fg = $c }
    elsif ($c == 39) { $fg = "d" }
    elsif (($c >= 40 && $c <= 47) || ($c >= 100 && $c <= 107)) { $bg = $c }
    elsif ($c == 49) { $bg = "d" }
    elsif ($c == 38 || $c == 48) {
      my $kind = shift(@codes) // 0;
      my $value = $kind == 5 ? "i" . (shift(@codes) // 0) : "rgb" . join(",", splice(@codes, 0, 3));
      if ($c == 38) { $fg = $value } else { $bg = $value }
    }
  }
}
while (my $line = <STDIN>) {
  chomp $line;
  my @cells;
  while ($line ne "") {
    if ($line =~ s/^\e\[([0-9;:]*)m//) { sgr($1); next }
    if ($line =~ s/^\e[^A-Za-z]*[A-Za-z]//) { next }
    $line =~ s/^.//s;
    push @cells, "$fg/$bg" . ($blink ? "b" : "") . ($bold ? "B" : "") . ($reverse ? "r" : "");
  }
  print join(" ", @cells), "\n";
}
