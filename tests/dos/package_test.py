#!/usr/bin/env python3
"""texspin-dos.zip holds TEXSPIN.EXE and S_BRIVEL.PCX as built and committed, and a README.TXT
whose every line ends in CR LF; TEXSPIN.EXE is an MZ file whose header accounts for its size.

    package_test.py ZIP TEXSPIN.EXE TEXTURE
"""
import struct
import sys
import zipfile


def fail(why):
    print(f"FAIL: {why}")
    sys.exit(1)


zip_path, exe_path, texture_path = sys.argv[1:]
with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    if names != ["README.TXT", "S_BRIVEL.PCX", "TEXSPIN.EXE"]:
        fail(f"the zip holds {names}")
    exe = z.read("TEXSPIN.EXE")
    with open(exe_path, "rb") as f:
        if exe != f.read():
            fail("TEXSPIN.EXE in the zip is not the one built")
    with open(texture_path, "rb") as f:
        if z.read("S_BRIVEL.PCX") != f.read():
            fail("S_BRIVEL.PCX in the zip is not the committed texture")
    readme = z.read("README.TXT")
    if not readme or readme.count(b"\n") != readme.count(b"\r\n") or not readme.endswith(b"\r\n"):
        fail("README.TXT has lines that do not end in CR LF")
    readme.decode("ascii")  # DOS shows plain ASCII

magic, last, pages, relocations, header = struct.unpack_from("<2sHHHH", exe)
size = (pages - 1) * 512 + (last or 512)
if magic != b"MZ" or relocations != 0 or header != 2 or size != len(exe):
    fail(f"TEXSPIN.EXE's MZ header does not fit its {len(exe)} bytes")
print(f"texspin-dos.zip: TEXSPIN.EXE ({len(exe)} bytes), S_BRIVEL.PCX, README.TXT (CR LF)")
