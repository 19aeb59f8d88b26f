#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

Each seed is a small, well-formed input that leads the fuzzer into one
path (a drop-file format, a family of escape sequences, a telnet
negotiation); the fuzzer mutates from there. Run again after editing.
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def write(target, name, data):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def lines(items, crlf=True):
    end = "\r\n" if crlf else "\n"
    return "".join(item + end for item in items).encode("latin-1")


def field(record, offset, length, text):
    record[offset:offset + length] = text.encode("latin-1").ljust(length)[:length]


def int16(record, offset, value):
    record[offset:offset + 2] = struct.pack("<h", value)


# The drop-file target's header: format, DORINFO node character, minutes
# left at exit, date of the run.
def drop(format_index, node=b"1", minutes=9, date=26):
    return bytes([format_index]) + node + bytes([minutes, date])


def drop_file_seeds():
    door_sys = ["COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y",
                "GRACE HOPPER", "ARLINGTON VA", "555-0199", "555-0198",
                "COBOL", "50", "12", "01-02-26", "5400", "90", "GR", "23",
                "Y", "1,2", "3", "12-31-99", "7", "Y", "4", "2", "100",
                "0", "01-01-26", "10:15", "10:40", "99", "2", "3", "4",
                "Notes", "0", "0"]
    write("drop_files", "door_sys_crlf", drop(2) + lines(door_sys))
    write("drop_files", "door_sys_lf_short", drop(2) + lines(door_sys[:20], crlf=False))
    write("drop_files", "callinfo_bbs", drop(3) + lines(
        ["Grace Hopper", "3", "Arlington", "50", "90", "COLOR", "COBOL", "7",
         "12", "x", "10:15 01/02/26", "1,2", "3", "4096", "50", "20",
         "555-0199", "01/03/26", "Y", "Z", "01-02-26", "48", "25", "x", "2",
         "3", "x", "REMOTE", "COM1", "12-09-06", "38400", "x", "V42", "x", "1", "x"]))
    write("drop_files", "dorinfo1_def", drop(4) + lines(
        ["EXAMPLE BBS", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", " 0", "GRACE",
         "HOPPER", "ARLINGTON VA", "1", "50", "90", "-1"]))
    write("drop_files", "dorinfoa_def_local", drop(4, node=b"A") + lines(
        ["EXAMPLE BBS", "SAM", "SYSOP", "COM0", "0 BAUD,N,8,1", " 0", "SYSOP",
         "", "HERE", "0", "255", "999"]))
    write("drop_files", "sfdoors_dat", drop(5) + lines(
        ["7", "GRACE HOPPER", "COBOL", "GRACE", "38400", "1", "90", "36900", "x",
         "TRUE", "50", "2", "3", "120", "36900", "80", "x", "x", "x", "x", "FALSE",
         "x", "x", "1", "500", "1", "4096", "10", "20", "30", "555-0199",
         "Arlington", "x"]))
    write("drop_files", "userinfo_dat", drop(6) + lines(
        ["Grace Hopper", "38400", "x", "ANSI", "Y", "10:15 am", "x", "90", "x",
         "11", "-3", "x", "7", "x", "Amazing Grace", "x", "1000", "2000", "12-09-06"]))
    write("drop_files", "gtuser_bbs", drop(7) + lines(
        ["  B GRACE HOP;PER X 9600,38400 ANSI 01-02-26 90 50 10:15"]))
    write("drop_files", "tribbs_sys", drop(8) + lines(
        ["7", "Grace Hopper", "COBOL", "50", "N", "Y", "90", "555-0199",
         "Arlington", "12-09-06", "1", "1", "38400", "38400", "x", "Y",
         "Example BBS", "Sam Sysop"]))
    write("drop_files", "door32_sys", drop(9) + lines(
        ["2", "5", "38400", "Example BBS 1.0", "7", "Grace Hopper", "Amazing Grace",
         "50", "90", "1", "3"]))

    sys = bytearray(b" " * 128)
    field(sys, 0, 8, "-1 0-1 0")
    field(sys, 9, 2, "-1")
    field(sys, 11, 2, "YN")
    field(sys, 13, 5, "38400")
    field(sys, 18, 5, "38400")
    int16(sys, 23, 7)
    field(sys, 25, 15, "GRACE")
    field(sys, 40, 12, "COBOL")
    int16(sys, 52, 615)
    int16(sys, 54, 20)
    field(sys, 56, 5, "10:15")
    int16(sys, 61, 120)
    int16(sys, 63, 4096)
    field(sys, 65, 1, "1")
    field(sys, 80, 4, ".FRE")
    field(sys, 84, 25, "GRACE HOPPER")
    int16(sys, 109, 90)
    sys[111] = 1
    field(sys, 125, 1, "1")
    user = bytearray(b" " * 400)
    field(user, 25, 24, "Arlington")
    field(user, 61, 13, "555-0199")
    field(user, 74, 13, "555-0198")
    field(user, 87, 6, "260102")
    field(user, 98, 2, "YZ")
    field(user, 101, 6, "260101")
    user[107] = 50
    int16(user, 108, 12)
    user[110] = 23
    int16(user, 183, 25)
    field(user, 185, 6, "991231")
    write("drop_files", "pcboard_sys", drop(0) + bytes(sys) + bytes(user))

    for version, size, name in ((1400, 258, "users_sys_short"), (1500, 285, "users_sys_alias")):
        rec = bytearray(b"\0" * size)
        int16(rec, 0, version)
        field(rec, 40, 26, "GRACE HOPPER")
        field(rec, 66, 25, "Arlington")
        field(rec, 91, 13, "COBOL")
        field(rec, 104, 14, "555-0199")
        field(rec, 118, 14, "555-0198")
        rec[140] = 1
        field(rec, 141, 1, "Z")
        int16(rec, 145, 50)
        int16(rec, 147, 12)
        rec[149] = 23
        int16(rec, 220, 25)
        if size == 285:
            field(rec, 258, 1, "1")
            field(rec, 259, 26, "AMAZING GRACE")
        write("drop_files", name, drop(1) + bytes(rec))


# The file-reading target: the same files laid out in a node directory.
# Header: format, options (PCBOARD.DAT names the user file); parts are
# separated by 0x1E: drop file, PCBOARD.DAT, user file, file beside.
def drop_file_reading_seeds():
    folder = HERE / "corpus" / "drop_files"
    pcboard_dat = lines(["x"] * 119)
    beside_door_sys = (folder / "door_sys_crlf").read_bytes()[4:]
    pcboard_sys = (folder / "pcboard_sys").read_bytes()[4:]
    user_file = b"o" * 400 + pcboard_sys[128:]
    for seed in sorted(folder.iterdir()):
        if seed.name.startswith("found_"):
            continue
        data = seed.read_bytes()
        file = data[4:]
        beside = b""
        if data[0] == 0:  # PCBOARD.SYS: its record, the caller second in the user file
            file = file[:128]
        elif data[0] == 1:
            beside = pcboard_sys[:128]
        elif data[0] == 6:
            beside = beside_door_sys
        parts = [file, pcboard_dat, user_file, beside]
        write("drop_file_reading", seed.name, bytes([data[0], 1]) + b"\x1e".join(parts))


def local_screen_seeds():
    esc = "\x1b["
    write("local_screen", "colours_and_moves", b"\x01" + (
        esc + "2J" + esc + "1;33;44mYellow" + esc + "0m" + esc + "10;20HAt"
        + esc + "5A" + esc + "3B" + esc + "4C" + esc + "2D" + esc + "s" + esc + "u"
        + esc + "K" + esc + "1K" + esc + "2K" + esc + "0J" + esc + "1J").encode())
    write("local_screen", "controls_and_wrap", b"\x27" + (
        "Tab\there\r\nBack\bspace\x07\x0c" + "X" * 85 + "\n" * 30 + "\0end").encode())
    write("local_screen", "ignored_sequences", b"\xe0" + (
        "\x1b(B\x1b[?25l\x1b[?25h\x1b[>c\x1b[1:2m\x1b[ q\x1b7\x1b8"
        "\x1b[999;999H\x1b[99999999999999999999m\x1b[;;;;;;;;;;;;;;;;;;;H").encode())
    write("local_screen", "cp437_art", b"\x07" + bytes(range(0x80, 0x100)) + b"\x1b[5;37;41m\xdb\xb1\xb0")


def telnet_seeds():
    iac, will, wont, do, dont, sb, se = 255, 251, 252, 253, 254, 250, 240
    write("telnet_filter", "client_opening", bytes(
        [3, iac, do, 1, iac, do, 3, iac, will, 24, iac, will, 31, iac, wont, 1]) + b"hello\r\n")
    write("telnet_filter", "subnegotiation", bytes(
        [1, iac, sb, 31, 0, 80, 0, 24, iac, se, iac, sb, 24, 0]) + b"XTERM" + bytes([iac, se]) + b"x")
    write("telnet_filter", "escaped_data_and_cr", bytes(
        [2]) + b"a\r\0b\r\nc" + bytes([iac, iac, iac, 241, iac, 249]) + b"\r")
    write("telnet_filter", "refusals", bytes(
        [5, iac, dont, 1, iac, dont, 3, iac, do, 1, iac, wont, 3, iac, will, 3, iac, do, 99]))


def key_decoder_seeds():
    write("key_decoder", "xterm_keys", b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[1;5A\x1bOH\x1bOR\x1bOS")
    write("key_decoder", "tilde_keys", b"\x1b[1~\x1b[7~\x1b[13~\x1b[15~\x1b[18~\x1b[21~\x1b[99~")
    write("key_decoder", "linux_console", b"\x1b[[A\x1b[[C\x1b[[E\x1bx\x1bN\x1bq")
    write("key_decoder", "plain_and_cut", b"abc\x7f\r\n\0\x1b\x1b[\x1bO\x1b[12345678901234567~")
    # Found by the fuzzer: a key number too long for an int.
    write("key_decoder", "found_key_number_overflow", b"\x1b[4294967309~x\x1b[88888888884444~")


# What a node's socket sends soewatch: a frame as the renderer draws it,
# and what a program that is no node might send instead.
def mirror_screen_seeds():
    write("mirror_screen", "rendered_frame",
          b"\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;93;44m\xe2\x95\x94\xe2\x95\x90 Menu"
          b"\x1b[24;1H\x1b[0;30;47m1 (LOCAL) SysOp\xe2\x86\x90\x1b[3;5H\x1b[?25h")
    write("mirror_screen", "hostile",
          b"\x1b]0;title\x07\x1b]52;c;eA==\x07\x1b[6n\x1bP+q\x1b\\\x9b5n\xc0\xaf\xe2\x95Password: ")


# Byte 0 even: a 129-byte player record; 3 modulo 4: a journal; 5 modulo
# 8: a journal whose checksum the fuzzer adds; other odd: mailbox text.
def game_records_seeds():
    record = bytearray(b" " * 129)
    field(record, 0, 30, "GRACE HOPPER")
    field(record, 30, 18, "Amazing Grace")
    int16(record, 48, 7)
    field(record, 50, 10, "01-02-2026")
    record[60:64] = struct.pack("<i", 123456)
    record[64:68] = struct.pack("<i", 789)
    int16(record, 68, 5)
    write("game_records", "player_record", b"\x00" + bytes(record))
    write("game_records", "deleted_record", b"\x02" + b"DELETED".ljust(129, b"\0"))
    message = ["From: Amazing Grace", "01-02-2026", "", "Meet me at the arena.", "", "", "", ""]
    write("game_records", "mailbox", b"\x01" + lines(message * 2) + lines(message[:3], crlf=False))
    # A journal: a record, a whole new player file named in player.new, a
    # mailbox removed; the checksum closes it.
    journal = b"SOEJNL1\n" + struct.pack("<I", 3)
    journal += b"\x01" + struct.pack("<HI", 7, 129) + bytes(record)
    journal += b"\x06" + struct.pack("<QI", 129 * 40, 0x1234ABCD)
    journal += b"\x05" + struct.pack("<H", 11) + b"MAIL/m7.dat"
    write("game_records", "journal_unsealed", b"\x05" + journal)
    journal += struct.pack("<I", zlib.crc32(journal))
    write("game_records", "journal", b"\x03" + journal)


if __name__ == "__main__":
    drop_file_seeds()
    drop_file_reading_seeds()
    local_screen_seeds()
    telnet_seeds()
    key_decoder_seeds()
    mirror_screen_seeds()
    game_records_seeds()
