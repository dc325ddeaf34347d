#!/usr/bin/env bash
# Runs the grindle program on copies of the example configuration:
# 1. auto start without delay: banner, hotkey table, "Press Enter to exit ...", exit code 0;
# 2. a table of bad configurations, each run in a folder of its own (in parallel: each waits the
#    10 s of the fatal stop): the message, "Closing in 10 seconds..", exit code 1, and no secret in
#    the console or the log.
set -euo pipefail
exe=$1
config_src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
secret=hunter2secret
hook="https://discord.com/api/webhooks/123/$secret"

# A folder with the example configuration, auto start without delay, no back end, secrets set.
prepare() {
  local dir=$1
  mkdir -p "$dir/config"
  cp "$config_src"/params.ini "$config_src"/game.ini "$config_src"/shop.ini "$config_src"/transmute.ini "$dir/config/"
  sed -i "s/^auto_start = 0/auto_start = 1/; s/^platform = sim/platform = none/; \
s|^custom_message_hook =.*|custom_message_hook = $hook|; \
s|^launch_options = .*|launch_options = -mod grindle -password $secret|; \
s|^message_headers =.*|message_headers = {\"Authorization\": \"Bearer $secret\"}|" "$dir/config/params.ini"
}
fail() { echo "FAIL: $1"; echo "--- output"; echo "${2:-}"; exit 1; }

# --- a valid configuration --------------------------------------------------------------------
prepare "$work/ok"
cd "$work/ok"
# RUN_ENV=test: custom.ini is not read (this one would stop the program).
printf '[general]\ndifficulty = banana\n' >config/custom.ini
out=$(RUN_ENV=test "$exe" </dev/null 2>&1) || fail "exit code $? for a valid configuration" "$out"
grep -qF "============ Grindle 0.9.1-dev [name: grindle] ============" <<<"$out" || fail "banner" "$out"
grep -qF "For getting started and documentation" <<<"$out" || fail "banner text" "$out"
grep -qF "│ hotkey │ action                           │" <<<"$out" || fail "table header" "$out"
grep -qF "│ f12    │ Stop bot                         │" <<<"$out" || fail "exit hotkey row" "$out"
grep -qF "wait before start for 00:00:00" <<<"$out" || fail "auto start message" "$out"
grep -qF "Press Enter to exit ..." <<<"$out" || fail "Press Enter" "$out"
grep -qF "wait before start for 00:00:00" log/log.txt || fail "log file"
! grep -qF "logger was setup already" <<<"$out" || fail "set-up warning on a normal start" "$out"
! grep -qF "$secret" <<<"$out" log/log.txt || fail "a secret in the output of a valid start" "$out"

# --- bad configurations -----------------------------------------------------------------------
# name | edit (a shell command run in the folder) | text the message must hold
rows=(
  "missing_key|sed -i '/^belt_rows/d' config/params.ini|Key 'belt_rows' not found in section 'char' of config/params.ini"
  "missing_params|rm config/params.ini|The configuration file config/params.ini is missing"
  "wrong_folder|rm -r config|The configuration folder config does not exist"
  "custom_ini|printf '[general]\\ndifficulty = banana\\n' >config/custom.ini|key 'difficulty' in section 'general' of config/custom.ini: expected one of 'normal', 'nightmare', 'hell', found 'banana'"
  "difficulty|sed -i 's/^difficulty = .*/difficulty = banana/' config/params.ini|key 'difficulty' in section 'general' of config/params.ini: expected one of 'normal', 'nightmare', 'hell', found 'banana'"
  "char_type|sed -i 's/^type = .*/type = wizard/' config/params.ini|key 'type' in section 'char' of config/params.ini: expected one of 'sorceress',"
  "route|sed -i 's/^order = .*/order = run_pindle, run_nowhere/' config/params.ini|key 'order' in section 'routes' of config/params.ini: expected comma-separated run names out of 'run_pindle',"
  "platform|sed -i 's/^platform = .*/platform = playstation/' config/params.ini|key 'platform' in section 'advanced_options' of config/params.ini: expected one of 'native', 'x11', 'sim', 'none', found 'playstation'"
  "message_api|sed -i 's/^message_api_type =.*/message_api_type = slack/' config/params.ini|key 'message_api_type' in section 'general' of config/params.ini: expected one of empty, 'discord', 'generic_api', found 'slack'"
  "log_level|sed -i 's/^logg_lvl = .*/logg_lvl = verbose/' config/params.ini|key 'logg_lvl' in section 'advanced_options' of config/params.ini: expected one of 'info', 'debug', found 'verbose'"
  "delay_overflow|sed -i 's/^auto_start_delay_max_m = .*/auto_start_delay_max_m = 2000000000/' config/params.ini|key 'auto_start_delay_max_m' in section 'general' of config/params.ini: expected an integer from 0 to 10080, found '2000000000'"
  "delay_negative|sed -i 's/^auto_start_delay_min_m = .*/auto_start_delay_min_m = -5/' config/params.ini|key 'auto_start_delay_min_m' in section 'general' of config/params.ini: expected an integer from 0 to 10080, found '-5'"
  "delay_order|sed -i 's/^auto_start_delay_min_m = .*/auto_start_delay_min_m = 5/' config/params.ini|auto_start_delay_min_m (5) is larger than auto_start_delay_max_m (0)"
  "time_scale|sed -i 's/^time_scale = .*/time_scale = inf/' config/params.ini|key 'time_scale' in section 'advanced_options' of config/params.ini: expected a number from 0.001 to 1000, found 'inf'"
  "fraction|sed -i 's/^chicken = .*/chicken = 25/' config/params.ini|key 'chicken' in section 'char' of config/params.ini: expected a number from 0 to 1, found '25'"
  "no_delimiter|sed -i 's/^launch_options = \(.*\)/launch_options \1/' config/params.ini|config/params.ini line 199: expected 'key = value' in section 'advanced_options'"
  "before_section|sed -i '1i launch_options = -password $secret' config/params.ini|config/params.ini line 1: a setting before the first [section] header"
  "headers_json|sed -i 's/^message_headers =.*/message_headers = {\"Authorization\": \"Bearer $secret/' config/params.ini|key 'message_headers' in section 'advanced_options' of config/params.ini: expected a JSON object of header names and texts"
  "headers_crlf|sed -i 's/^message_headers =.*/message_headers = {\"X-Tag\": \"a\\\\r\\\\nAuthorization: $secret\"}/' config/params.ini|expected header names and values without line breaks (CR or LF)"
  "secret_reference|sed -i 's/^max_game_length_s = .*/max_game_length_s = %(custom_message_hook)s/' config/params.ini|key 'max_game_length_s' in section 'general' of config/params.ini: expected a number from 1 to 1e+07, found '%(custom_message_hook)s'"
  "secret_in_hotkey|sed -i 's/^exit_key = .*/exit_key = %(message_headers)s/' config/params.ini|Invalid hotkey in section 'advanced_options', key 'exit_key' of config/params.ini: '%(message_headers)s'"
)

pids=()
for row in "${rows[@]}"; do
  IFS='|' read -r name edit _ <<<"$row"
  prepare "$work/$name"
  (
    cd "$work/$name"
    eval "$edit"
    start=$(date +%s)
    set +e
    "$exe" </dev/null >console.txt 2>&1
    echo $? >rc.txt
    echo $(( $(date +%s) - start )) >seconds.txt
  ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r name _ message <<<"$row"
  dir="$work/$name"
  out=$(cat "$dir/console.txt")
  log=$(cat "$dir/log/log.txt" 2>/dev/null || true)
  problem=""
  [ "$(cat "$dir/rc.txt")" -eq 1 ] || problem="exit code $(cat "$dir/rc.txt") (expected 1)"
  grep -qF -- "$message" <<<"$out" || problem="$problem; message not on the console"
  grep -qF "Closing in 10 seconds.." <<<"$out" || problem="$problem; no 'Closing in 10 seconds..'"
  [ "$(cat "$dir/seconds.txt")" -ge 9 ] || problem="$problem; no 10 s pause"
  ! grep -qF "Press Enter" <<<"$out" || problem="$problem; 'Press Enter' after a configuration fault"
  ! grep -qF "$secret" <<<"$out$log" || problem="$problem; the secret was shown"
  if [ -n "$problem" ]; then
    echo "FAIL [$name]: ${problem#; }"
    echo "--- output"
    echo "$out"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "program end-to-end: ok (${#rows[@]} bad configurations)"
