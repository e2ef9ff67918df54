#!/usr/bin/env bash
# Makes words3000.txt, the token wallet's key-word list: 3,000 plain ASCII words (lower-case
# letters only, 4 to 9 letters, no proper nouns or possessives) taken at even steps through
# Debian's American English word list (package wamerican), so the result is the same on every
# machine with the same list. Usage: scripts/make_words.sh [OUTPUT] (default words3000.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
src=/usr/share/dict/american-english
out=${1:-words3000.txt}
[ -r "$src" ] || { echo "make_words: $src missing (apt-get install wamerican)" >&2; exit 1; }
LC_ALL=C grep -E '^[a-z]{4,9}$' "$src" | LC_ALL=C sort -u > "$out.all"
total=$(wc -l < "$out.all")
[ "$total" -ge 3000 ] || { echo "make_words: only $total words in $src" >&2; rm -f "$out.all"; exit 1; }
# Every line ends in a line feed; the server reads each line as one word.
awk -v total="$total" 'BEGIN { step = total / 3000 } { if (n < 3000 && NR - 1 >= int(n * step)) { print; n++ } }' "$out.all" > "$out"
rm -f "$out.all"
echo "make_words: $(wc -l < "$out") words in $out"
