#!/usr/bin/env bash
# Starts the local cloud emulators for the REST backend's tests and stops them on exit.
# Sourced by scripts/test.sh: `emulators_start` exports OSTREL_TEST_FIRESTORE_EMULATOR_HOST,
# OSTREL_TEST_AUTH_EMULATOR_HOST and OSTREL_TEST_FUNCTIONS_EMULATOR_HOST for the emulators that
# came up; where one cannot start, its tests skip and say why (they never pass silently).
# The program's own emulator settings (FIRESTORE_EMULATOR_HOST and friends) are not touched,
# so that every other test keeps the embedded backend.

emulators_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
emulators_dir="$emulators_root/tests/emulators"
emulators_log="$emulators_root/build/emulators"
emulators_pids=()
firestore_jar="/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud-firestore-emulator.jar"
# The access rules of a real project (rules/ACCESS.md); every project of the emulator gets them.
firestore_rules="$emulators_root/rules/firestore.rules"

emulators_note() { echo "emulators: $*"; }

# A loopback port nobody listens on.
emulators_free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Waits until `curl URL` prints something matching PATTERN, at most SECONDS.
emulators_wait_for() {
  local url="$1" pattern="$2" seconds="$3" pid="$4"
  for _ in $(seq 1 $((seconds * 4))); do
    if curl -s -m 2 "$url" 2>/dev/null | grep -q -- "$pattern"; then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

emulators_start_firestore() {
  if [ ! -f "$firestore_jar" ] && command -v dpkg >/dev/null; then
    firestore_jar="$(dpkg -L google-cloud-cli-firestore-emulator 2>/dev/null | grep 'cloud-firestore-emulator\.jar$' | head -1)"
  fi
  if [ -z "$firestore_jar" ] || [ ! -f "$firestore_jar" ]; then
    emulators_note "SKIP Firestore: the emulator JAR (Debian package google-cloud-cli-firestore-emulator) is not installed; the REST conformance tests will be skipped"
    return 0
  fi
  if ! command -v java >/dev/null; then
    emulators_note "SKIP Firestore: no java on PATH; the REST conformance tests will be skipped"
    return 0
  fi
  local port
  port="$(emulators_free_port)" || { emulators_note "SKIP Firestore: no free port"; return 0; }
  # Not in single-project mode: every test uses a project of its own, so tests run in parallel.
  # Tests of the store's own semantics pass the emulator's administrator token (conformance_fixture.cpp).
  setsid java -cp "$firestore_jar" com.google.cloud.datastore.emulator.firestore.CloudFirestore \
    --host=127.0.0.1 --port="$port" --rules="$firestore_rules" >"$emulators_log/firestore.log" 2>&1 </dev/null &
  local pid=$!
  emulators_pids+=("$pid")
  if emulators_wait_for "http://127.0.0.1:$port/" "Ok" 90 "$pid"; then
    export OSTREL_TEST_FIRESTORE_EMULATOR_HOST="127.0.0.1:$port"
    emulators_note "Firestore emulator on 127.0.0.1:$port"
  else
    emulators_note "SKIP Firestore: the emulator did not start (see $emulators_log/firestore.log)"
  fi
}

emulators_start_firebase() {
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    emulators_note "SKIP auth and functions: node and npm are not installed; their tests will be skipped"
    return 0
  fi
  if [ ! -x "$emulators_dir/node_modules/.bin/firebase" ] ||
     ! cmp -s "$emulators_dir/package-lock.json" "$emulators_dir/node_modules/.package-lock.json.installed" 2>/dev/null; then
    emulators_note "installing the pinned firebase-tools (npm ci, no install scripts)"
    if ! (cd "$emulators_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error \
            >"$emulators_log/npm.log" 2>&1); then
      emulators_note "SKIP auth and functions: npm ci failed (see $emulators_log/npm.log); their tests will be skipped"
      return 0
    fi
    cp "$emulators_dir/package-lock.json" "$emulators_dir/node_modules/.package-lock.json.installed"
  fi
  local auth functions hub logging
  auth="$(emulators_free_port)" && functions="$(emulators_free_port)" &&
    hub="$(emulators_free_port)" && logging="$(emulators_free_port)" ||
    { emulators_note "SKIP auth and functions: no free ports"; return 0; }
  local config="$emulators_dir/.firebase.test.json"
  cat >"$config" <<JSON
{
  "functions": [{ "source": "functions", "codebase": "default" }],
  "emulators": {
    "auth": { "host": "127.0.0.1", "port": $auth },
    "functions": { "host": "127.0.0.1", "port": $functions },
    "hub": { "host": "127.0.0.1", "port": $hub },
    "logging": { "host": "127.0.0.1", "port": $logging },
    "ui": { "enabled": false },
    "singleProjectMode": true
  }
}
JSON
  (cd "$emulators_dir" && exec setsid ./node_modules/.bin/firebase emulators:start \
      --only auth,functions --project demo-test --config "$config" \
      >"$emulators_log/firebase.log" 2>&1 </dev/null) &
  local pid=$!
  emulators_pids+=("$pid")
  for _ in $(seq 1 360); do
    grep -q "All emulators ready" "$emulators_log/firebase.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  if grep -q "All emulators ready" "$emulators_log/firebase.log" 2>/dev/null; then
    export OSTREL_TEST_AUTH_EMULATOR_HOST="127.0.0.1:$auth"
    export OSTREL_TEST_FUNCTIONS_EMULATOR_HOST="127.0.0.1:$functions"
    emulators_note "auth emulator on 127.0.0.1:$auth, functions emulator on 127.0.0.1:$functions"
  else
    emulators_note "SKIP auth and functions: the emulators did not start (see $emulators_log/firebase.log)"
  fi
}

emulators_stop() {
  local pid
  for pid in "${emulators_pids[@]}"; do
    # Each emulator leads its own process group (setsid): end the group it started.
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${emulators_pids[@]}"; do
    for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
  emulators_pids=()
}

emulators_start() {
  mkdir -p "$emulators_log"
  trap emulators_stop EXIT
  if ! command -v curl >/dev/null; then
    emulators_note "SKIP every emulator: curl is missing (scripts/packages.txt lists it)"
    return 0
  fi
  emulators_start_firestore
  emulators_start_firebase
  emulators_note "SKIP storage: the storage emulator of firebase-tools needs Java 21 and downloads its rules runtime, which this machine cannot; the storage client is tested only for its transport failures"
}
