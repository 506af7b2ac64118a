#!/usr/bin/env python3
"""Writes the archive text fixtures as GBK files. Every text is written out by hand here, the
expected output of the editor included; nothing is computed. Run from this folder:
python3 make_archives.py
"""

SEP = "[&0&]"

FIXTURES = {
    # A device as the server delivers it: 16 record fields (one value empty), four components
    # (one with an empty last cell, one with a blank cell), five change records.
    "device.h":
        "设备名称\t设备编号\t规格型号\t生产厂家\t出厂编号\t出厂日期\t安装地点\t投入时间\t设备类别\t"
        "资产编号\t原值(万元)\t使用部门\t维护周期\t负责人\t联系电话\t备注\r\n"
        "离心泵\tLXB-2024-017\tIS80-65-160\t华东泵业有限公司\t\t2023-6-18\t一车间循环水泵房\t2023-9-1\t"
        "动力设备\tZC-00871\t3.6\t生产部一车间\t每季度\t王建国\t0571-86012345\t定期检查机封\t" + SEP +
        "序号\t部件名称\t规格型号\t数量\t生产厂家\t备注\r\n"
        "1\t电机\tY2-160M-2\t1\t卧龙电驱\t15kW\t\r\n"
        "2\t机械密封\tM7N-45\t2\t宁波密封件厂\t \t\r\n"
        "3\t叶轮\tφ160\t1\t华东泵业\t铸铁\t\r\n"
        "4\t轴承\t6309-2Z\t2\t哈尔滨轴承\t\t" + SEP +
        "序号\t日期\t变更内容\t执行人\t审核人\r\n"
        "1\t2023-9-1\t安装调试完成，投入使用\t李明\t王建国\t\r\n"
        "2\t2024-3-12\t更换机械密封\t赵强\t王建国\t\r\n"
        "3\t2024-8-5\t电机轴承加注润滑脂\t李明\t王建国\t\r\n"
        "4\t2025-1-20\t叶轮动平衡校正\t赵强\t孙丽\t\r\n"
        "5\t2025-6-2\t更换出口压力表\t李明\t孙丽\t" + SEP,

    # device.h as the editor writes it with the boxes 3, 5 and the view password 1234.
    "device-saved.h":
        "设备名称\t设备编号\t规格型号\t生产厂家\t出厂编号\t出厂日期\t安装地点\t投入时间\t设备类别\t"
        "资产编号\t原值(万元)\t使用部门\t维护周期\t负责人\t联系电话\t备注\t部件数量\t变更数量\t查看密码\r\n"
        "离心泵\tLXB-2024-017\tIS80-65-160\t华东泵业有限公司\t \t2023-6-18\t一车间循环水泵房\t2023-9-1\t"
        "动力设备\tZC-00871\t3.6\t生产部一车间\t每季度\t王建国\t0571-86012345\t定期检查机封\t"
        "3\t5\t1234" + SEP +
        "序号\t部件名称\t规格型号\t数量\t生产厂家\t备注\r\n"
        "1\t电机\tY2-160M-2\t1\t卧龙电驱\t15kW\t\r\n"
        "2\t机械密封\tM7N-45\t2\t宁波密封件厂\t \t\r\n"
        "3\t叶轮\tφ160\t1\t华东泵业\t铸铁\t\r\n"
        "4\t轴承\t6309-2Z\t2\t哈尔滨轴承\t \t" + SEP +
        "序号\t日期\t变更内容\t执行人\t审核人\r\n"
        "1\t2023-9-1\t安装调试完成，投入使用\t李明\t王建国\t\r\n"
        "2\t2024-3-12\t更换机械密封\t赵强\t王建国\t\r\n"
        "3\t2024-8-5\t电机轴承加注润滑脂\t李明\t王建国\t\r\n"
        "4\t2025-1-20\t叶轮动平衡校正\t赵强\t孙丽\t\r\n"
        "5\t2025-6-2\t更换出口压力表\t李明\t孙丽\t" + SEP,

    # Every section ends in a line break.
    "crlf-ends.h":
        "名称\t编号\r\n泵\tA1\t\r\n" + SEP +
        "序号\t部件\r\n1\t轴承\t\r\n" + SEP +
        "序号\t日期\t内容\r\n1\t2024-1-1\t更换\t\r\n" + SEP,

    # The components section holds its title line only.
    "title-only.h":
        "名称\t编号\r\n泵\tA1\t" + SEP +
        "序号\t部件\t数量" + SEP +
        "序号\t日期\r\n1\t2024-1-1\t" + SEP,

    # No change-record section.
    "two-sections.h":
        "名称\t编号\r\n泵\tA1\t" + SEP +
        "序号\t部件\r\n1\t轴承\t" + SEP,

    # More values than names, and a data line with more cells than titles.
    "extra-values.h":
        "名称\t编号\r\n泵\tA1\t多余一\t多余二\t" + SEP +
        "序号\t部件\r\n1\t轴承\t电机\t" + SEP +
        "序号\t日期\r\n1\t2024-1-1\t" + SEP,

    # Written by the editor: blanks for empty values and cells, the three scan fields included.
    "blank-cells.h":
        "名称\t编号\t备注\t部件数量\t变更数量\t查看密码\r\n泵\t \t \t2\t4\tpw" + SEP +
        "序号\t部件\t数量\r\n1\t \t \t" + SEP +
        "序号\t日期\t内容\r\n1\t2024-1-1\t \t" + SEP,
}


def main():
    for name, text in FIXTURES.items():
        with open(name, "wb") as f:
            f.write(text.encode("gbk"))
    # A text ends at its first zero byte: what follows is not read.
    with open("zero-byte.h", "wb") as f:
        f.write(("名称\t编号\r\n泵\tA1\t" + SEP + "序号\t部件\r\n1\t轴承\t").encode("gbk")
                + b"\0" + ("\r\n2\t电机\t" + SEP + "序号\r\n1\t" + SEP).encode("gbk"))


if __name__ == "__main__":
    main()
