#!/usr/bin/env bash
# Makes the older key-file fixtures with the openssl command line: AES-256-CBC without padding,
# the last block filled with bytes of the fill length (nothing added to a whole block), Base64 on
# one line after a UTF-8 byte-order mark, no line end. Key and vector are fixed here; their
# Base64 texts are in key.txt and iv.txt.
set -euo pipefail
cd "$(dirname "$0")"
KEY=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f
IV=f0e0d0c0b0a090807060504030201000
printf '%s' "$KEY" | xxd -r -p | base64 -w0 > key.txt
printf '%s' "$IV" | xxd -r -p | base64 -w0 > iv.txt

make() {   # name, plain bytes file
  local plain=$1.plain len fill
  len=$(stat -c %s "$plain")
  fill=$(( (16 - len % 16) % 16 ))
  cp "$plain" "$1.padded"
  for ((i = 0; i < fill; i++)); do printf "\\x$(printf %02x "$fill")" >> "$1.padded"; done
  { printf '\xEF\xBB\xBF'
    if [ -s "$1.padded" ]; then
      openssl enc -aes-256-cbc -nopad -nosalt -K "$KEY" -iv "$IV" -in "$1.padded" | base64 -w0
    fi
  } > "$1.enc"
  rm -f "$1.padded"
}

printf 'seventeen bytes!!' > l17.plain                          # 17 bytes
printf 'thirty-one bytes of words, here,' > l32comma.plain       # 32 bytes, ends in a comma
printf 'thirty-one bytes of words, here\n' > l32lf.plain         # 32 bytes, ends in a line feed
printf '' > empty.plain
for n in l17 l32comma l32lf empty; do make "$n"; done
