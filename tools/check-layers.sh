#!/usr/bin/env bash
# Checks every quoted include against the layer rules of the tree: which folder may include which, and that no
# dialog or request includes its owner.
# Prints each include that breaks a rule (file, line, the edge) and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Folder (longest prefix wins) → folders its files may include besides their own folder. "*" is anything.
rules() {
    case "$1" in
    host/*) echo "host/ platform/" ;;
    platform/*) echo "platform/" ;;
    ipc/wire/*) echo "ipc/wire/" ;;
    pageapi/values/*) echo "pageapi/values/ platform/" ;;
    hostsim/*) echo "hostsim/ host/ platform/ ipc/wire/ pageapi/values/" ;;
    stubs/*) echo "stubs/ host/ ipc/wire/ hostsim/control/" ;;
    module/*) echo "module/ host/ platform/" ;;
    ipc/*) echo "ipc/ module/ host/ platform/" ;;
    gate/*) echo "gate/ ipc/ module/ host/ platform/" ;;
    access/*) echo "access/ gate/ ipc/ module/ host/ platform/" ;;
    pageapi/*) echo "pageapi/ gate/ module/ ipc/wire/ host/ platform/" ;;
    entry/*) echo "entry/ pageapi/ access/ gate/ ipc/ module/ host/ platform/" ;;
    library/*) echo "*" ;;
    # A host sees what a host has, and the simulated host's controls.
    examples/*) echo "host/ platform/ hostsim/control/" ;;
    tests/* | bench/* | fuzz/* | demo/*)
        echo "tests/support/ hostsim/control/ library/ entry/ pageapi/ access/ gate/ ipc/ module/ host/ platform/ $(dirname "$1")/" ;;
    *) echo "*" ;;
    esac
}

# The one documented upward edge: the module context owns the cloud-kit proxy.
exception() { [[ "$1" == "module/ksartoentrycontext.cpp" && "$2" == "ipc/ksartonimbekapiproxy.h" ]]; }

# A dialog never includes the manager that owns it, and a request never includes its owner: they answer
# through signals. Prints the headers a file may not include for that reason.
owner_headers() {
    case "$1" in
    gate/dialogs/*) echo "gate/kusercertificationmanager.h" ;;
    access/dialogs/*) echo "access/ksartoentryaitips.h" ;;
    entry/kplugnloadwidget.*) echo "entry/ksartoentrymgr.h entry/ksartoentrymgr_p.h" ;;
    *request.h | *request.cpp) request_owners "$1" ;;
    esac
}

# The owners of a request: the header of each module file that creates a class its header declares (for a
# class split by concern, ksartoentrymgr_trigger.cpp, the class's header).
request_owners() {
    local header="${1%.*}.h" class creator owner
    [[ -f "$header" ]] || return 0
    sed -nE 's/^class +([A-Za-z_][A-Za-z0-9_]*)( +final)? *(:.*|\{.*)?$/\1/p' "$header" | while IFS= read -r class; do
        while IFS= read -r creator; do
            owner="${creator%.*}.h"
            [[ -f "$owner" ]] || owner="${creator%_*}.h"
            if [[ -f "$owner" && "$owner" != "$header" ]]; then echo "$owner"; fi
        done < <(git grep -l --untracked -E "(new +|make_unique<)([A-Za-z_][A-Za-z0-9_]*::)*$class\b" -- '*.h' '*.cpp' \
                     ':!tests/' ':!bench/' ':!fuzz/' ':!demo/' ':!hostsim/' ':!stubs/' ':!library/' || true)
    done | sort -u
}

bad=0
while IFS= read -r file; do
    allowed="$(rules "$file")"
    [[ "$allowed" == "*" ]] && continue
    owners=" $(owner_headers "$file" | tr '\n' ' ') "
    while IFS=: read -r line target; do
        if [[ "$target" == ../* ]]; then
            echo "$file:$line: includes \"$target\": write includes from the repository root"
            bad=1
            continue
        fi
        path="$target"
        [[ "$target" != */* ]] && path="$(dirname "$file")/$target"
        if [[ "$owners" == *" $path "* ]]; then
            echo "$file:$line: includes \"$target\": it answers its owner through signals, never by including it"
            bad=1
            continue
        fi
        [[ "$target" != */* ]] && continue # same folder, or a generated or system header
        ok=0
        for prefix in $allowed; do
            [[ "$target" == "$prefix"* ]] && ok=1 && break
        done
        if ((!ok)) && ! exception "$file" "$target"; then
            echo "$file:$line: includes \"$target\": ${file%%/*}/ may not include $(dirname "$target")/"
            bad=1
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
             sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
exit $bad
