#!/usr/bin/env bash
# The layers include only downward: a source sees the headers of its own layer and of
# the layers it links through the build's folders of links, so that an include of a
# layer above does not build. An include that climbs out of its folder by `..`
# ("../app/run.h", "physics/../app/run.h") or names a file by its absolute path goes
# round that: the compiler looks for a quoted include in the including file's own
# folder first, which no include option turns off on every compiler. So no source,
# header or test names its include that way.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
directive='^[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*[<"]'
pattern="$directive(([^>\"]*/)?\\.\\.([/>\"])|/)"

# The pattern itself: what it must refuse and what it must let through.
refused=$'#include "../app/run.h"\n  #  include <../core/state.h>\n#include "physics/../app/run.h"\n#include "platform/web/.."\n#include "/usr/include/SDL2/SDL.h"\n#include_next "../x.h"'
allowed=$'#include "app/run.h"\n#include <vector>\n#include "core/v..h"\n// #include is "../app/run.h" in a comment\nconst char* s = "../x";'
if [ "$(grep -cE "$pattern" <<<"$refused")" -ne "$(wc -l <<<"$refused")" ] ||
   grep -qE "$pattern" <<<"$allowed"; then
    echo "guard: the include pattern itself is wrong"
    exit 1
fi

# A build folder of any name (one with a CMakeCache.txt) holds generated files, not sources.
found=$(find . \( -path ./.git -o -name 'build*' -o -name node_modules \
               -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune -o -type f \
            \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.c' \
               -o -name '*.inc' \) -print |
        xargs -r grep -nE "$pattern" || true)
if [ -n "$found" ]; then
    echo "guard: an include that goes round the layers (by .. or an absolute path):"
    echo "$found"
    exit 1
fi

# The window's library (platform/window/, platform_window) is the one part of platform/
# that sees SDL and the X display; the rest is plain C++ and reaches the window through
# platform/backend.h alone. Only that folder and the tests include its headers.
window_lib='(SDL[A-Za-z0-9_]*|SDL2/[^>"]*|X11/[^>"]*)\.h[>"]'
window_own='platform/window/[^>"]*[>"]'
if [ "$(grep -cE "$directive$window_lib" <<<$'#include <SDL.h>\n#include "SDL_keycode.h"\n#include <SDL2/SDL.h>\n#include <X11/Xlib.h>')" -ne 4 ] ||
   grep -qE "$directive$window_lib" <<<$'#include "platform/sdl_keys.h"\n#include "platform/window/keys.h"' ||
   [ "$(grep -cE "$directive$window_own" <<<$'#include "platform/window/keys.h"\n#include <platform/window/view.h>')" -ne 2 ]; then
    echo "guard: the window include patterns themselves are wrong"
    exit 1
fi
found=$(find platform -path platform/window -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
            -print | xargs -r grep -nE "$directive$window_lib" || true)
if [ -n "$found" ]; then
    echo "guard: SDL or X11 seen by platform/ outside its window library (platform/window/):"
    echo "$found"
    exit 1
fi
found=$(find . \( -path ./.git -o -name 'build*' -o -name node_modules -o -path ./platform/window \
               -o -path ./tests -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune -o -type f \
            \( -name '*.cpp' -o -name '*.h' \) -print |
        xargs -r grep -nE "$directive$window_own" || true)
if [ -n "$found" ]; then
    echo "guard: a header of the window's library included outside it and the tests:"
    echo "$found"
    exit 1
fi
echo "guard: no include climbs out of its folder by .. or names an absolute path; only the window's library sees SDL"
