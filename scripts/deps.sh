# Installs what the build, the tests and the program need, where it is missing.
# Sourced by ./run, ./test and ./bench.
pyx_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev zlib1g-dev fonts-dejavu-core xvfb xauth)
# What building the Debian package and checking the installed files take (./package, ./test).
pyx_package_tools=(dpkg-dev file desktop-file-utils appstream man-db lintian)

pyx_install_deps() {
    local missing=()
    local p
    for p in "${pyx_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Configures and builds into build dir $1 with build type $2 and extra CMake arguments.
pyx_build() {
    local dir=$1 type=$2
    shift 2
    cmake -S "$pyx_root" -B "$pyx_root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null || return 1
    cmake --build "$pyx_root/$dir" -j "$(nproc)"
}
