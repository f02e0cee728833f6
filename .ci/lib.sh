# What the jobs of .ci/jobs share: fresh roots of a Debian release, the
# README's blocks, the source tree, and what one job makes and others use
# (the native build, the built packages), made once per run whoever asks first.
# Sourced by .ci/run; every job runs with $work, the run's scratch folder,
# $logs, its folder of logs, and the top of the source tree as its current folder.

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# refused ARCH COMPILER MESSAGE: citizen_viewer does not compile for ARCH
# with COMPILER, and the layout checks say why.
refused() {
    local status=0
    "$2" -std=c++20 -fsyntax-only citizen_viewer/main.cpp 2>"$work/refused-$1.log" || status=$?
    [[ $status -ne 0 ]] && grep -qF "$3" "$work/refused-$1.log" || {
        cat "$work/refused-$1.log"
        fail "citizen_viewer built for $1, or stopped for another reason"
    }
    echo "$1 refused: $3"
}

# project_version: the version of the CMake project, MAJOR.MINOR.PATCH.
project_version() {
    awk '/^ *VERSION / { print $2; exit }' CMakeLists.txt
}

# check_version EXE: the version resource of a Windows program, read back:
# the project's version, the NAME line of the program's manual page and the
# copyright of LICENSE, in a US English, Unicode string table.
check_version() {
    local name rc description version
    version=$(project_version)
    name=$(basename "$1" .exe)
    rc=$(x86_64-w64-mingw32-windres -i "$1" -O rc | sed 's/^ *//')
    description=$(sed -n "s/^$name \\\\- //p" "$name/$name.1")
    for line in "FILEVERSION ${version//./, }, 0" "PRODUCTVERSION ${version//./, }, 0" 'BLOCK "040904B0"' \
        "VALUE \"FileVersion\", \"$version.0\"" "VALUE \"ProductVersion\", \"$version.0\"" \
        'VALUE "ProductName", "citizen-tools"' "VALUE \"FileDescription\", \"$description\"" \
        "VALUE \"InternalName\", \"$name\"" "VALUE \"OriginalFilename\", \"$name.exe\"" \
        "VALUE \"LegalCopyright\", \"$(grep -m 1 '^Copyright ' LICENSE)\"" 'VALUE "Translation", 0x409, 1200'; do
        grep -qxF "$line" <<<"$rc" || fail "$(basename "$1"): no '$line' in its version resource"
    done
    echo "$(basename "$1"): version $version.0, \"$description\""
}

# readme_block N: the Nth shell block of README.md, as a user would paste it.
readme_block() {
    awk -v n="$1" '/^```sh$/ { k++; inside = (k == n); next } /^```$/ { inside = 0 } inside' README.md
}

# readme_listing: what README.md shows citizen_viewer printing over the sample.
readme_listing() {
    awk '/^## citizen_viewer/ { section = 1 } section && /^```$/ { if (inside) exit; inside = 1; next } inside' README.md
}

# copy_source DIR: the source tree as it stands, tracked and new files alike,
# without what git ignores (build folders, package leftovers).
copy_source() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
        tar --null -T - -cf - | tar -xf - -C "$1"
}

# once NAME COMMAND...: runs COMMAND the first time any job asks for NAME in
# this run, with its output in logs/NAME.log; later callers wait for it and
# get its outcome. Its tail is shown when it failed.
once() {
    local name=$1 status=0
    shift
    mkdir -p "$work/once"
    exec {lock}>"$work/once/$name.lock"
    flock "$lock"
    if [[ ! -e $work/once/$name.status ]]; then
        echo "making $name (log: logs/$name.log)"
        # Not in a tested context, so that the first failing step stops it.
        set +e
        (
            set -e
            "$@"
        ) >"$logs/$name.log" 2>&1 </dev/null
        status=$?
        set -e
        echo "$status" >"$work/once/$name.status"
    fi
    status=$(<"$work/once/$name.status")
    exec {lock}>&-
    if [[ $status -ne 0 ]]; then
        tail -n 40 "$logs/$name.log"
        fail "$name (logs/$name.log)"
    fi
}

# base_tarball RELEASE VARIANT [PACKAGE,...] [SOURCES]: path of a minimal root
# of RELEASE made by mmdebstrap, with those packages, made once per run.
# SOURCES "main" leaves out the security suite, which builds only some ports.
base_tarball() {
    local name="$1-$2${3:+-${3//,/-}}${4:+-$4}" sources=() options=()
    [[ ${4:-} != main ]] || sources=("deb http://deb.debian.org/debian $1 main"
        "deb http://deb.debian.org/debian $1-updates main")
    # The copy of unstable this CI reaches is served with a Release file past
    # its Valid-Until date. Its signature is still checked; the option stays
    # in the root for its own apt-get update.
    [[ $1 != sid ]] || options=(--aptopt='Acquire::Check-Valid-Until "false"')
    make_tarball() {
        mkdir -p "$work/base"
        mmdebstrap --variant="$2" --mode=root --quiet ${3:+--include="$3"} "${options[@]}" "$1" \
            "$work/base/$name.tar" "${sources[@]}"
    }
    once "$name" make_tarball "$@" >&2
    echo "$work/base/$name.tar"
}

# new_root RELEASE VARIANT DIR [PACKAGE,...] [SOURCES]: DIR becomes a fresh root of its own.
new_root() {
    local tarball
    tarball=$(base_tarball "$1" "$2" "${4:-}" "${5:-}")
    mkdir -p "$3"
    tar --numeric-owner -xf "$tarball" -C "$3"
    cp /etc/resolv.conf "$3/etc/resolv.conf"
}

# mounted DIR COMMAND...: COMMAND with /proc and /dev mounted in the root DIR.
# The mounts belong to a mount namespace of the command's own, so they go
# with it however it ends.
mounted() {
    unshare --mount --propagation private -- sh -euc '
        mount -t proc proc "$1/proc"
        mount --rbind /dev "$1/dev"
        shift
        exec "$@"' mounted "$@"
}

# in_root DIR [--user NAME] COMMAND: COMMAND, a shell command, run in the
# root DIR, as root or as NAME, with a clean environment.
in_root() {
    local dir=$1 user=root home=/root
    shift
    if [[ $1 == --user ]]; then
        user=$2 home=/home/$2
        shift 2
    fi
    mounted "$dir" chroot --userspec="$user:$user" "$dir" /usr/bin/env -i HOME="$home" USER="$user" \
        LOGNAME="$user" TERM=dumb LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/sh -euc "$1"
}

# add_builder DIR: an ordinary user, builder, to build as, as Debian's build daemons do.
add_builder() {
    in_root "$1" 'useradd --create-home --shell /bin/sh builder'
}

# native_build: path of a build of this machine's programs and test suite, made once per run.
native_build() {
    build_native() {
        cmake -S . -B "$work/native" >/dev/null
        cmake --build "$work/native" -j"$(nproc)"
        # The first listing writes the test list that jobs running the suite side by side share.
        ctest --test-dir "$work/native" -N
    }
    once native build_native >&2
    echo "$work/native"
}

# registered_tests: how many tests the suite has.
registered_tests() {
    ctest --test-dir "$(native_build)" -N | awk '/^Total Tests:/ { print $3 }'
}

# package_build RELEASE [ARCH]: path of a folder holding the source package and
# the binary packages built for ARCH (default: this machine's), the way
# Debian's build daemons build: in a fresh root of RELEASE with only the build
# dependencies, by an ordinary user. Its build.log is the whole build's output.
# A native build runs the test suite; a cross build is -Pcross,nocheck.
package_build() {
    local release=$1 arch=${2:-}
    local out="$work/package-$release${arch:+-$arch}"
    build_package() {
        local root="$out.root" profiles= status=0 sources= toolchain
        # A multiarch root needs one C library version for all its
        # architectures, and bookworm's security suite no longer builds mips64el.
        [[ $arch != mips64el ]] || sources=main
        new_root "$release" buildd "$root" "" "$sources"
        mkdir -p "$root/build/citizen-tools"
        copy_source "$root/build/citizen-tools"
        if [[ -n $arch ]]; then
            # As sbuild sets up a cross build: the host architecture's packages
            # beside the native ones, its cross toolchain and its C library.
            # Unstable has no crossbuild-essential-loong64: its compiler is
            # named instead.
            profiles=cross,nocheck
            toolchain=crossbuild-essential-$arch
            [[ $arch != loong64 ]] || toolchain=g++-loongarch64-linux-gnu
            in_root "$root" "dpkg --add-architecture $arch && apt-get update -q &&
                apt-get install -y -q --no-install-recommends $toolchain libc6-dev:$arch"
        fi
        in_root "$root" "apt-get update -q && cd /build/citizen-tools &&
            apt-get build-dep -y -q --no-install-recommends ${arch:+-a $arch} ${profiles:+-P $profiles} ./"
        add_builder "$root"
        in_root "$root" 'chown -R builder:builder /build'
        in_root "$root" --user builder "cd /build/citizen-tools &&
            ${profiles:+DEB_BUILD_OPTIONS=nocheck} dpkg-buildpackage -us -uc ${arch:+-a $arch -b} \
            ${profiles:+-P$profiles}" >"$root/build.log" 2>&1 || status=$?
        cp "$root/build.log" "$logs/package-$release${arch:+-$arch}.build.log"
        [[ $status -eq 0 ]] || { tail -n 60 "$root/build.log"; return 1; }
        mkdir -p "$out"
        cp "$root/build.log" "$root"/build/citizen-tools?* "$out/"
        ls -l "$out"
    }
    once "package-$release${arch:+-$arch}" build_package >&2
    echo "$out"
}

# suite_in_root DIR SETUP: the native suite built in the root DIR and run
# there, both by builder, after the shell commands SETUP (which export what
# the suite runs: the programs, their emulator). Every test must pass, and as
# an ordinary user the unreadable-file case runs too: none may be skipped.
suite_in_root() {
    local log="$work/suite-$(basename "$1").log" summary
    summary="100% tests passed, 0 tests failed out of $(registered_tests)"
    cat >"$1/build/suite.sh" <<SUITE
$2
cd /build/citizen-tools
cmake -S . -B /tmp/suite >/dev/null
cmake --build /tmp/suite -j$(nproc) >/dev/null
ctest --test-dir /tmp/suite --output-on-failure -j$(nproc)
SUITE
    in_root "$1" --user builder 'sh -eu /build/suite.sh' | tee "$log"
    grep -qxF "$summary" "$log" || fail "the suite in $(basename "$1") did not pass every test"
    ! grep -E 'Skipped|did not run' "$log" || fail "the suite in $(basename "$1") skipped a test"
    echo "the suite in $(basename "$1"): $summary, none skipped"
}
