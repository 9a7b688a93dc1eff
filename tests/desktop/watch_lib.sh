# Shared by the tests and the measurement of ./kurs run --watch: a copy of the project to change,
# the watch started in it, and the wait for a new program to take over.

# The source tree less what builds, runs and installs leave in it.
copy_project() {
  local from="$1" to="$2"
  mkdir -p "$to"
  tar -C "$from" --exclude=./build --exclude=./out --exclude=./run --exclude=./.git \
    --exclude=node_modules -cf - . | tar -C "$to" -xf - || fail "cannot copy the project"
}

# Starts ./kurs run <lesson> --watch in `project` as the program of lib.sh (its output in
# $WORK/watch.out and .err).
start_watch() {
  local project="$1" lesson="$2"
  timeout 170 bash "$project/kurs" run "$lesson" --watch </dev/null >"$WORK/watch.out" 2>"$WORK/watch.err" &
  PROGRAM_PID=$!
  STARTED_PIDS+=($PROGRAM_PID)
}

# Waits until the n-th new program has shown its first picture: it says so when it went on live.
wait_for_takeover() {
  local n="$1" seconds="${2:-60}"
  wait_until "$seconds" sh -c "[ \"\$(grep -c 'live from here' '$WORK/watch.err')\" -ge $n ]"
}
