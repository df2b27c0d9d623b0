#!/usr/bin/env python3
"""Writes the hand-made PDFs of this folder (see make.sh).

base.pdf          two pages, streams with Flate, ASCII85, ASCIIHex, RunLength
                  and a two-filter chain, an /Info with plain and UTF-16
                  strings, an XML /Metadata stream
pagetree.pdf      inherited /MediaBox and /CropBox given as references,
                  /Rotate 0 under an inherited /Rotate 270, two levels of nodes
kids-cycle.pdf    a /Kids entry that points back to the root
parent-cycle.pdf  a page whose /Parent chain loops and has no /MediaBox
catalog.pdf       page mode, /Names with direct /Dests, open action, /Resources
                  inherited from the root, /Contents as a reference to an
                  array, /Contents beyond the table, an /Info title given as
                  a name, /Encrypt null
mixed-crypt.pdf   V4 R4 without a top-level /Length: streams under /StdCF
                  (AESV2), strings under /StrCF (RC4 128)
huge-cf-length.pdf  a crypt filter with /Length 4294967296
short-aes.pdf     AESV2 with a stream of 20 bytes and a string of 8 bytes
identity-default.pdf  V4 R4 without /StmF: streams default to Identity (in
                  the clear), strings under /StdCF (AESV2)
No encryption library is used: MD5 from hashlib, RC4 below, AES-CBC through
the openssl command.
"""
import hashlib
import subprocess
import sys
import zlib

PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")
FILE_ID = bytes.fromhex("0123456789abcdeffedcba9876543210")


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for c in data:
        i = (i + 1) & 255
        j = (j + s[i]) & 255
        s[i], s[j] = s[j], s[i]
        out.append(c ^ s[(s[i] + s[j]) & 255])
    return bytes(out)


def aes_cbc(key, iv, data, pad=True):
    cmd = ["openssl", "enc", "-aes-128-cbc", "-K", key.hex(), "-iv", iv.hex()]
    if not pad:
        cmd.append("-nopad")
    return subprocess.run(cmd, input=data, capture_output=True, check=True).stdout


def pdf_string(b):
    return b"<" + b.hex().encode() + b">"


class Writer:
    """Objects numbered from 1; `encrypt(num, data, is_stream)` may transform
    strings and stream data. Strings are written with <hex> placeholders
    marked as S(...) in templates."""

    def __init__(self):
        self.objs = {}

    def obj(self, num, text):
        self.objs[num] = text

    def write(self, path, trailer, header=b"%PDF-1.6\n"):
        out = bytearray(header + b"%\xe2\xe3\xcf\xd3\n")
        offs = {}
        for num in sorted(self.objs):
            offs[num] = len(out)
            out += b"%d 0 obj\n" % num + self.objs[num] + b"\nendobj\n"
        size = max(self.objs) + 1
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % size
        for num in range(1, size):
            if num in offs:
                out += b"%010d 00000 n \n" % offs[num]
            else:
                out += b"0000000000 65535 f \n"
        out += b"trailer\n<< /Size %d " % size + trailer + b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
        with open(path, "wb") as f:
            f.write(out)


def stream(dict_body, data):
    return b"<< " + dict_body + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def runlength(data):
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run > 1:
            out += bytes([257 - run, data[i]])
            i += run
        else:
            lit = data[i:i + 128]
            out += bytes([len(lit) - 1]) + lit
            i += len(lit)
    return bytes(out) + b"\x80"


def a85(data):
    import base64
    return base64.a85encode(data, wrapcol=60) + b"~>"


def content(text):
    return b"BT /F1 18 Tf 72 700 Td (" + text + b") Tj ET\n"


def base():
    w = Writer()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R /Metadata 13 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 /MediaBox [0 0 612 792] >>")
    w.obj(3, b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>")
    w.obj(4, stream(b"/Filter /FlateDecode", zlib.compress(content(b"Flate page one") * 3)))
    w.obj(5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    w.obj(7, b"<< /Type /Page /Parent 2 0 R /Rotate 90 /Resources << /Font << /F1 5 0 R >> >> "
             b"/Contents [8 0 R 9 0 R 10 0 R 11 0 R] >>")
    w.obj(8, stream(b"/Filter /ASCII85Decode", a85(content(b"ASCII85 part"))))
    w.obj(9, stream(b"/Filter /ASCIIHexDecode", content(b"ASCIIHex part").hex().upper().encode() + b">"))
    w.obj(10, stream(b"/Filter /RunLengthDecode", runlength(b"q\n" + b" " * 40 + b"\nQ\n" + content(b"RunLength"))))
    w.obj(11, stream(b"/Filter [/ASCII85Decode /FlateDecode]", a85(zlib.compress(content(b"two filters")))))
    w.obj(12, b"<< /Title (Security fixture) /Author " + pdf_string(b"\xfe\xff" + "Zoë".encode("utf-16-be"))
              + b" /Subject (Streams and strings) /Keywords (a b c) /Creator (pdfgen.py) /Producer (hand)"
              + b" /CreationDate (D:20240102030405Z) /ModDate (D:20240607080910Z) >>")
    w.obj(13, stream(b"/Type /Metadata /Subtype /XML",
                     b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
                     b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
                     b'<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">'
                     b'<dc:title>Security fixture</dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n'
                     b'<?xpacket end="w"?>'))
    w.write("base.pdf", b"/Root 1 0 R /Info 12 0 R", header=b"%PDF-1.4\n")


def pagetree():
    w = Writer()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    # Root: MediaBox and Rotate inherited; MediaBox by reference.
    w.obj(2, b"<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 4 /MediaBox 20 0 R /Rotate 270 >>")
    w.obj(20, b"[0 0 612 792]")
    # Intermediate node: CropBox by reference.
    w.obj(3, b"<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /CropBox 21 0 R >>")
    w.obj(21, b"[10 20 600 780]")
    w.obj(4, b"<< /Type /Page /Parent 3 0 R /Contents 30 0 R >>")                       # everything inherited
    w.obj(5, b"<< /Type /Page /Parent 3 0 R /Rotate 0 /Contents 30 0 R >>")             # explicit 0 wins
    w.obj(6, b"<< /Type /Page /Parent 3 0 R /MediaBox [700 800 0 0] /Rotate -90 /Contents 30 0 R >>")
    w.obj(10, b"<< /Type /Page /Parent 2 0 R /MediaBox 22 0 R /CropBox [0 0 0 0] /Contents 30 0 R >>")
    w.obj(22, b"[0 0 200 300]")
    w.obj(30, stream(b"", b"0 0 m 10 10 l S\n"))
    w.write("pagetree.pdf", b"/Root 1 0 R")


def cycles():
    w = Writer()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 100 100] >>")
    w.obj(3, b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>")
    w.obj(4, b"<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 3 0 R] /Count 1 >>")   # back to the root
    w.obj(5, stream(b"", b"0 0 m 10 10 l S\n"))
    w.write("kids-cycle.pdf", b"/Root 1 0 R")

    w = Writer()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 4 0 R >>")
    w.obj(4, b"<< /Type /Pages /Parent 2 0 R /Kids [] /Count 0 >>")
    w.obj(3, b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>")
    w.obj(5, stream(b"", b"0 0 m 10 10 l S\n"))
    w.write("parent-cycle.pdf", b"/Root 1 0 R")


def catalog():
    w = Writer()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R /PageMode /UseOutlines /OpenAction [3 0 R /Fit] "
             b"/Names 8 0 R /Outlines 9 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [3 0 R 4 0 R 12 0 R] /Count 3 /MediaBox [0 0 500 500] "
             b"/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >> >>")
    w.obj(3, b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>")
    w.obj(4, b"<< /Type /Page /Parent 2 0 R /Contents [6 0 R 7 0 R] /Resources 10 0 R /Annots [] >>")
    w.obj(5, b"[6 0 R 7 0 R]")
    w.obj(6, stream(b"", b"q 1 0 0 1 0 0 cm\n"))
    w.obj(7, stream(b"/Filter /ASCIIHexDecode", b"512051>"))
    w.obj(8, b"<< /Dests << /Names [(start) [3 0 R /Fit]] >> >>")
    w.obj(9, b"<< /Type /Outlines /Count 0 >>")
    w.obj(10, b"<< /ProcSet [/PDF] >>")
    w.obj(11, b"<< /Title /NotAString /Author (Someone) >>")
    w.obj(12, b"<< /Type /Page /Parent 2 0 R /Contents 99 0 R >>")     # beyond the table
    w.write("catalog.pdf", b"/Root 1 0 R /Info 11 0 R /Encrypt null")


def r4_keys(user, owner, p, length=16):
    """File key and /O, /U for revision 4 (RC4 and AESV2 alike)."""
    def pad(pw):
        return (pw + PAD)[:32]
    d = hashlib.md5(pad(owner)).digest()
    for _ in range(50):
        d = hashlib.md5(d).digest()
    o = pad(user)
    for i in range(20):
        o = rc4(bytes(b ^ i for b in d[:length]), o)
    h = hashlib.md5(pad(user) + o + p.to_bytes(4, "little", signed=True) + FILE_ID).digest()
    for _ in range(50):
        h = hashlib.md5(h[:length]).digest()
    key = h[:length]
    u = hashlib.md5(PAD + FILE_ID).digest()
    for i in range(20):
        u = rc4(bytes(b ^ i for b in key), u)
    return key, o, u + PAD[16:]


def object_key(key, num, gen, aes):
    d = hashlib.md5(key + num.to_bytes(3, "little") + gen.to_bytes(2, "little") + (b"sAlT" if aes else b"")).digest()
    return d[:min(len(key) + 5, 16)]


def aes_encrypt(key, num, data, iv=bytes(range(16))):
    return iv + aes_cbc(object_key(key, num, 0, True), iv, data)


def rc4_encrypt(key, num, data):
    return rc4(object_key(key, num, 0, False), data)


def encrypted_file(path, cf, stmf, strf, stream_data, string_value):
    p = -3904
    key, o, u = r4_keys(b"user", b"owner", p)
    w = Writer()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>")
    w.obj(3, b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>")
    w.obj(4, stream(b"", stream_data(key, 4)))
    w.obj(5, b"<< /Title " + pdf_string(string_value(key, 5)) + b" >>")
    w.obj(6, b"<< /Filter /Standard /V 4 /R 4 /P %d " % p + b"/O " + pdf_string(o) + b" /U " + pdf_string(u)
             + b" /CF " + cf + (b" /StmF " + stmf if stmf else b"") + (b" /StrF " + strf if strf else b"") + b" >>")
    w.write(path, b"/Root 1 0 R /Info 5 0 R /Encrypt 6 0 R /ID [" + pdf_string(FILE_ID) + pdf_string(FILE_ID) + b"]")


def crypted():
    text = content(b"Mixed crypt filters") * 2
    encrypted_file(
        "mixed-crypt.pdf",
        b"<< /StdCF << /Type /CryptFilter /CFM /AESV2 /AuthEvent /DocOpen >> "
        b"/StrCF << /Type /CryptFilter /CFM /V2 /Length 16 >> >>",
        b"/StdCF", b"/StrCF",
        lambda key, num: aes_encrypt(key, num, text),
        lambda key, num: rc4_encrypt(key, num, b"Mixed title"))
    encrypted_file(
        "huge-cf-length.pdf",
        b"<< /StdCF << /CFM /AESV2 /Length 4294967296 >> >>", b"/StdCF", b"/StdCF",
        lambda key, num: aes_encrypt(key, num, text),
        lambda key, num: aes_encrypt(key, num, b"title"))
    encrypted_file(
        "short-aes.pdf",
        b"<< /StdCF << /CFM /AESV2 /Length 16 >> >>", b"/StdCF", b"/StdCF",
        lambda key, num: aes_encrypt(key, num, text)[:20],
        lambda key, num: bytes(range(8)))
    encrypted_file(
        "identity-default.pdf",
        b"<< /StdCF << /CFM /AESV2 /Length 16 >> >>", None, b"/StdCF",
        lambda key, num: text,
        lambda key, num: aes_encrypt(key, num, b"Strings under StdCF"))


if __name__ == "__main__":
    what = sys.argv[1:] or ["base", "pagetree", "cycles", "catalog", "crypted"]
    for name in what:
        globals()[name]()
