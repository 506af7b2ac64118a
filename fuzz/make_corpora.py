#!/usr/bin/env python3
"""Writes the seed corpora (corpus/<target>/seed-*) and the dictionary korvane.dict.

Seeds are messages as the client and the server exchange them, written out here by hand (GBK),
and packed blocks made with Python's zlib. Files named crash-* or regression-* in a corpus are
inputs that once failed; they are kept, never written here. Run from this folder:
python3 make_corpora.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = 0x033E0F0D
F = "[&0&]"


def g(text):
    return text.encode("gbk")


def pack(message: bytes) -> bytes:
    header = struct.pack("<II", MAGIC, len(message))
    if not message:
        return header
    c = zlib.compressobj(6, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY)
    return header + c.compress(message) + c.flush(zlib.Z_FINISH)


def archive(name):
    with open(os.path.join(HERE, "..", "tests", "data", "archive", name), "rb") as f:
        return f.read()


LOGIN = g("登录") + b"admin01\r\nkorvane1"
INDEX = g("101\t离心泵\tLXB-2024-017\t3\t5\t1234\tp101\r\n102\t风机\tFJ-0002\t0\t0\t\tp102\r\n")
TREE = g("生产部[#0#]10000[#1#]一车间[#0#]10001[#2#]二车间[#0#]10002[&0&]质检部[#0#]20000[#1#]化验室[#0#]20001")
MESSAGES = [
    g("版本"),
    LOGIN,
    g("树名") + TREE,
    g("设名") + INDEX,
    g("提示") + g("64服务器将在五分钟后维护"),
    b"",
]

CODES = ["提示", "登录", "注册", "改密", "权限", "版本", "更新", "传送", "更完", "更错", "树名", "设名",
         "读取", "文取", "文备", "文传", "文完", "设取", "上备", "上传", "上完", "一备", "一传", "一完",
         "企用", "企消", "用一", "计取", "计添", "扩展", "历表", "历取", "历复", "全搜"]


def plan_line(fields):
    return "[&1&]".join(fields)


SEEDS = {
    "Unpack": [pack(m) for m in MESSAGES],
    "SplitArrival": [pack(m) for m in MESSAGES],
    # First byte: how many cut sizes follow; then the sizes; then the stream.
    "BlockReader": [
        bytes([0]) + pack(LOGIN) + pack(g("版本")),
        bytes([3, 1, 7, 200]) + pack(g("设名") + INDEX) + pack(b"") + pack(LOGIN),
        bytes([2, 9, 0]) + b"junk" + pack(g("树名") + TREE),
    ],
    "ArchiveText": [archive("device.h"), archive("device-saved.h"), archive("two-sections.h")],
    "UploadedArchive": [archive("device-saved.h"), archive("device.h")],
    "TreeReply": [TREE, g("坏[#1#]乙[#0#]3"), g("部[#0#]1[#1#]甲[#0#]2[&0&]")],
    "DeviceIndex": [INDEX, b"7\ta\tN7\t3\t5\tpw\tp\r\n\0tail"],
    "Notice": [g("64服务器将在五分钟后维护"), g("16登录失败,用户名或密码错误"), g("xx没有数字")],
    "LoginReply": [g("成功\r\n管理员\r\n999999"), g("失败\r\n\r\n0"), g("假")],
    "PlanReplies": [
        g(plan_line(["7", "SB-01", "dept01|unit01", "分", "15", "巡查"]) + "\r\n"
          + plan_line(["8", "SB-02", "unit01", "周", "1/08/05", "点检"])),
        g("dept01[&0&]@all[&0&]张三[&0&]unit01[&0&]"),
    ],
    "ShareReplies": [g("成功[&0&]SF000001"), g("失败[&0&]校验失败"), g("@all[&0&]admin01[&0&]张三[&0&]dept01[&0&]")],
    "UpdateSize": [b"1572864", b"0", b"12a", b"99999999999999999999"],
    "ConfigFile": [
        b"[server]\r\nip=127.0.0.1\r\nport=20116\r\n[EFWindow]\r\nwhwnd=123\r\n",
        b"; keep me\r\n[ Server ]\r\nIP = \"old\" \r\nport='1'\r\n[broken\r\nport=2\r\n",
    ],
    # A store that is too short, and one with the right header but a foreign seal.
    "CredentialStore": [b"WCDB\x01", b"WCDB\x01" + bytes(range(16)) + bytes(24) + bytes(40)],
    "ServerPayload": [
        g("unit01[&0&]101[&0&]") + archive("device-saved.h"),
        g("unit01[&0&]SB-01[&0&]") + g(plan_line(["0", "SB-01", "unit01", "时", "8/30", "点检"])),
        b"admin01\r\nkorvane1",
    ],
    "PlanSchedule": [g("分[&1&]15"), g("时[&1&]8/30"), g("周[&1&]1/08/05"), g("日[&1&]15/08/00"),
                     g("月[&1&]6/15/08/00")],
    "SearchPayload": [
        b"1[&0&]0[&0&]ok[&0&]2[&0&]1000[&0&]0[&0&]12\tSB-1\t" + g("水泵") + b"\t10001\t" + g("锅炉车间\t动力部")
        + b"\r\n13\tSB-2\t\t10000\t" + g("动力部"),
        b"7[&0&]100[&0&]" + g("泵"),
        b"0[&0&]0[&0&]invalid[&0&]0[&0&]1000[&0&]1[&0&]",
    ],
    "AccountRules": [b"newuser1\r\nsecret99\r\n" + g("新用户") + b"\r\n12345678", b"ab\r\n \r\n\r\n"],
}


def write_dictionary():
    lines = ['# The protocol\'s separators, codes (GBK bytes) and block magic.']
    for i, sep in enumerate([b"[&0&]", b"[&1&]", b"[#0#]", b"[#1#]", b"[#2#]", b"\r\n", b"\t", b"@all", b"WCDB"]):
        lines.append(f'sep{i}="' + "".join(f"\\x{b:02X}" for b in sep) + '"')
    for i, c in enumerate(CODES):
        lines.append(f'code{i}="' + "".join(f"\\x{b:02X}" for b in g(c)) + '"')
    lines.append('magic="' + "".join(f"\\x{b:02X}" for b in struct.pack("<I", MAGIC)) + '"')
    with open(os.path.join(HERE, "korvane.dict"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    for target, seeds in SEEDS.items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            if name.startswith("seed-"):
                os.remove(os.path.join(folder, name))
        for i, seed in enumerate(seeds):
            with open(os.path.join(folder, f"seed-{i}"), "wb") as f:
                f.write(seed)
    write_dictionary()


if __name__ == "__main__":
    main()
