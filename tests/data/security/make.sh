#!/bin/sh
# Fixtures of the security handler and the document structure.
#   pdfgen.py writes the hand-made files (see its header).
#   qpdf encrypts base.pdf with user password "user" and owner password "owner":
#     rc4-40.pdf      R2, 40-bit RC4
#     rc4-128.pdf     R3, 128-bit RC4
#     aes-128.pdf     R4, AESV2, objects in object streams
#     aes-256-r5.pdf  R5, AESV3
#     rc4-128-empty-user.pdf  R3, 128-bit RC4, empty user password
#     aes-128-clear-metadata.pdf  R4, AESV2, /EncryptMetadata false
#     aes-256-r5-utf8.pdf  R5 with the passwords "Zoë-user" and "Zoë-owner"
#     aes-256-r6.pdf  R6 (AES-256 of PDF 2.0), which the reader reports as unsupported
#     rc4-128-print-forms.pdf  R3, 128-bit RC4, only printing and filling in forms allowed
#     aes-128-print-forms.pdf  R4, AESV2, the same (accessibility cannot be withheld in R4)
#   keys.txt: per encrypted file, the dictionary values and the file key that
#   qpdf reports (one line: name R V P O U OE UE ID key EncryptMetadata), for
#   the key tests.
set -e
cd "$(dirname "$0")"
python3 pdfgen.py
keep="--stream-data=preserve"
qpdf --allow-weak-crypto $keep --encrypt user owner 40 -- base.pdf rc4-40.pdf
qpdf --allow-weak-crypto $keep --encrypt user owner 128 --use-aes=n -- base.pdf rc4-128.pdf
qpdf $keep --object-streams=generate --encrypt user owner 128 --use-aes=y -- base.pdf aes-128.pdf
qpdf $keep --allow-weak-crypto --encrypt user owner 256 --force-R5 -- base.pdf aes-256-r5.pdf
qpdf --allow-weak-crypto $keep --encrypt "" owner 128 --use-aes=n -- base.pdf rc4-128-empty-user.pdf
qpdf $keep --encrypt user owner 128 --use-aes=y --cleartext-metadata -- base.pdf aes-128-clear-metadata.pdf
qpdf $keep --allow-weak-crypto --encrypt "Zoë-user" "Zoë-owner" 256 --force-R5 -- base.pdf aes-256-r5-utf8.pdf
qpdf $keep --encrypt user owner 256 -- base.pdf aes-256-r6.pdf
only="--print=full --form=y --extract=n --assemble=n --annotate=n --modify-other=n"
qpdf --allow-weak-crypto $keep --encrypt user owner 128 --use-aes=n $only --accessibility=n -- base.pdf \
  rc4-128-print-forms.pdf
qpdf $keep --encrypt user owner 128 --use-aes=y $only -- base.pdf aes-128-print-forms.pdf

python3 - <<'PY' > keys.txt
import re, subprocess
def run(*args):
    return subprocess.run(["qpdf"] + list(args), capture_output=True, text=True).stdout
def hexval(d, key):
    m = re.search(r"/%s <([0-9a-f]*)>" % key, d)
    return m.group(1) if m else "-"
for name in ["rc4-40", "rc4-128", "aes-128", "aes-256-r5", "rc4-128-empty-user", "aes-128-clear-metadata", "mixed-crypt"]:
    f = name + ".pdf"
    trailer = run("--password=owner", "--show-object=trailer", f)
    num = re.search(r"/Encrypt (\d+) 0 R", trailer).group(1)
    ident = re.search(r"/ID \[ ?<([0-9a-f]*)>", trailer).group(1)
    d = run("--password=owner", "--show-object=" + num, f)
    r = re.search(r"/R (\d+)", d).group(1)
    v = re.search(r"/V (\d+)", d).group(1)
    p = re.search(r"/P (-?\d+)", d).group(1)
    key = re.search(r"Encryption key = ([0-9a-f]+)", run("--password=owner", "--show-encryption", "--show-encryption-key", f)).group(1)
    meta = "false" if "/EncryptMetadata false" in d else "true"
    print(name, r, v, p, hexval(d, "O"), hexval(d, "U"), hexval(d, "OE"), hexval(d, "UE"), ident, key, meta)
PY
