#!/bin/sh
# AES-CBC reference data from OpenSSL's command line, for tst_crypto.
# plain.bin: 64 bytes (the four plaintext blocks of NIST SP 800-38A F.2).
# cbc-128.bin, cbc-192.bin, cbc-256.bin: plain.bin under AES-CBC, no padding,
# keys 00 01 02 ... (16, 24 or 32 bytes), IV 0F 0E ... 00.
set -e
cd "$(dirname "$0")"
printf '6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710' \
  | xxd -r -p > plain.bin
iv=0f0e0d0c0b0a09080706050403020100
for bits in 128 192 256; do
  key=$(python3 -c "print(bytes(range($bits // 8)).hex())")
  openssl enc -aes-$bits-cbc -nopad -K "$key" -iv "$iv" -in plain.bin -out cbc-$bits.bin
done
