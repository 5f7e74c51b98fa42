#!/usr/bin/env bash
# Builds the Windows downloads: the win64 preset (MinGW-w64, static, the
# Win32 backend) in build-win64/, then
#   build-win64/vantorel-<version>-win64.zip        vantorel.exe and vantorel-cli.exe,
#                                                   stripped, README-Windows.txt, LICENSE.txt
#   build-win64/vantorel-<version>-win64-setup.exe  the same behind an NSIS installer
# and fails if either program imports a DLL that Windows does not ship: a
# player gets the zip alone, with no MinGW or C++ runtime beside it. Prints
# the size of each program as the zip holds it, and fails when one is above
# 1 MB.
# Needs mingw-w64 and nsis (scripts/deps.sh ci). The Windows leg of the
# real-display suite (scripts/windows-test.sh) runs what this makes.
set -euo pipefail
cd "$(dirname "$0")/.."

triple=x86_64-w64-mingw32
for tool in "$triple-objdump" "$triple-strip" makensis; do
    command -v "$tool" >/dev/null || { echo "package-windows: $tool is missing (scripts/deps.sh ci)" >&2; exit 1; }
done

dir=build-win64
cmake --preset win64
cmake --build --preset win64

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
[[ -n $version ]] || { echo "package-windows: no project version in $dir/CMakeCache.txt" >&2; exit 1; }
name=vantorel-$version-win64
stage=$dir/package/$name
rm -rf "$dir/package" "$dir/$name.zip" "$dir/$name-setup.exe"
mkdir -p "$stage"

"$triple-strip" -o "$stage/vantorel.exe" "$dir/src/vantorel.exe"
"$triple-strip" -o "$stage/vantorel-cli.exe" "$dir/src/cli/vantorel-cli.exe"
# Windows line ends, so that every Notepad shows the texts as lines.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' data/windows/README-Windows.txt >"$stage/README-Windows.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"

# The DLLs every 64-bit Windows has in System32, by the names the programs
# import them (case aside). A MinGW runtime (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll) or any other library is not
# among them.
allowed=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
          shell32.dll shlwapi.dll user32.dll uxtheme.dll windowscodecs.dll "
status=0
for exe in "$stage/vantorel.exe" "$stage/vantorel-cli.exe"; do
    imports=$("$triple-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    [[ -n $imports ]] || { echo "package-windows: $exe: objdump found no imports" >&2; status=1; }
    for dll in $imports; do
        if [[ $allowed != *" $dll "* ]]; then
            echo "package-windows: $(basename "$exe") imports $dll, which Windows does not ship" >&2
            status=1
        fi
    done
    echo "$(basename "$exe") imports: $(echo $imports)"
done
[[ $status -eq 0 ]] || exit "$status"

# Their sizes as the zip holds them, each at most 1 MB (1,048,576 bytes).
# std::filesystem, which drags the C++ library's locale and stream machinery
# along (about 600 KB), and std::to_chars for doubles (about 170 KB) once took
# them past it; the programs use core/files.h and core/numbertext.h instead.
# A program above the limit has brought something of the kind back: the
# linker's map (-Wl,-Map) names what pulled it in.
limit=1048576
for exe in "$stage/vantorel.exe" "$stage/vantorel-cli.exe"; do
    size=$(stat -c %s "$exe")
    if ((size > limit)); then
        echo "package-windows: $(basename "$exe") is $size bytes, $((size - limit)) above the limit of $limit" >&2
        status=1
    else
        echo "$(basename "$exe"): $size bytes (limit: $limit)"
    fi
done
[[ $status -eq 0 ]] || exit "$status"

# The zip holds one folder, so that "Extract All" gives the programs a
# folder of their own.
(cd "$dir/package" && cmake -E tar cf "../$name.zip" --format=zip "$name")
listed=$(cmake -E tar tf "$dir/$name.zip" | grep -v '/$' | sort | tr '\n' ' ')
expected="$name/LICENSE.txt $name/README-Windows.txt $name/vantorel-cli.exe $name/vantorel.exe "
[[ $listed == "$expected" ]] || { echo "package-windows: the zip holds $listed, not $expected" >&2; exit 1; }

makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$dir/$name-setup.exe" \
    -DICON="$PWD/data/icons/io.github.vantorel.Vantorel.ico" data/windows/vantorel.nsi

echo "package-windows: $dir/$name.zip and $dir/$name-setup.exe are ready"
