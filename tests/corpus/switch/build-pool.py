#!/usr/bin/env python3
"""Builds pool.tsv, the real sentences and phrases the code-switching generator draws from, out of
the real corpus of build-corpus.sh (the Debian 12 packages it unpacked). Each row: kind, the
Debian package it came from, its licence, the text.

Kinds:
  ru     a Russian sentence with no Latin letter (fortunes-ru; manpages-ru, a paragraph's
         sentence with its lines joined)
  ru-en  a Russian sentence of manpages-ru that quotes English words as its translators wrote
         it (command and product names, terms)
  label  an English label of one to four words (msgids of the catalogues below)
  en     an English sentence of four to fifteen words (the same msgids)

Only text with no markup, directive, digit or path is taken, so that every letter the generator
does not plant is as the writers typed it. A seeded sample keeps the file small.
Usage: build-pool.py REAL-CORPUS-FOLDER > pool.tsv"""
import random
import re
import sys

sys.path.insert(0, __import__('os').path.join(__import__('os').path.dirname(__file__), '..', 'real'))
from po_texts import entries  # noqa: E402

corpus = sys.argv[1]
random.seed(18)
rows = []

# The man pages: paragraphs with their lines joined and words hyphenated at a line's end rejoined.
man = open(f'{corpus}/ru-man.txt', encoding='utf-8').read()
plain, quoting = [], []
for paragraph in re.split(r'\n\s*\n', man):
    paragraph = re.sub(r'\s+', ' ', re.sub(r'\u2010\n\s*', '', paragraph)).strip()
    for s in re.split(r'(?<=[.!?])\s+(?=[А-ЯЁ])', paragraph):
        if not (30 <= len(s) <= 220 and re.match(r'[А-ЯЁ][а-яё]', s) and s[-1] in '.!?'):
            continue
        # Syntax, numbers, headings run into the text, or a capital inside: no prose sentence.
        if re.search(r'[%\\<>_{}|@#$/=()\[\]*"~^+&;:]|--|\d|\.\.|[а-яёa-z,] [А-ЯЁ]', s):
            continue
        if re.search(r'[A-Za-z][а-яёА-ЯЁ]|[а-яёА-ЯЁ][A-Za-z]|[A-Za-z]-[а-яё]', s):
            continue
        if len(re.findall(r'[а-яёА-ЯЁ]+', s)) < 5:
            continue
        (quoting if re.search(r'[A-Za-z]', s) else plain).append(s)
for s in random.sample(plain, min(len(plain), 700)):
    rows.append(('ru', 'manpages-ru', 'GPL-3+', s))
for s in random.sample(quoting, min(len(quoting), 900)):
    rows.append(('ru-en', 'manpages-ru', 'GPL-3+', s))

# The fortunes: whole sentences standing on one line.
fortunes = []
for line in open(f'{corpus}/ru-fortunes.txt', encoding='utf-8'):
    s = line.strip()
    if (30 <= len(s) <= 200 and re.match(r'[А-ЯЁ][а-яё]', s) and s[-1] in '.!?' and
            not re.search(r'[A-Za-z%\\<>_{}|@#$/=()\[\]*"~^+&;:\d]|--|\.\.', s)):
        fortunes.append(s)
for s in random.sample(fortunes, 1300):
    rows.append(('ru', 'fortunes-ru', 'GPL-2', s))

# English from catalogues whose package and licence are known.
catalogues = {
    'gtk30': ('libgtk-3-common', 'LGPL-2+'),
    'gimp20': ('gimp-data', 'GPL-3+'),
    'gnucash': ('gnucash-common', 'GPL-2+'),
    'coreutils': ('coreutils', 'GPL-3+'),
    'shotwell': ('shotwell-common', 'LGPL-2.1'),
    'gnome-software': ('gnome-software-common', 'GPL-2+'),
}
for domain, (package, licence) in catalogues.items():
    labels, sentences = set(), set()
    for e in entries(f'{corpus}/po/ru/{domain}.po'):
        for s in e.get('msgid', []):
            if re.fullmatch(r"[A-Z][a-z]+(?: [A-Za-z][a-z]+){0,3}", s):
                labels.add(s)
            elif (re.fullmatch(r"[A-Z][a-z']*(?:,? [A-Za-z][a-z']*){3,14}\.", s) and
                  "''" not in s):
                sentences.add(s)
    for s in random.sample(sorted(labels), min(len(labels), 250)):
        rows.append(('label', package, licence, s))
    chosen = random.sample(sorted(sentences), min(len(sentences), 120))
    # And more of those with an English word made of twins only ("Type", "Copy", "May"), which
    # the slips of the layout turn into Cyrillic.
    twins = sorted(s for s in sentences - set(chosen)
                   if re.search(r"(?<![A-Za-z'])[aceopxyABCEHKMOPTXY]{2,}(?![A-Za-z'])", s))
    chosen += random.sample(twins, min(len(twins), 80))
    for s in chosen:
        rows.append(('en', package, licence, s))

print('# The real sentences and phrases the code-switching generator draws from (build-pool.py,')
print('# seed 18): kind, Debian 12 package, its licence, the text as its writers typed it.')
for r in rows:
    print('\t'.join(r))
