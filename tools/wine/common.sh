# Shared by the Wine scripts: the environment every Wine run of the project uses.
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# start_xvfb FILE: starts a private Xvfb, exports DISPLAY, writes its pid to FILE. Every Wine
# process with a window is one X client: room for 512 (benchmarks run ~300 processes).
start_xvfb() {
    local pidfile=$1 fifo dfile
    dfile=$(mktemp)
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset -maxclients 512 9>"$dfile" >/dev/null 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 400); do
        [ -s "$dfile" ] && break
        sleep 0.05
    done
    if [ ! -s "$dfile" ]; then
        echo "Xvfb did not start" >&2
        rm -f "$dfile"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$dfile")"
    rm -f "$dfile"
}

stop_xvfb() {
    local pidfile=$1
    [ -f "$pidfile" ] || return 0
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
}

# use_codepage DIR CP: sets CP_ENV, the environment (for `env`) whose glibc locale
# gives Wine that ANSI code page. Kept out of this shell, which has no such locale.
use_codepage() {
    local dir=$1 cp=$2
    case "$cp" in
        936)  CP_ENV=(LOCPATH="$dir/locale" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8) ;;
        1252) CP_ENV=(LANG=C.UTF-8 LC_ALL=C.UTF-8) ;;
        *) echo "unknown code page $cp" >&2; return 1 ;;
    esac
}

# private_prefix PREPARED DIR: copies the prepared prefix to DIR/prefix whose
# "My Documents" is the fresh folder DIR/docs and whose other shell folders are
# DIR/home (the prepared prefix links them to the home it was made in).
private_prefix() {
    local prepared=$1 dir=$2 user_dir link
    cp -a "$prepared" "$dir/prefix"
    mkdir -p "$dir/docs" "$dir/home"
    for user_dir in "$dir"/prefix/drive_c/users/*; do
        [ "$(basename "$user_dir")" = Public ] && continue
        for link in "$user_dir"/*; do
            [ -L "$link" ] || continue
            rm -f "$link"
            if [ "$(basename "$link")" = Documents ]; then ln -s "$dir/docs" "$link"; else ln -s "$dir/home" "$link"; fi
        done
    done
}

# add_wine_fonts PREFIX: puts Wine's Marlett into the prefix's C:\windows\Fonts.
# Debian's Wine 8 resolves its own font folder to that folder, where nothing
# installs them; without Marlett the caption buttons that Wine draws on frames
# show the letters "0 1 r" instead of their symbols. Idempotent.
add_wine_fonts() {
    local fonts="$1/drive_c/windows/Fonts" src=/usr/share/wine/fonts/marlett.ttf
    [ -f "$fonts/marlett.ttf" ] && return 0
    if [ ! -f "$src" ]; then
        echo "$src not found: caption buttons will show letters" >&2
        return 0
    fi
    mkdir -p "$fonts"
    cp "$src" "$fonts/"
}
