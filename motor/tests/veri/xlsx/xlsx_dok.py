# Prints what openpyxl reads from an .xlsx file as one JSON line: per sheet
# the cells with their values and formats, the widths, heights, merges,
# frozen panes and filter.
import json
import sys

import openpyxl


def renk(c):
    if c is None or getattr(c, "type", None) != "rgb":
        return None
    return c.rgb


def kenar(k):
    return [k.style, renk(k.color) if k.style else None]


def hucre(c):
    return {
        "v": c.value,
        "t": c.data_type,
        "nf": c.number_format,
        "dolgu": c.fill.fgColor.rgb if c.fill.patternType == "solid" else None,
        "desen": c.fill.patternType,
        "kalin": bool(c.font.b),
        "boyut": c.font.sz,
        "yazi_tipi": c.font.name,
        "yazi_rengi": renk(c.font.color),
        "kenar": {
            "sol": kenar(c.border.left),
            "sag": kenar(c.border.right),
            "ust": kenar(c.border.top),
            "alt": kenar(c.border.bottom),
        },
        "yatay": c.alignment.horizontal,
        "dikey": c.alignment.vertical,
        "kaydir": bool(c.alignment.wrap_text),
    }


wb = openpyxl.load_workbook(sys.argv[1])
sayfalar = []
for ws in wb.worksheets:
    hucreler = {}
    for satir in ws.iter_rows():
        for c in satir:
            if c.value is None and not c.has_style:
                continue
            hucreler[c.coordinate] = hucre(c)
    sayfalar.append({
        "ad": ws.title,
        "hucreler": hucreler,
        "genislik": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
        "yukseklik": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
        "birlesik": [str(r) for r in ws.merged_cells.ranges],
        "en_son_satir": ws.max_row,
        "donmus": ws.freeze_panes,
        "suzgec": ws.auto_filter.ref,
    })
print(json.dumps({"sayfalar": sayfalar}, ensure_ascii=False))
