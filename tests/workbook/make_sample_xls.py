#!/usr/bin/python3
# Writes sample.xls, the older-format workbook the reader's tests read (Debian's python3-xlwt).
# Run it from this folder (with Debian's Python, where that module lives) after changing the cells,
# and commit the result with the test.
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
book.add_sheet("Notes").write(0, 0, "not this one")
sheet = book.add_sheet("Stock List")
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
rows = [
    ["ITEM_NAME", "Serial-No [1]", "Qty", "Price", "Received", "Ok"],
    ["Latitude 5420", "123456789012", 3, 199.95, datetime.date(2024, 2, 29), True],
    [],
    ["Größe ✓", "it's 1,200 units", 1, 0.1, datetime.date(1999, 12, 31), False],
]
for r, cells in enumerate(rows):
    for c, v in enumerate(cells):
        if isinstance(v, datetime.date):
            sheet.write(r, c, v, date_style)
        else:
            sheet.write(r, c, v)
book.save("sample.xls")
