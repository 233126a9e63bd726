#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: small real settings files, stored
passwords and amount texts. Run it again after changing a seed; the files are committed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def gbk(text):
    return text.encode("gbk")


def encode_password(text):
    nums = []
    for k, ch in enumerate(text, 1):
        b = ch.encode("gbk")
        code = b[0] if len(b) == 1 else b[0] * 256 + b[1] - 65536
        nums.append(str(code + k))
    return "#".join(nums)


def ini(lines, end="\r\n", last_end=True):
    text = end.join(lines) + (end if last_end else "")
    return gbk(text)


# settings: [file][value][len(value)][mode][key index]
def settings(name, file_bytes, value="", mode=0, key=0):
    v = gbk(value) if mode & 4 == 0 else value.encode("utf-8")
    put("fuzz_settings", name, file_bytes + v + bytes([len(v), mode, key]))


first_run = ini(["[DanJia]", "DanJia1=6", "DanJia2=8", "DanJia3=10", "[Master]",
                 "Psw=" + encode_password("123456"), "[Cashier]", "Name1=张三",
                 "Psw1=" + encode_password("123456")])
full = ini(["[Cashier]"] + [f"Name{i}={n}" for i, n in enumerate(["张三", "李四", "王五", "赵六", "钱七"], 1)]
           + [f"Psw{i}={encode_password(p)}" for i, p in enumerate(["abc", "1234567890", "啊", "", "q w"], 1)]
           + ["[Master]", "Psw=" + encode_password("admin"), "[DanJia]"]
           + [f"DanJia{t}={p}" for t, p in enumerate(["6", "8", "10", "7.5", "120", "12.5", "", "0", "-1", "abc"], 1)])
settings("first-run", first_run, "李四", 0, 2)
settings("full-roster", full, "123", 0, 15)
settings("lower-case", ini(["[cashier]", "name1=小明", "psw1=98#100#102", "[danjia]", "danjia4=9"]), "王", 3, 0)
settings("lf-lines", ini(["[Cashier]", "Name1=LF", "[Master]", "Psw=1"], end="\n"), "x", 0, 10)
settings("mixed-ends", b"[Cashier]\r\nName1=a\nName2=b\rName3=c\r\n[DanJia]\nDanJia1=6\r\n", "9", 0, 11)
settings("no-last-newline", ini(["[Master]", "Psw=42"], last_end=False), "newsection", 0, 0)
settings("junk-with-nul", b"\x00\xff\xfe junk\x00line\r\n[Cashier]\r\nName1=\x81\x40ok\r\n\x00\x00\r\n", "n", 0, 0)
settings("empty", b"", "6", 0, 11)
settings("duplicates", ini(["[Cashier]", "Name1=first", "Name1=second", "[Cashier]", "Name2=other",
                            "[Master]", "Psw=1", "[Master]", "Psw=2"]), "z", 0, 2)
settings("blanks-and-comments", ini(["; a comment", "[ Cashier ]", "  Name1 =  spaced  ", "Psw1==98",
                                     "[DanJia]", "DanJia1 = 6", "novalue", "=orphan"]), "y", 0, 1)
settings("long-value", first_run, "二十个汉字二十个汉字二十个汉字二十个汉字", 0, 0)
settings("raw-line-break", first_run, "a\r\n[Master]\r\nPsw=1", 16 | 4, 0)
settings("quotes", first_run, "\"quoted\"", 0, 0)
# Code page 936's user-defined codes (Python's gbk codec has none of them, so as bytes),
# a file saved as UTF-8 with its byte-order mark, and 1A (the DOS end-of-file mark).
put("fuzz_settings", "user-defined",
    b"[Cashier]\r\nName1=\xaa\xa1\xc8\xfd\r\nName2=\xff\xa1\x40\xa7\xa0\r\nName3=\xfe\xfe\x81\x7f\r\n"
    + b"\xaa\xa1\xcb\xc4" + bytes([4, 0, 4]))
settings("utf8-mark", b"\xef\xbb\xbf" + "[Cashier]\r\nName1=张三\ue000\r\nPsw1=98\r\n[DanJia]\r\nDanJia1=6\r\n".encode("utf-8"),
         "李\ue000", 4, 2)
settings("ctrl-z", b"[DanJia]\x1a\r\n\x1aDanJia2=8\x1a\r\n[Cashier]\r\nName1=a\x1a\r\n\x1a", "9", 0, 12)

# password: [how][bytes]; how 0 Latin-1, 1 UTF-8, 2 GBK, 3 UTF-16 big-endian
for name, how, data in [
    ("abc", 0, b"abc"),
    ("stored-abc", 0, b"98#100#102"),
    ("stored-a-hanzi", 0, b"-20318"),
    ("hanzi-gbk", 2, gbk("啊收银员张三")),
    ("hanzi-utf8", 1, "密码啊".encode("utf-8")),
    ("utf16", 3, "ab啊€".encode("utf-16-be")),
    ("bad-forms", 0, b"#1##-#--5#99999999999#"),
    ("ten-ascii", 0, b"~~~~~~~~~~"),
    ("euro", 2, b"\x80\x80"),
    ("long", 2, gbk("长" * 254)),
    ("user-defined-gbk", 2, b"\xaa\xa1\xaf\xfe\xf8\xa1\xa1\x40\xa7\xa0\xff\xa2\xab"),
    ("user-defined-utf8", 1, "\ue000\ue4c6\uf8f5a".encode("utf-8")),
]:
    put("fuzz_password", name, bytes([how]) + data)

# amount: text bytes, whose first bytes also serve as a float and as charge figures
for name, data in [
    ("eighteen", b"18"), ("half", b"2.5"), ("minus", b"-4.5"), ("quarter", b"0.25"),
    ("due-49.2", b"49.2"), ("blanks", b"   12.5abc"), ("point", b"."), ("sign", b"-"),
    ("plus", b"+7"), ("big", b"99999999999999999999"), ("fraction", b".0000001"),
    ("float-0.7999992", struct.pack("<f", 0.7999992) + b"50"),
    ("float-11.25", struct.pack("<ff", 11.25, -4.5)),
    ("charge", struct.pack("<HB", 2, 40) + struct.pack("<f", 6.0)),
    ("charge-past-255", struct.pack("<HB", 300, 36) + struct.pack("<f", 7.5)),
]:
    put("fuzz_amount", name, data)

# money: a text read as the books read it; as a payment, the first byte picks the methods
# (low 3 bits the first, bit 3 a split, high bits the second) and the rest is
# due|received|second|抹零|优惠|reason|挂账 name
for name, data in [
    ("due", b"49.2"), ("half-fen", b"0.005"), ("edge-range", b"9999999999.995"),
    ("past-the-largest", b"92233720368547758.08"), ("the-smallest", b"-92233720368547758.08"),
    ("negative-float", b"-0.7999992"), ("cash-change", b"\x00" + b"49.2|50"),
    ("voucher-cash-split", bytes([0x03 | 0x08]) + b"49.2|30|20"),
    ("reductions", b"\x00" + b"100|80||0.5|10|" + "老顾客".encode("utf-8")),
    ("on-account", b"\x05" + b"30||||||" + "王五".encode("utf-8")),
]:
    put("fuzz_money", name, data)

# state file: the program's own files, one cut short, one changed, and junk
import base64
import hashlib


def state(tables, records):
    out = b"QinvarState 1\n"
    for n, time, wall, boot, boot_ms in tables:
        out += b"table\t%d\t%s\t%d\t%s\t%d\n" % (n, time.encode(), wall, boot.encode(), boot_ms)
    for seq, day, text in records:
        out += b"record\t%d\t%s\t%s\n" % (seq, day.encode(), base64.b64encode(text.encode("utf-8")))
    lines = out.count(b"\n")
    return out + b"end\t%d\t%s\n" % (lines, hashlib.sha256(out).hexdigest().encode())


RECORD = ("=====================结账======================\r\n收银员  ：张三\r\n桌    号：3\r\n"
          "开桌时间：14:05:12\r\n结账时间：16:47:30\r\n接收金额：50\r\n应付金额：30\r\n"
          "===============================================\r\n\r\n")
BOOT = "4b2a8f0e-1c2d-4e5f-8a9b-0c1d2e3f4a5b"
whole = state([(3, "14:05:12", 1709791512000, BOOT, 5000123), (10, "23:59:59", 1709827199000, BOOT, -42)],
              [(0, "2024-3-7", RECORD), (7, "2024-12-25", RECORD)])
for name, data in [
    ("whole", whole),
    ("nothing-in-use", state([], [])),
    ("cut-short", whole[: len(whole) // 2]),
    ("changed-by-hand", whole.replace(b"14:05:12", b"14:05:13", 1)),
    ("later-version", whole.replace(b"QinvarState 1", b"QinvarState 2", 1)),
    ("junk", b"\x00\xff\xfe junk\n\n\t\t\ttable\n"),
]:
    put("fuzz_statefile", name, data)


# The current version: a creation time, appends with their target and its length before
# the append, notes of other modules. The files above are the older version, still read.
def state2(created, tables, appends, notes, goods=()):
    out = b"QinvarState 2 %d\n" % created
    for n, time, wall, boot, boot_ms in tables:
        out += b"table\t%d\t%s\t%d\t%s\t%d\n" % (n, time.encode(), wall, boot.encode(), boot_ms)
    for table, seq, item, quantity, price, name, category, unit in goods:
        out += b"goods\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s\n" % (
            table, seq, item, quantity, price, base64.b64encode(name.encode("utf-8")),
            base64.b64encode(category.encode("utf-8")), base64.b64encode(unit.encode("utf-8")))
    for seq, target, offset, data in appends:
        kind = b"journal" if target.startswith("账本/") else b"record"
        out += b"%s\t%d\t%s\t%d\t%s\n" % (kind, seq, target.encode("utf-8"), offset, base64.b64encode(data))
    for name, value in notes:
        out += b"note\t%s\t%s\n" % (name, base64.b64encode(value))
    lines = out.count(b"\n")
    return out + b"end\t%d\t%s\n" % (lines, hashlib.sha256(out).hexdigest().encode())


whole2 = state2(1709700000000,
                [(3, "14:05:12", 1709791512000, BOOT, 5000123), (10, "23:59:59", 1709827199000, BOOT, -42)],
                [(0, "日志/2024-3-7.txt", 0, RECORD.encode("gbk")), (7, "日志/2024-12-25.txt", -1, RECORD.encode("gbk"))],
                [(b"books", b"seq=12")])
for name, data in [
    ("v2-whole", whole2),
    ("v2-nothing-in-use", state2(1709700000000, [], [], [])),
    ("v2-cut-short", whole2[: len(whole2) // 2]),
    ("v2-changed-by-hand", whole2.replace(b"14:05:12", b"14:05:13", 1)),
]:
    put("fuzz_statefile", name, data)

# Goods on the tables in use, with the journal line that put the last of them on.
JOURNAL_LINE = "\t".join(["3", "2024-03-07", "19:30:00", "2024-03-07", "加商品", "张三", "10", "", "0",
                          "0", "0", "商品编号=1;商品=可乐;数量=2", "0" * 64]).encode("utf-8") + b"\n"
goods2 = state2(1709700000000,
                [(3, "14:05:12", 1709791512000, BOOT, 5000123), (10, "23:59:59", 1709827199000, BOOT, -42)],
                [(8, "账本/流水.txt", 4096, JOURNAL_LINE)],
                [(b"goods_stock", b"1 3 4096 " + b"0" * 64 + b"\n1 -2\n")],
                [(3, 1, 1, 2, 350, "可乐", "饮料", "瓶"), (10, 3, 7, 9999, 0, "果汁\t🍹", "自制", ""),
                 (3, 2, 2, 1, 600, "薯片", "零食", "包")])
for name, data in [
    ("v2-goods-on-tables", goods2),
    ("v2-goods-of-a-table-not-in-use", goods2.replace(b"goods\t10", b"goods\t9", 1)),
]:
    put("fuzz_statefile", name, data)
