#!/usr/bin/python3
"""Reads a spreadsheet file with Python's xlrd, as an administrator's script would, and prints
its first sheet as JSON.

  xlsread.py FILE           the sheet's name, the number of sheets, and per row the cells'
                            texts and kinds (xlrd's cell types: 0 empty, 1 text, 2 number,
                            6 blank)
  xlsread.py --looks FILE   the same, and per cell its font, borders and alignment, and the
                            widths of the columns that have one

A number is written as xlrd reads it: a whole number without decimals.
"""
import json
import sys

import xlrd


def text_of(cell):
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        value = cell.value
        return str(int(value)) if value == int(value) else repr(value)
    return str(cell.value)


def looks_of(book, sheet, row, column):
    xf = book.xf_list[sheet.cell_xf_index(row, column)]
    font = book.font_list[xf.font_index]
    border = xf.border
    sides = [border.top_line_style, border.bottom_line_style, border.left_line_style,
             border.right_line_style]
    return {
        "font": font.name,
        "points": font.height / 20,
        "bold": bool(font.bold),
        "weight": font.weight,
        "borders": sides,
        "align": xf.alignment.hor_align,
        "wrap": bool(xf.alignment.text_wrapped),
    }


def main():
    looks = sys.argv[1] == "--looks"
    path = sys.argv[-1]
    book = xlrd.open_workbook(path, formatting_info=looks)
    sheet = book.sheet_by_index(0)
    result = {
        "sheets": book.nsheets,
        "name": sheet.name,
        "rows": [[text_of(c) for c in sheet.row(r)] for r in range(sheet.nrows)],
        "types": [[c.ctype for c in sheet.row(r)] for r in range(sheet.nrows)],
    }
    if looks:
        result["looks"] = [[looks_of(book, sheet, r, c) for c in range(sheet.row_len(r))]
                           for r in range(sheet.nrows)]
        result["widths"] = {str(c): info.width for c, info in sheet.colinfo_map.items()}
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    main()
