#!/usr/bin/env bash
# Trains the two OCR models the readers use, from scratch, on the simulated game's item text:
#   hover-eng_inconsolata_inv_th_fast   tooltips (read as a block, page segmentation mode 6)
#   ground-eng_inconsolata_inv_th_fast  ground labels (one line each, mode 7)
# and writes them as integer ("fast") models to data/ocr_models/, which the build installs into
# assets/tessdata. A build never trains; run this only to make new models.
#
#   scripts/train-ocr.sh [all|data|train|select|install|check]   (default: all)
#
# Settings (environment): SEED (20261224), LINES training lines per model (40000), EVAL_LINES
# held-out lines per model (2400), MINUTES of training (70), RUNS parallel training runs per model
# (3; one thread each, so 2 x RUNS cores), KINDS ("hover ground"), WORK (build/ocr-train).
#
# The same seed gives the same pictures: training lines come from seeds derived from SEED, the
# held-out lines from another one; the accuracy test (ocr_models_test) uses a seed of its own.
# Each model is trained in RUNS variants at once (network size and learning rate); a run still
# near 100 % character error after a few thousand lines never learns and is restarted with the
# next learning rate. Every few minutes the runs' checkpoints are kept; at the end lstmeval scores
# each kept checkpoint on the held-out lines and the best one becomes the model.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

SEED=${SEED:-20261224}
LINES=${LINES:-40000}
EVAL_LINES=${EVAL_LINES:-2400}
MINUTES=${MINUTES:-70}
RUNS=${RUNS:-3}
KINDS=${KINDS:-"hover ground"}
WORK=${WORK:-$ROOT/build/ocr-train}
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
D2DATA=${D2DATA:-$ROOT/data/d2data}
OUT=${OUT:-$ROOT/data/ocr_models}
CHUNKS=6
PHASE=${1:-all}

log() { echo "train-ocr: $*"; }
die() { echo "train-ocr: $*" >&2; exit 1; }

for tool in tesseract lstmtraining lstmeval text2image combine_tessdata; do
  command -v "$tool" >/dev/null || die "$tool is missing: install tesseract-ocr (scripts/install-deps.sh)"
done
ENG=""
for d in /usr/share/tesseract-ocr/5/tessdata /usr/share/tesseract-ocr/4.00/tessdata /usr/share/tessdata; do
  [ -f "$d/eng.traineddata" ] && ENG=$d/eng.traineddata && break
done
[ -n "$ENG" ] || die "eng.traineddata is missing: install tesseract-ocr-eng (its character set is the models')"
[ -f "$D2DATA/magicprefix.json" ] || die "the game data tables are missing in $D2DATA"

model_name() { echo "$1-eng_inconsolata_inv_th_fast"; }

# Variant i of a run: network and learning rate. The first is the one that learns this font
# quickly; the others are a slower learning rate and a wider network.
NET_SMALL='[1,36,0,1 Ct3,3,16 Mp3,3 Lfys48 Lfx96 Lrx96 Lfx192 O1c111]'
NET_WIDE='[1,36,0,1 Ct3,3,16 Mp3,3 Lfys64 Lfx128 Lrx128 Lfx256 O1c111]'
variant_net() { case $1 in 2) echo "$NET_WIDE" ;; *) echo "$NET_SMALL" ;; esac; }
variant_rates() { case $1 in 3) echo "0.0005 0.001 0.0002" ;; *) echo "0.001 0.0005 0.002" ;; esac; }

# ---------------------------------------------------------------------------------------------
phase_data() {
  log "building the data generator"
  cmake --build "$BUILD_DIR" --target grindle-ocr-traindata >/dev/null
  local gen=$BUILD_DIR/sim/grindle-ocr-traindata
  for kind in $KINDS; do
    local dir=$WORK/$kind/data
    rm -rf "$dir" && mkdir -p "$dir"
    local k=1; [ "$kind" = ground ] && k=2
    local per=$(( (LINES * 85 / 100 + CHUNKS - 1) / CHUNKS ))
    log "$kind: $((per * CHUNKS)) lines from the game's text rendering, $EVAL_LINES held out"
    local jobs=()
    for i in $(seq 1 $CHUNKS); do
      "$gen" --kind "$kind" --seed $(( SEED * 64 + k * 16 + i )) --lines "$per" --d2data "$D2DATA" \
        --out "$dir/sim_$i" >"$dir/sim_$i.log" 2>&1 &
      jobs+=($!)
    done
    "$gen" --kind "$kind" --seed $(( SEED * 64 + k * 16 + 15 )) --lines "$EVAL_LINES" --d2data "$D2DATA" \
      --out "$dir/eval" >"$dir/eval.log" 2>&1 &
    jobs+=($!)
    for j in "${jobs[@]}"; do wait "$j" || die "data generator failed (see $dir/*.log)"; done
    # Variety: the same vocabulary laid out by text2image (Pango's rendering of Inconsolata at
    # other sizes), binarised as the readers' threshold does. Its boxes describe the whole page,
    # so its pages are used uncut.
    local t2i_lines=$(( LINES * 15 / 100 ))
    cat "$dir"/sim_*.gt.tsv | cut -f2 | awk -v s="$SEED" 'BEGIN{srand(s)} {print rand() "\t" $0}' | sort -n |
      cut -f2 | awk -v n="$t2i_lines" 'NR <= n' >"$dir/t2i_text.txt"
    local sizes=(8 9 9 10 10 11 12 13 14 16)
    split -n l/${#sizes[@]} -d "$dir/t2i_text.txt" "$dir/t2i_part_"
    local n=0
    for part in "$dir"/t2i_part_*; do
      local pt=${sizes[$n]}
      # (text2image leaves a fonts.conf in its working folder.)
      (cd "$dir" && text2image --text "$part" --outputbase "$dir/t2i_$n" --font 'Inconsolata Medium' --fonts_dir /usr/share/fonts \
        --ptsize "$pt" --resolution 100 --xsize 2400 --ysize 1600 --margin 30 --leading $(( pt / 2 + 4 )) \
        --degrade_image=false --strip_unrenderable_words=true >"$dir/t2i_$n.log" 2>&1) ||
        die "text2image failed (see $dir/t2i_$n.log)"
      "$gen" --threshold-tif "$dir/t2i_$n.tif" >>"$dir/t2i_$n.log" 2>&1 || die "thresholding $dir/t2i_$n.tif failed"
      n=$((n + 1))
    done
    rm -f "$dir"/t2i_part_*
    log "$kind: line files for lstmtraining"
    ls "$dir"/*.tif | xargs -P $(( 2 * RUNS )) -I{} sh -c \
      'b=${1%.tif}; case $b in *t2i_*) p=6;; *) p=7;; esac; OMP_THREAD_LIMIT=1 tesseract "$1" "$b" --psm $p lstm.train >"$b.lstmf.log" 2>&1' _ {}
    ls "$dir"/sim_*.lstmf "$dir"/t2i_*.lstmf >"$dir/train.list"
    ls "$dir"/eval.lstmf >"$dir/eval.list"
    [ -s "$dir/eval.lstmf" ] || die "no held-out line file for $kind"
    log "$kind: $(cat "$dir"/sim_*.gt.tsv | wc -l) rendered lines, $(wc -l <"$dir/t2i_text.txt") text2image lines; held out: $(wc -l <"$dir/eval.gt.tsv")"
  done
}

# ---------------------------------------------------------------------------------------------
# One training run: restarts with the next learning rate when it does not learn. Keeps a copy of
# its checkpoint every SNAPSHOT seconds until the deadline.
run_variant() {
  local kind=$1 v=$2 deadline=$3
  local dir=$WORK/$kind/run$v data=$WORK/$kind/data
  rm -rf "$dir" && mkdir -p "$dir/keep"
  local net; net=$(variant_net "$v")
  local attempt=0
  for lr in $(variant_rates "$v"); do
    attempt=$((attempt + 1))
    rm -f "$dir"/ckpt*
    log "$kind run $v (attempt $attempt): net $net, learning rate $lr"
    OMP_THREAD_LIMIT=1 nice -n 5 lstmtraining --traineddata "$ENG" --net_spec "$net" --learning_rate "$lr" \
      --model_output "$dir/ckpt" --train_listfile "$data/train.list" --max_iterations 10000000 \
      --target_error_rate 0.0005 >"$dir/train_$attempt.log" 2>&1 &
    local pid=$! last_keep=$SECONDS
    local failed=0
    while kill -0 $pid 2>/dev/null; do
      sleep 20
      local it err
      it=$(grep -o 'At iteration [0-9]*' "$dir/train_$attempt.log" | tail -1 | grep -o '[0-9]*$' || echo 0)
      err=$(grep -o 'BCER train=[0-9.]*' "$dir/train_$attempt.log" | tail -1 | grep -o '[0-9.]*$' || echo 100)
      if [ "${it:-0}" -ge 4000 ] && awk -v e="${err:-100}" 'BEGIN{exit !(e > 95)}'; then
        log "$kind run $v: still at $err % character error after $it lines: restarting"
        kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true
        failed=1
        break
      fi
      if [ $((SECONDS - last_keep)) -ge 480 ] && [ -f "$dir/ckpt_checkpoint" ]; then
        cp "$dir/ckpt_checkpoint" "$dir/keep/it$(printf %07d "${it:-0}").checkpoint"
        last_keep=$SECONDS
      fi
      if [ "$(date +%s)" -ge "$deadline" ]; then
        kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true
        break
      fi
    done
    wait $pid 2>/dev/null || true
    [ $failed = 1 ] && continue
    [ -f "$dir/ckpt_checkpoint" ] && cp "$dir/ckpt_checkpoint" "$dir/keep/final.checkpoint"
    # lstmtraining's own best checkpoints (lowest training error) are candidates too.
    for f in "$dir"/ckpt_[0-9]*.checkpoint; do [ -f "$f" ] && cp "$f" "$dir/keep/"; done
    log "$kind run $v: stopped at iteration ${it:-?}, training error ${err:-?} %"
    return 0
  done
  log "$kind run $v: no learning rate learned"
}

phase_train() {
  local deadline=$(( $(date +%s) + MINUTES * 60 ))
  log "training $KINDS for $MINUTES minutes, $RUNS runs each (one thread per run)"
  local pids=()
  for kind in $KINDS; do
    [ -s "$WORK/$kind/data/train.list" ] || die "no training data for $kind: run '$0 data' first"
    for v in $(seq 1 "$RUNS"); do
      run_variant "$kind" "$v" "$deadline" &
      pids+=($!)
    done
  done
  for p in "${pids[@]}"; do wait "$p" || true; done
}

# ---------------------------------------------------------------------------------------------
# lstmeval's character error rate of a checkpoint on the held-out lines.
eval_checkpoint() {
  local ckpt=$1 list=$2
  OMP_THREAD_LIMIT=1 lstmeval --model "$ckpt" --traineddata "$ENG" --eval_listfile "$list" 2>&1 |
    grep -o 'BCER eval=[0-9.]*' | tail -1 | grep -o '[0-9.]*$'
}

phase_select() {
  for kind in $KINDS; do
    local list=$WORK/$kind/data/eval.list scores=$WORK/$kind/scores.tsv
    : >"$scores"
    log "$kind: scoring the kept checkpoints on $(wc -l <"$WORK/$kind/data/eval.gt.tsv") held-out lines"
    export -f eval_checkpoint
    export ENG
    # Per run: its last checkpoint, the last three kept ones and its two best by training error.
    local candidates=()
    for run in "$WORK/$kind"/run*/keep; do
      candidates+=($(shopt -s nullglob; for f in "$run"/final.checkpoint; do echo "$f"; done
                     printf '%s\n' "$run"/it*.checkpoint | grep -v '\*' | sort | tail -3
                     for f in "$run"/ckpt_[0-9]*.checkpoint; do b=${f##*/ckpt_}; echo "${b%%_*} $f"; done |
                       sort -g | head -2 | cut -d' ' -f2))
    done
    [ ${#candidates[@]} -gt 0 ] || die "no checkpoints for $kind"
    printf '%s\n' "${candidates[@]}" | sort -u |
      xargs -P $(( 2 * RUNS )) -I{} bash -c 'e=$(eval_checkpoint "$1" "$2"); echo "${e:-100}	$1"' _ {} "$list" \
        >>"$scores"
    [ -s "$scores" ] || die "no checkpoints for $kind"
    sort -g "$scores" -o "$scores"
    local best err
    best=$(head -1 "$scores" | cut -f2)
    err=$(head -1 "$scores" | cut -f1)
    log "$kind: best checkpoint $best: $err % character error on the held-out lines"
    mkdir -p "$WORK/$kind/model"
    lstmtraining --stop_training --convert_to_int --continue_from "$best" --traineddata "$ENG" \
      --model_output "$WORK/$kind/model/$(model_name "$kind").traineddata" >"$WORK/$kind/model/convert.log" 2>&1 ||
      die "converting $best failed (see $WORK/$kind/model/convert.log)"
    echo "$best" >"$WORK/$kind/model/source.txt"
  done
}

phase_install() {
  mkdir -p "$OUT"
  for kind in $KINDS; do
    local m; m=$(model_name "$kind")
    [ -f "$WORK/$kind/model/$m.traineddata" ] || die "no converted $kind model: run '$0 select' first"
    cp "$WORK/$kind/model/$m.traineddata" "$OUT/$m.traineddata"
    log "installed $OUT/$m.traineddata ($(du -k "$OUT/$m.traineddata" | cut -f1) KB)"
  done
}

# The models' accuracy on lines they never saw, through the program's own OCR call.
phase_check() {
  cmake --build "$BUILD_DIR" --target ocr_models_test >/dev/null
  (cd "$BUILD_DIR/tests/ocr" && ./ocr_models_test --gtest_brief=1)
}

case $PHASE in
  all) phase_data; phase_train; phase_select; phase_install; cmake --build "$BUILD_DIR" >/dev/null; phase_check ;;
  data) phase_data ;;
  train) phase_train ;;
  select) phase_select ;;
  install) phase_install ;;
  check) phase_check ;;
  *) die "unknown phase '$PHASE' (all, data, train, select, install, check)" ;;
esac
