#!/usr/bin/env python3
"""Reads an exported document back as a clerk's other programs would, and prints its cells
as JSON, one list of texts per row.

  readback.py csv FILE    the rows as Python's csv module reads them (Windows-1250)
  readback.py csv-utf8 FILE  the same, of a file in UTF-8 (as the office suite writes it)
  readback.py tab FILE    the same, with TAB as the delimiter and no quoting
  readback.py html FILE   the cells of every table row as html.parser sees them (the
                          character set the page declares), plus the links' targets
"""
import csv
import html.parser
import json
import re
import sys


class TableReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.links = []
        self.cell = None
        self.scripts = 0

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = []
        elif tag == "a":
            self.links.append(dict(attrs).get("href"))
        elif tag == "script":
            self.scripts += 1

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def declared_charset(raw):
    found = re.search(rb"charset=([A-Za-z0-9_-]+)", raw)
    return found.group(1).decode("ascii") if found else "latin-1"


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind in ("csv", "csv-utf8", "tab"):
        encoding = "utf-8" if kind == "csv-utf8" else "cp1250"
        with open(path, newline="", encoding=encoding) as handle:
            if kind != "tab":
                reader = csv.reader(handle)
            else:
                reader = csv.reader(handle, delimiter="\t", quoting=csv.QUOTE_NONE)
            print(json.dumps({"rows": list(reader)}, ensure_ascii=False))
    else:
        with open(path, "rb") as handle:
            raw = handle.read()
        reader = TableReader()
        reader.feed(raw.decode(declared_charset(raw)))
        reader.close()
        # Cells keep the non-breaking space that &nbsp; stands for.
        print(json.dumps({"rows": [r for r in reader.rows if r], "links": reader.links,
                          "scripts": reader.scripts}, ensure_ascii=False))


if __name__ == "__main__":
    main()
