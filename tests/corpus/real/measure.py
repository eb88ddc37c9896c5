#!/usr/bin/env python3
"""Precision and recall on the hand-judged extract (judged.tsv) of glimt-check beside ICU's
spoof checker asked once per word (python3-icu, restriction level "highly restrictive") and rg
with the adjacency pattern, all in one run. Each tool's findings are words of a line; a finding
is right when the judge listed that word for that line.
Usage: measure.py GLIMT-CHECK [judged.tsv]; prints a Markdown table."""
import json
import os
import re
import subprocess
import sys
import tempfile

import icu

here = os.path.dirname(os.path.abspath(__file__))
check = sys.argv[1]
judged = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, 'judged.tsv')

texts, truth = [], []
for line in open(judged, encoding='utf-8'):
    if line.startswith('#'):
        continue
    source, text, mistakes = line.rstrip('\n').split('\t')
    texts.append(text)
    truth.append({w for w in mistakes.split(',') if w})

with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, 'extract.txt')
    with open(path, 'w', encoding='utf-8') as f:
        # A blank line between the texts: no text's word reaches into the next.
        f.write('\n\n'.join(texts) + '\n')
    found = {'glimt-check': [set() for _ in texts], 'ICU spoof checker per word':
             [set() for _ in texts], 'rg, adjacency per word': [set() for _ in texts]}
    out = subprocess.run([check, '--format=json', path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        j = json.loads(line)
        found['glimt-check'][(j['line'] - 1) // 2].add(j['word'])
    out = subprocess.run(['rg', '-n', '-o', r'\w*(?:\p{Latin}\p{Cyrillic}|\p{Cyrillic}\p{Latin})\w*',
                          path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        n, word = line.split(':', 1)
        found['rg, adjacency per word'][(int(n) - 1) // 2].add(word)

spoof = icu.SpoofChecker()
spoof.setRestrictionLevel(icu.URestrictionLevel.HIGHLY_RESTRICTIVE)
word = re.compile(r'[^\W\d_]+', re.UNICODE)
for i, text in enumerate(texts):
    for w in word.findall(text):
        if spoof.check(w) != 0:
            found['ICU spoof checker per word'][i].add(w)

total = sum(len(t) for t in truth)
print('| Tool | Findings | Right | Precision | Real mistakes found | Recall |')
print('|---|---|---|---|---|---|')
for tool, per in found.items():
    findings = sum(len(p) for p in per)
    right = sum(len(p & t) for p, t in zip(per, truth))
    precision = 100.0 * right / findings if findings else 0.0
    print(f'| {tool} | {findings} | {right} | {precision:.1f} % | {right} of {total} | '
          f'{100.0 * right / total:.1f} % |')
if os.environ.get('GLIMT_MEASURE_DETAILS'):
    for i, (p, t) in enumerate(zip(found['glimt-check'], truth)):
        for w in sorted(p - t):
            print('false:', w, '|', texts[i][:120])
        for w in sorted(t - p):
            print('missed:', w, '|', texts[i][:120])
