#!/usr/bin/env python3
"""The msgstr (or msgid) texts of gettext catalogues, one a line: each string's escapes read,
its line breaks kept as the two characters backslash and n so that one entry stays one line.
The header entry (empty msgid) is left out."""
import re
import sys

STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def unescape(s):
    return re.sub(r'\\(.)', lambda m: {'"': '"', '\\': '\\', 't': '\t'}.get(m.group(1),
                                                                          '\\' + m.group(1)), s)


def entries(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        key, parts, entry = None, [], {}
        for line in f:
            line = line.strip()
            if line.startswith('#') or not line:
                if key:
                    entry.setdefault(key, []).append(''.join(parts))
                    key = None
                if not line and entry:
                    yield entry
                    entry = {}
                continue
            m = re.match(r'(msgid_plural|msgid|msgstr(?:\[\d+\])?|msgctxt)\s+(.*)', line)
            if m:
                if key:
                    entry.setdefault(key, []).append(''.join(parts))
                key, parts = m.group(1).split('[')[0], []
                line = m.group(2)
            parts.extend(unescape(s) for s in STRING.findall(line))
        if key:
            entry.setdefault(key, []).append(''.join(parts))
        if entry:
            yield entry


def main():
    which = sys.argv[1]
    for path in sys.argv[2:]:
        for e in entries(path):
            if not e.get('msgid') or e['msgid'][0] == '':
                continue
            keys = ['msgstr'] if which == 'msgstr' else ['msgid', 'msgid_plural']
            for k in keys:
                for text in e.get(k, []):
                    text = text.replace('\t', ' ').strip()
                    if text:
                        print(text.replace('\n', '\\n'))


main()
