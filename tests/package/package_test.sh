#!/usr/bin/env bash
# Checks the installed files as a desktop and a packager see them.
#   package_test.sh install BUILD_DIR VERSION   cmake --install under two prefixes, one with DESTDIR
#   package_test.sh deb BUILD_DIR VERSION       the Debian package that CPack makes, unpacked
# Exits 77 (skipped) when a tool that the check needs is missing.
set -euo pipefail
mode=$1 build=$2 version=$3

for tool in desktop-file-validate appstreamcli man file readelf dpkg-deb dpkg-shlibdeps lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (./test installs it with the Debian packages it needs)"
        exit 77
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The program must not read or write the profile of whoever runs the tests.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
unset U3_APP_DATA_PATH APPDATA
mkdir -p "$HOME"

# check_tree PREFIX: everything that an installation under PREFIX must hold.
check_tree() {
    local prefix=$1
    local exe=$prefix/bin/pyxwell
    local desktop=$prefix/share/applications/de.pyxwell.pyxwell.desktop
    local metainfo=$prefix/share/metainfo/de.pyxwell.pyxwell.metainfo.xml
    local manpage=$prefix/share/man/man1/pyxwell.1.gz
    local f before=$failures
    for f in "$exe" "$desktop" "$metainfo" "$manpage"; do
        [ -f "$f" ] || fail "$f is missing"
    done
    [ $failures -eq "$before" ] || return 0

    local out
    out=$("$exe" --version) || fail "pyxwell --version exits with $?"
    [ "$out" = "Pyxwell $version" ] || fail "pyxwell --version prints '$out'"
    local help
    help=$("$exe" --help) || fail "pyxwell --help exits with $?"
    [[ $help == "Aufruf: pyxwell "* ]] || fail "pyxwell --help begins '${help%%$'\n'*}'"

    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    grep -qx 'Exec=pyxwell %f' "$desktop" || fail "Exec of $desktop is not 'pyxwell %f'"
    grep -qx 'MimeType=application/octet-stream;' "$desktop" ||
        fail "$desktop is not offered for every file"
    local icon
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    local size
    for size in 16 32 48 64 128 256; do
        f=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
        [[ $(file -b "$f") == "PNG image data, $size x $size,"* ]] ||
            fail "$f is not a $size x $size PNG: $(file -b "$f")"
    done
    f=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
    [[ $(file -b "$f") == "SVG "* ]] || fail "$f is not an SVG image: $(file -b "$f")"

    appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/as.log" 2>&1 ||
        fail "appstreamcli rejects $metainfo: $(cat "$scratch/as.log")"
    grep -q '<launchable type="desktop-id">de.pyxwell.pyxwell.desktop</launchable>' "$metainfo" ||
        fail "$metainfo does not launch the installed desktop file"
    # Under /usr the AppStream tools also check the record against the desktop file and icons.
    if [[ $prefix == */usr ]]; then
        appstreamcli validate-tree --no-net --pedantic "${prefix%/usr}" >"$scratch/as.log" 2>&1 ||
            fail "appstreamcli rejects the tree under ${prefix%/usr}: $(cat "$scratch/as.log")"
    fi
    local release
    release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
    [ "$release" = "$version" ] || fail "newest release in $metainfo is '$release', the program is $version"

    # Each option of --help and each variable that places the profile is in the page.
    local page
    page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$manpage" 2>"$scratch/man.log") ||
        fail "man cannot show $manpage"
    [ ! -s "$scratch/man.log" ] || fail "man warns about $manpage: $(cat "$scratch/man.log")"
    local word
    for word in $(grep -oE -- '(^|\s)--?[a-z-]*' <<<"$help") U3_APP_DATA_PATH APPDATA \
        XDG_CONFIG_HOME .config/pyxwell/pyxwell.ini .mrk Little-Endian; do
        grep -qF -- "$word" <<<"$page" || fail "$manpage does not mention $word"
    done
}

case $mode in
install)
    # A user's install under a prefix of their own, and a packager's under /usr into DESTDIR.
    cmake --install "$build" --prefix "$scratch/opt/pyxwell" >/dev/null
    check_tree "$scratch/opt/pyxwell"
    DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >/dev/null
    check_tree "$scratch/root/usr"
    leftovers=$(find "$scratch/root" -mindepth 1 -maxdepth 1 ! -name usr)
    [ -z "$leftovers" ] || fail "files outside the prefix: $leftovers"
    # The Debian package's own documents go into the package only.
    [ ! -e "$scratch/opt/pyxwell/share/doc/pyxwell" ] || fail "an install holds the Debian documents"
    ;;
deb)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; fail "cpack -G DEB fails"; exit 1; }
    deb=$(ls "$scratch"/cpack/pyxwell_*.deb)
    [ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] ||
        fail "the package's version is $(dpkg-deb -f "$deb" Version)"
    # The dependencies come from the libraries the program links.
    depends=$(dpkg-deb -f "$deb" Depends)
    names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
    for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
        grep -qxF "$lib" <<<"$names" || fail "Depends '$depends' lacks $lib"
    done
    dpkg -x "$deb" "$scratch/root"
    check_tree "$scratch/root/usr"
    # Stripping must keep the version note that the about box reads.
    notes=$(readelf -n "$scratch/root/usr/bin/pyxwell")
    [[ $notes == *"Pyxwell "* ]] || fail "the packaged program has lost its version note"
    # The licence in Debian's machine-readable form, and a changelog whose newest entry is
    # this version.
    docs=$scratch/root/usr/share/doc/pyxwell
    if [ -f "$docs/copyright" ] && [ -f "$docs/changelog.Debian.gz" ]; then
        head -n 1 "$docs/copyright" |
            grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
            fail "$docs/copyright is not in the machine-readable format"
        grep -qx 'License: GPL-3+' "$docs/copyright" || fail "$docs/copyright does not name GPL-3+"
        entry=$(gzip -dc "$docs/changelog.Debian.gz" | sed -n '1s/^pyxwell (\([^)]*\)).*/\1/p')
        [ "$entry" = "$version-1" ] ||
            fail "newest entry of changelog.Debian.gz is '$entry', the package is $version-1"
    else
        fail "$docs lacks copyright or changelog.Debian.gz"
    fi
    # Warnings name what a package in Debian's own archive would have to do (close a bug at
    # its first upload); errors are faults of any package.
    lintian "$deb" >"$scratch/lintian.log" 2>&1 || true
    ! grep -q '^E: ' "$scratch/lintian.log" || fail "lintian finds errors: $(grep '^E: ' "$scratch/lintian.log")"
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac

[ $failures -eq 0 ] || exit 1
echo "$mode: all checks passed"
