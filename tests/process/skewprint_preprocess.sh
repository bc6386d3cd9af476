#!/usr/bin/env bash
# The host preprocesses its script unless /NP: comments go, and the answer is still drawn.
set -u
skewprint="$2"
failed=0
with=$("$skewprint" /echo 1+2 </dev/null)
without=$("$skewprint" /np /echo 1+2 </dev/null)
[[ "$without" == *"#cls"* ]] || { echo "FAIL: /np /echo lost the comment line"; failed=1; }
[[ "$with" != *"#cls"* ]] || { echo "FAIL: the preprocessor kept the comment line"; failed=1; }
out=$("$skewprint" 1+2 </dev/null)
[[ "$out" == *"Answer: '1+2' = '3.0000000'"* ]] || { echo "FAIL: answer line: $out"; failed=1; }
out=$("$skewprint" 2 + 3 </dev/null)
[[ "$out" == *"Answer: '2 + 3' = '5.0000000'"* ]] || { echo "FAIL: joined words: $out"; failed=1; }
exit $failed
