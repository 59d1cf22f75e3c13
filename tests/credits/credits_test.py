#!/usr/bin/env python3
"""The credits check: the table covers what the desktop binary links and what the browser build
bundles, and the check finds a library the table leaves out.

  credits_test.py SOURCE_DIR BINARY
"""
import json
import os
import subprocess
import sys
import tempfile

source, binary = sys.argv[1], sys.argv[2]
tool = [sys.executable, os.path.join(source, "tools", "credits")]
failures = []


def run(*args):
    return subprocess.run(tool + list(args), capture_output=True, text=True)


def expect(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


with open(os.path.join(source, "dist", "credits.json"), encoding="utf-8") as f:
    table = json.load(f)

with tempfile.TemporaryDirectory() as tmp:
    r = run("check-desktop", binary)
    expect(r.returncode == 0, "every library the built binary links or opens is credited" + r.stderr)

    # The same table without SDL_ttf: the binary links it, so the check fails and names it.
    cut = dict(table, parts=[p for p in table["parts"] if p["name"] != "SDL_ttf"])
    assert len(cut["parts"]) == len(table["parts"]) - 1
    cut_path = os.path.join(tmp, "cut.json")
    with open(cut_path, "w", encoding="utf-8") as f:
        json.dump(cut, f)
    r = run("--table", cut_path, "check-desktop", binary)
    expect(r.returncode == 1 and "libSDL2_ttf-2.0.so.0" in r.stderr and r.stderr.count("\n") == 1,
           "a linked library left out of the table fails the check, named: " + r.stderr.strip())

    # The browser's link line, as CMake writes it for Makefiles and for Ninja.
    web_libs = "/p/lib/libSDL2.a /p/lib/libSDL2_image.a /p/lib/libSDL2_mixer.a /p/lib/libSDL2_ttf.a " \
               "/p/lib/libfreetype.a /p/lib/libsqlite3.a ../libtapalong_engine.a"
    make_dir = os.path.join(tmp, "make")
    os.makedirs(os.path.join(make_dir, "CMakeFiles", "tapalong.dir"))
    with open(os.path.join(make_dir, "CMakeFiles", "tapalong.dir", "link.txt"), "w") as f:
        f.write(f"em++ -O2 main.o -o emcc-out/tapalong.js {web_libs} /p/lib/libwebp.a\n")
    r = run("check-web", make_dir)
    expect(r.returncode == 1 and "libwebp.a" in r.stderr and "libSDL2.a" not in r.stderr,
           "a bundled library left out of the table fails the web check, named: " + r.stderr.strip())
    ninja_dir = os.path.join(tmp, "ninja")
    os.makedirs(ninja_dir)
    with open(os.path.join(ninja_dir, "build.ninja"), "w") as f:
        f.write("build emcc-out/tapalong.js: CXX_EXECUTABLE_LINKER__tapalong_Release main.o | x\n"
                f"  FLAGS = -O2\n  LINK_LIBRARIES = {web_libs}\n  TARGET_FILE = emcc-out/tapalong.js\n\n"
                "build other: phony /p/lib/libnotlinked.a\n")
    r = run("check-web", ninja_dir)
    expect(r.returncode == 0, "the browser's libraries from a Ninja build are all credited " + r.stderr)

    # The real browser build, when this tree has one.
    web_tree = os.path.join(source, "build-web", ".cmake")
    if os.path.exists(os.path.join(web_tree, "build.ninja")):
        r = run("check-web", web_tree)
        expect(r.returncode == 0, "every library of the browser build in build-web/ is credited " + r.stderr)

    r = run("check-copyright", os.path.join(source, "debian", "copyright"))
    expect(r.returncode == 0, "debian/copyright is made from the table " + r.stderr)

sys.exit(1 if failures else 0)
