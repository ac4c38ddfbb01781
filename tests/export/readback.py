#!/usr/bin/env python3
"""Reads an exported document back as a clerk's other programs would, and prints its cells
as JSON, one list of texts per row.

  readback.py csv FILE [ENCODING]  the rows as Python's csv module reads them with its default
                                   dialect (ENCODING, by default UTF-8)
  readback.py csv-utf8 FILE        the same, of a file in UTF-8 (as the office suites write it)
  readback.py tab FILE [ENCODING]  the same, with TAB as the delimiter
  readback.py html FILE [ENCODING] the cells of every table row as html.parser sees them (in
                                   ENCODING, by default the character set the page declares; a
                                   <BR> as a line break), plus the links' targets
  readback.py xlrd FILE            the first sheet's cells as xlrd reads them
  readback.py openpyxl FILE        the first sheet's cells as openpyxl reads them, and the
                                   centre of the page footer
  readback.py pandoc FILE          the cells of the first table pandoc reads from an RTF file

Spreadsheet cells are given as the sheet shows them: a whole number without a decimal point, a
date as dd.mm.yyyy.
"""
import csv
import datetime
import html.parser
import json
import re
import subprocess
import sys


class TableReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.links = []
        self.cell = None
        self.scripts = 0
        self.after_break = False

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = []
        elif tag == "a":
            self.links.append(dict(attrs).get("href"))
        elif tag == "script":
            self.scripts += 1
        elif tag == "br" and self.cell is not None:
            self.cell.append("\n")
            self.after_break = True

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            # The line end after a <BR> is the source's layout, which a browser does not show.
            if self.after_break:
                data = re.sub(r"^\r?\n", "", data)
            self.cell.append(data)
        self.after_break = False


def declared_charset(raw):
    found = re.search(rb"charset=([A-Za-z0-9_-]+)", raw)
    return found.group(1).decode("ascii") if found else "utf-8"


def shown_number(value):
    return str(int(value)) if float(value).is_integer() else repr(value)


def shown_date(value):
    return value.strftime("%d.%m.%Y")


def read_xlrd(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                row.append(shown_number(cell.value))
            elif cell.ctype == xlrd.XL_CELL_DATE:
                row.append(shown_date(xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)))
            elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append("")
            else:
                row.append(str(cell.value))
        rows.append(row)
    return {"rows": rows}


def read_openpyxl(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = []
    for cells in sheet.iter_rows():
        row = []
        for cell in cells:
            value = cell.value
            if value is None:
                row.append("")
            elif isinstance(value, (datetime.datetime, datetime.date)):
                row.append(shown_date(value))
            elif isinstance(value, (int, float)):
                row.append(shown_number(value))
            else:
                row.append(str(value))
        rows.append(row)
    footer = sheet.oddFooter.center.text if sheet.oddFooter.center.text else ""
    return {"rows": rows, "footer": footer}


def inline_text(inlines):
    parts = []
    for inline in inlines:
        kind = inline["t"]
        if kind == "Str":
            parts.append(inline["c"])
        elif kind == "Space":
            parts.append(" ")
        elif kind in ("LineBreak", "SoftBreak"):
            parts.append("\n")
        elif kind in ("Strong", "Emph", "Underline", "Strikeout", "SmallCaps"):
            parts.append(inline_text(inline["c"]))
        elif kind == "Span":
            parts.append(inline_text(inline["c"][1]))
    return "".join(parts)


def blocks_text(blocks):
    return "\n".join(inline_text(block["c"]) for block in blocks
                     if block["t"] in ("Plain", "Para"))


def read_pandoc(path):
    document = json.loads(subprocess.run(["pandoc", "-f", "rtf", "-t", "json", path],
                                         check=True, capture_output=True).stdout)
    table = next(block for block in document["blocks"] if block["t"] == "Table")
    _, _, _, head, bodies, _ = table["c"]
    table_rows = list(head[1])
    for body in bodies:
        table_rows += body[2] + body[3]
    rows = [[blocks_text(cell[4]) for cell in row[1]] for row in table_rows]
    return {"rows": rows}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind in ("csv", "csv-utf8", "tab"):
        encoding = sys.argv[3] if len(sys.argv) > 3 and kind != "csv-utf8" else "utf-8"
        with open(path, newline="", encoding=encoding) as handle:
            if kind != "tab":
                reader = csv.reader(handle)
            else:
                reader = csv.reader(handle, delimiter="\t")
            print(json.dumps({"rows": list(reader)}, ensure_ascii=False))
    elif kind == "xlrd":
        print(json.dumps(read_xlrd(path), ensure_ascii=False))
    elif kind == "openpyxl":
        print(json.dumps(read_openpyxl(path), ensure_ascii=False))
    elif kind == "pandoc":
        print(json.dumps(read_pandoc(path), ensure_ascii=False))
    else:
        with open(path, "rb") as handle:
            raw = handle.read()
        reader = TableReader()
        encoding = sys.argv[3] if len(sys.argv) > 3 else declared_charset(raw)
        reader.feed(raw.decode(encoding))
        reader.close()
        # Cells keep the non-breaking space that &nbsp; stands for.
        print(json.dumps({"rows": [r for r in reader.rows if r], "links": reader.links,
                          "scripts": reader.scripts}, ensure_ascii=False))


if __name__ == "__main__":
    main()
