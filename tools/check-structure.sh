#!/usr/bin/env bash
# Checks the rooms of the house and their size. Prints each rule broken and exits 1, else 0.
#   - Includes run one way: app -> modes -> window -> receiver -> line -> os, the serial backends
#     (serial) and the recorders (trace) beside the receiver, above the line layer, and neither
#     seeing the other; the window sees the receiver alone (its port only through PortSession);
#     sim sees line and os alone (its RDS encoder shares nothing with the decoder it is to check);
#     rds sees nothing else.
#     Inside modes/, a mode's folder sees common/ and itself, the watch and the comparison also
#     the sweep (its plans and its table); common/ sees only itself.
#   - No function in any room, tests and benchmarks included, runs over 60 lines, but for the
#     tables named below.
#   - app/ holds the programs and the command line only: under 1,000 lines; a file of sim/ (the
#     simulated board's parts) 300 at most.
#   - Every test is a GoogleTest test: none uses QtTest's checking macros, which return from the
#     test body on a failure or a time-out, so that GoogleTest reports a pass.
# Needs bash, find, grep and awk; run it from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
broken=0
say() {
  echo "$*"
  broken=1
}

declare -A rank=([rds]=-1 [os]=0 [line]=1 [trace]=2 [serial]=2 [receiver]=3 [window]=4 [modes]=5 [app]=6)
rooms=()
for room in app modes window receiver serial trace line os sim rds; do
  [[ -d $room ]] && rooms+=("$room")
done

# Tests that are one table of cases (command lines, boards, handlers), and tables of the
# simulated chip, by name: a long table reads better whole than cut in parts.
tables=(
  "TEST(Programs, WhatEachCommandLineSaysAndDoesNotSay)"
  "TEST(Probe, EachFaultFailsItsCheckWithItsHint)"
  "TEST(BusPace, APortRunsAtTheStepGivenRememberedOrStandard)"
  "TEST_F(HandlersTest, EachHandlerSendsItsFramesAndWaitsInOrder)"
  "TEST(Scan, FindsWhatAnswersOnEachBoard)"
  "TEST(XdrTuner, EachCommandPutsItsFramesOnTheBusAndAnswersTheValueInForce)"
  "const std::map<int, int>& defaultProperties() {"
  "inline const std::map<std::string, std::string>& transactionFixtures() {"
)

# Whether a file of modes/<room> may include modes/<other>.
mode_sees() {
  local room=$1 other=$2
  [[ $other == "$room" || ($room != common && $other == common) ]] && return 0
  [[ $other == sweep && ($room == watch || $room == compare) ]]
}

while IFS=: read -r file included; do
  included=${included#\#include \"}
  included=${included%\"}
  top=${file%%/*}
  room=${file#*/}
  room=${room%%/*}
  to=${included%%/*}
  [[ $to == "$top" && $top != modes ]] && continue
  if [[ $top == sim ]]; then
    [[ $to == line || $to == os ]] ||
      say "$file includes $included: the simulated board sees the line layer and os alone"
    continue
  fi
  if [[ $top == window && $to != receiver && $to != rds ]]; then
    say "$file includes $included: the window reaches the bus through the receiver alone"
    continue
  fi
  if [[ ($top == serial && $to == trace) || ($top == trace && $to == serial) ]]; then
    say "$file includes $included: the serial backends and the recorders do not see each other"
    continue
  fi
  if [[ $to == sim ]]; then
    [[ $top == app ]] || say "$file includes $included: only the simulated program builds a board"
    continue
  fi
  if [[ $top == modes && $to == modes ]]; then
    other=${included#*/}
    other=${other%%/*}
    mode_sees "$room" "$other" || say "$file includes $included: modes/$room does not see modes/$other"
    continue
  fi
  ((${rank[$to]} <= ${rank[$top]})) || say "$file includes $included: $top is below $to"
done < <(find "${rooms[@]}" -name '*.h' -o -name '*.cpp' | sort |
  xargs grep -HoE '^#include "(app|modes|window|receiver|serial|trace|line|os|sim|rds)/[^"]+"')

# Function bodies: from a line that opens one (a signature's "{", not a control statement or a
# type) to its closing brace, braces counted outside strings, characters and comments.
while IFS= read -r file; do
  awk -v file="$file" '
    function braces(text,    i, c, n, quoted) {
      n = 0; quoted = ""
      for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (quoted != "") {
          if (c == "\\") { i++; continue }
          if (c == quoted) quoted = ""
          continue
        }
        if (c == "\"" || c == "\047") { quoted = c; continue }
        if (c == "/" && substr(text, i + 1, 1) == "/") break
        if (c == "{") n++
        if (c == "}") n--
      }
      return n
    }
    {
      line = $0
      stripped = line; sub(/^[ \t]+/, "", stripped)
      opens = !inside && stripped ~ /\)[ a-z&]*\{$/ && stripped !~ /^(if|for|while|switch|else|do|try|catch|namespace|class|struct|enum|union|return|case)([^A-Za-z0-9_]|$)/ && stripped !~ /^(\}|:)/ && stripped !~ /=/
      if (opens) { inside = 1; start = NR; base = depth; signature = stripped }
      depth += braces(line)
      if (inside && depth == base) {
        if (NR - start + 1 > 60) printf "%s:%d: a function of %d lines (60 at most): %s\n", file, start, NR - start + 1, signature
        inside = 0
      }
    }
  ' "$file"
done < <(find "${rooms[@]}" tests bench -name '*.cpp' -o -name '*.h' | sort) |
  grep -vF -f <(printf '%s\n' "${tables[@]}") >"${TMPDIR:-/tmp}/check-structure.$$" || true
if [[ -s "${TMPDIR:-/tmp}/check-structure.$$" ]]; then
  cat "${TMPDIR:-/tmp}/check-structure.$$"
  broken=1
fi
rm -f "${TMPDIR:-/tmp}/check-structure.$$"

while IFS=: read -r file number _; do
  say "$file:$number: QtTest's checking macro in a GoogleTest test passes on a failure: wait with" \
    "ASSERT_TRUE(QTest::qWaitFor(...)) and check with GoogleTest's own macros"
done < <(grep -rnE '\bQ(VERIFY|VERIFY2|COMPARE|TRY_[A-Z_]+|FAIL|EXPECT_FAIL|SKIP)[[:space:]]*\(' \
  tests bench --include='*.cpp' --include='*.h' || true)

for file in sim/*.cpp sim/*.h; do
  n=$(wc -l <"$file")
  ((n <= 300)) || say "$file has $n lines (300 at most: a part of the board a file)"
done

lines=$(cat app/*.cpp app/*.h | wc -l)
((lines < 1000)) || say "app/ has $lines lines (under 1,000: the programs and the command line only)"

exit "$broken"
