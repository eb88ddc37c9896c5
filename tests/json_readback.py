# What python3's json module, a parser independent of glimt-check, reads in its output: one line
# per finding, the file's name as hex bytes, its line and its column, and for SARIF the region's
# end column. The module refuses a raw control character inside a string and an unknown escape.
# A SARIF artifact URI must hold URI characters only, and the last step of its percent-decoded
# path is the file's name.
import json
import re
import sys
import urllib.parse

data = sys.stdin.buffer.read().decode("utf-8")
if sys.argv[1] == "json":
    for line in data.split("\n")[:-1]:
        o = json.loads(line)
        print(o["path"].encode("utf-8").hex(), o["line"], o["column"])
else:
    log = json.loads(data)
    for r in log["runs"][0]["results"]:
        loc = r["locations"][0]["physicalLocation"]
        uri = loc["artifactLocation"]["uri"]
        if not re.fullmatch(r"[A-Za-z0-9._~:/?#\[\]@!$&'()*+,;=%-]*", uri):
            sys.exit("not a URI: " + repr(uri))
        path = urllib.parse.unquote_to_bytes(urllib.parse.urlsplit(uri).path)
        region = loc["region"]
        print(path.rsplit(b"/", 1)[-1].hex(), region["startLine"], region["startColumn"],
              region["endColumn"])
