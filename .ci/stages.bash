# The stage runner .ci/run uses (sourced, not run).
#
#   stage NAME [after STAGE...] -- COMMAND [ARG...]
#       starts COMMAND in the background once every STAGE named after `after` has passed (at once
#       when none is named), standard input from /dev/null, its output into $CI_LOGS/NAME.log;
#       prints one line when it ends. A stage whose STAGE failed does not run and counts as failed.
#   finish [STAGE...]
#       waits for every stage, prints each one's time, the log of each failed one, then the logs of
#       the STAGEs given (the README's test command's, so the run's output ends with CTest's
#       summary), and returns 1 when any stage failed.

CI_LOGS=${CI_LOGS:-$PWD/ci-logs}
rm -rf "$CI_LOGS"
mkdir -p "$CI_LOGS"
ci_t0=$(date +%s)
ci_stages=()

ci_now() { echo $(($(date +%s) - ci_t0)); }

stage() {
    local name=$1 deps=()
    shift
    if [ "${1:-}" = after ]; then
        shift
        while [ $# -gt 0 ] && [ "$1" != -- ]; do
            deps+=("$1")
            shift
        done
    fi
    [ "${1:-}" = -- ] || { echo "ci: stage $name: expected -- before its command" >&2; exit 2; }
    shift
    ci_stages+=("$name")
    (
        local d start rc=0
        for d in "${deps[@]}"; do
            while [ ! -e "$CI_LOGS/$d.rc" ]; do sleep 1; done
            if [ "$(cat "$CI_LOGS/$d.rc")" != 0 ]; then
                echo "not run: $d failed" >"$CI_LOGS/$name.log"
                echo "- - $(ci_now)" >"$CI_LOGS/$name.time"
                echo "not run" >"$CI_LOGS/$name.rc"
                echo "ci: $name not run ($d failed)"
                exit 0
            fi
        done
        start=$(ci_now)
        "$@" >"$CI_LOGS/$name.log" 2>&1 </dev/null || rc=$?
        echo "$start $(($(ci_now) - start)) $(ci_now)" >"$CI_LOGS/$name.time"
        echo "$rc" >"$CI_LOGS/$name.rc.part" && mv "$CI_LOGS/$name.rc.part" "$CI_LOGS/$name.rc"
        if [ "$rc" = 0 ]; then
            echo "ci: $name passed in $(($(ci_now) - start)) s (at $(ci_now) s)"
        else
            echo "ci: $name FAILED (exit $rc) after $(($(ci_now) - start)) s (at $(ci_now) s)"
        fi
    ) &
}

finish() {
    wait
    local name failed=()
    echo
    echo "ci: stage            start    took     end   result   (seconds from the run's start)"
    for name in "${ci_stages[@]}"; do
        local rc t
        rc=$(cat "$CI_LOGS/$name.rc" 2>/dev/null || echo "no result")
        read -r -a t <"$CI_LOGS/$name.time" 2>/dev/null || t=(- - -)
        printf 'ci: %-14s %7s %7s %7s   %s\n' "$name" "${t[0]}" "${t[1]}" "${t[2]}" \
            "$([ "$rc" = 0 ] && echo passed || echo "FAILED ($rc)")"
        [ "$rc" = 0 ] || failed+=("$name")
    done
    echo "ci: all stages in $(ci_now) s on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); logs in $CI_LOGS"
    local last=" $* "
    for name in "${failed[@]}"; do
        [[ $last == *" $name "* ]] && continue
        echo
        echo "ci: ===== log of the failed stage $name ====="
        cat "$CI_LOGS/$name.log"
    done
    for name in "$@"; do
        echo
        echo "ci: ===== log of $name ====="
        cat "$CI_LOGS/$name.log"
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "ci: FAILED: ${failed[*]}"
        return 1
    fi
}
