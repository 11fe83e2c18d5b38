# Sourced, not run: verbs for walking the reader's screens, on top of
# lib.sh: rows compared with the text they should hold, whole pages of a
# chapter compared at once, and the colours of single cells read back from the coloured capture.
#
#   row_is 25 "     Use arrows ..."      # the row, trailing blanks ignored
#   page_is_lines FILE 24 47             # rows 1-24 show lines 24-47 of FILE
#   cell_colour 3 8                      # "92/44": foreground/background SGR
#   colour_runs 25                       # "97/44*80": run-length per row
#   background_runs 4                    # "47*6 44*28 ...": backgrounds only
#   text_colours 25 "Enter"              # the runs under the first "Enter"
#
# A cell's colour is "FG/BG" in SGR numbers (30-37 and 90-97 text, 40-47
# background, "d" for the terminal's default), followed by "b" when it
# blinks, "B" when bold and "r" when reversed.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"  # and its strict mode

# Reads the coloured capture into cell colours, one row a line.
FLOW_CELLS=$(dirname "${BASH_SOURCE[0]}")/cell_colours.pl

# Every row's cell colours, one row a line.
screen_cells() { screen_with_colours | perl "$FLOW_CELLS"; }
row_cells() { screen_cells | sed -n "$1p"; }

# cell_colour ROW COL: the colour of one cell, both 1-based.
cell_colour() { row_cells "$1" | cut -d' ' -f "$2"; }

# run_length: space-separated words in, "word*count" runs out.
run_length() {
  tr ' ' '\n' | awk 'NF { if (n && $0 == prev) n++; else { if (n) { out = out sep prev "*" n; sep = " " } prev = $0; n = 1 } }
    END { if (n) out = out sep prev "*" n; print out }'
}

# colour_runs ROW [FROM TO]: the row's colours (or columns FROM..TO) as runs.
colour_runs() {
  local cells
  cells=$(row_cells "$1")
  if [ $# -ge 3 ]; then cells=$(echo "$cells" | cut -d' ' -f "$2-$3"); fi
  echo "$cells" | run_length
}

# background_runs ROW: the backgrounds alone, for rows whose blank cells
# carry whatever text colour drew them.
background_runs() { row_cells "$1" | tr ' ' '\n' | sed 's|^[^/]*/||; s|[bBr]*$||' | tr '\n' ' ' | run_length; }

# column_of ROW TEXT: the 1-based column where TEXT first starts in the row,
# or nothing.
column_of() {
  local row
  row=$(screen_row "$1")
  case "$row" in
    *"$2"*) local before=${row%%"$2"*}; echo $((${#before} + 1)) ;;
  esac
}

# text_colours ROW TEXT: the colour runs under the first TEXT in the row.
text_colours() {
  local col
  col=$(column_of "$1" "$2")
  [ -n "$col" ] || { echo "(\"$2\" not in row $1)"; return; }
  colour_runs "$1" "$col" $((col + ${#2} - 1))
}

# repeat TEXT N: TEXT N times.
repeat() {
  local out="" i
  for ((i = 0; i < $2; i++)); do out+=$1; done
  printf '%s' "$out"
}

# rtrim TEXT: TEXT without its trailing blanks, as capture-pane gives rows.
rtrim() {
  local s=$1
  printf '%s' "${s%"${s##*[! ]}"}"
}

# Building a row by columns: start_row, then place COL TEXT as often as
# needed (each TEXT overwrites what lies under it), then built_row.
FLOW_ROW=""
start_row() { FLOW_ROW=$(repeat ' ' 80); }
place() {
  local col=$1 text=$2
  FLOW_ROW="${FLOW_ROW:0:col-1}${text}${FLOW_ROW:col-1+${#text}}"
}
built_row() { rtrim "$FLOW_ROW"; }

row_is() { [ "$(screen_row "$1")" = "$(rtrim "$2")" ]; }
expect_row() {
  local got
  got=$(screen_row "$1")
  [ "$got" = "$(rtrim "$2")" ] || fail "row $1: expected \"$(rtrim "$2")\", got \"$got\""
}
wait_for_row_text() { wait_until "row $1 to read \"$(rtrim "$2")\"" row_is "$1" "$2"; }

# page_is_lines FILE FIRST LAST: rows 1.. show lines FIRST..LAST of FILE,
# every row below them is empty. FILE holds the lines as the screen shows them.
page_is_lines() {
  local expected actual rows=$(($3 - $2 + 1))
  expected=$(sed -n "$2,$3p" "$1"; for ((i = rows; i < 24; i++)); do echo; done)
  actual=$(screen_text | sed -n '1,24p')
  [ "$actual" = "$expected" ]
}
wait_for_page() {
  wait_until "rows 1-24 to show lines $2-$3 of $(basename "$1")" page_is_lines "$1" "$2" "$3"
}
expect_page() {
  page_is_lines "$1" "$2" "$3" && return
  diff <(sed -n "$2,$3p" "$1") <(screen_text | sed -n "1,$(($3 - $2 + 1))p") >&2
  fail "rows 1-24 do not show lines $2-$3 of $(basename "$1")"
}

# expect_colours WHAT EXPECTED COMMAND...: runs COMMAND (a colour verb above)
# and compares what it prints.
expect_colours() {
  local what=$1 expected=$2 got
  shift 2
  got=$("$@")
  [ "$got" = "$expected" ] || fail "$what: colours \"$got\", expected \"$expected\""
}
