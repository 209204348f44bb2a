#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<target>/<name>), one file per case, in the
input layouts that fuzz_task_info.cc and fuzz_modified_utf8.cc describe. The files are checked in;
run this again only after changing a layout or a case: python3 tests/fuzz/make_corpus.py"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

URL, SAVE_PATH, SAVE_NAME, TRAFFIC, OWN_KEY = 0, 1, 2, 3, 0xF0
NO_REFUSAL, REFUSE_CHARS, REFUSE_STRING, LONG_HOLDER, REFUSE_CLASS = 0, 0xFC, 0xFD, 0xFE, 0xFF
# byte 2: bit 0 the engine fails; bits 1..4 the length it reports (LENGTH_GIVEN with 0xFFFFFFFF: none)
ENGINE_FAILS, LENGTH_OF_VALUE, LENGTH_PLUS_DELTA, LENGTH_GIVEN = 1, 0, 14 << 1, 15 << 1


# FillLength() of oracle.h: code 0xF0 + i selects FILL_LENGTHS[i].
FILL_LENGTHS = [1, 64, 126, 127, 128, 129, 4000, 4093, 4094, 4095, 4096, 4097, 4100, 8190, 8192, 8193]


def fill_code(length):
    return 0 if length == 0 else 0xF0 + FILL_LENGTHS.index(length)


def task_info(key=URL, refusal=NO_REFUSAL, flags=LENGTH_OF_VALUE, result=0, length=0, task_id=0x1000,
              own_key=None, fill=(0, b"x"), rest=b""):
    head = struct.pack("<BBBiIqBc", key, refusal, flags, result, length, task_id, fill_code(fill[0]), fill[1])
    if key >= 0xF0:
        head += struct.pack("<B", len(own_key)) + own_key
    return head + rest


def traffic(origin, p2p, p2s, dcdn):
    return struct.pack("<QQQQ", origin, p2p, p2s, dcdn)


TASK_INFO = {
    "url": task_info(rest=b"https://example.com/file.bin?a=1&b=2"),
    "save_path": task_info(key=SAVE_PATH, rest=b"/data/downloads/a.bin"),
    "save_name_escapes": task_info(key=SAVE_NAME, rest=b'q"s\\t\tc\x01f\x1f\b\f\n\r/\x7f'),
    "nul_inside": task_info(key=SAVE_NAME, rest=b"a\x00b"),
    "non_bmp": task_info(rest="😀 é € 𝄞".encode()),
    "invalid_utf8": task_info(rest=b"a\xffb\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\xf5"),
    "cut_at_end": task_info(key=SAVE_PATH, rest=b"ab\xe2\x82"),
    "cut_in_middle": task_info(rest=b"\xf0\x9f\x98x\xe2\x82y"),
    "full_buffer": task_info(fill=(4096, b"x")),
    "non_bmp_across_the_end": task_info(flags=LENGTH_GIVEN, length=4096, fill=(4094, b"y"), rest="😀".encode()),
    "over_long_length": task_info(flags=LENGTH_GIVEN, length=0xFFFFFFFF, fill=(4100, b"z")),
    "length_4097": task_info(key=SAVE_NAME, flags=LENGTH_GIVEN, length=4097, fill=(4096, b"w")),
    "length_zero": task_info(flags=LENGTH_GIVEN, length=0, rest=b"ignored"),
    "length_one_short": task_info(flags=LENGTH_PLUS_DELTA, length=0xFF, rest=b"abc\xe2\x82\xac"),
    "length_untouched": task_info(flags=LENGTH_GIVEN, length=0xFFFFFFFF, rest=b"short"),
    "length_huge": task_info(flags=LENGTH_GIVEN, length=0xFFFFFFFE, rest=b"short"),
    "engine_fails": task_info(flags=ENGINE_FAILS, result=-12, rest=b"abc"),
    "traffic": task_info(key=TRAFFIC, rest=traffic(1, 2, 3, 4)),
    "traffic_extremes_engine_fails": task_info(key=TRAFFIC, flags=ENGINE_FAILS, result=77,
                                               rest=traffic(2**64 - 1, 0, 2**63, 10)),
    "traffic_no_record": task_info(key=TRAFFIC, flags=ENGINE_FAILS, result=-1),
    "own_key_unknown": task_info(key=OWN_KEY, own_key=b"URL"),
    "own_key_known": task_info(key=OWN_KEY, own_key=b"save_name", rest=b"n.bin"),
    "own_key_with_nul": task_info(key=OWN_KEY, own_key=b"url\x00"),
    "own_key_empty": task_info(key=OWN_KEY, own_key=b""),
    "own_key_traffic_prefix": task_info(key=OWN_KEY, own_key=b"traffic2"),
    "no_key_characters": task_info(refusal=REFUSE_CHARS, rest=b"abc"),
    "no_new_string": task_info(refusal=REFUSE_STRING, rest=b"abc"),
    "holder_without_string_value": task_info(key=TRAFFIC, refusal=LONG_HOLDER, rest=traffic(5, 6, 7, 8)),
    "no_holder_class": task_info(key=SAVE_PATH, refusal=REFUSE_CLASS, rest=b"/p"),
}

HELPER, SHORT, LOGIN, VERSION = 0, 1, 2, 3


def utf8(road, size=0, fill=(0, b"x"), rest=b""):
    return struct.pack("<BBBc", road, size, fill_code(fill[0]), fill[1]) + rest


MODIFIED_UTF8 = {
    "empty": utf8(HELPER),
    "ascii": utf8(HELPER, rest=b"hello /path?x=1"),
    "nul": utf8(HELPER, rest=b"a\x00b\x00"),
    "two_three_four_byte": utf8(HELPER, rest="é€😀\U0010FFFF\U00010000".encode()),
    "invalid": utf8(HELPER, rest=b"\x80\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xed\xbf\xbf\xf4\x90\x80\x80\xf8\xff\xe2\x82"),
    "every_byte": utf8(HELPER, rest=bytes(range(256))),
    "worst_case": utf8(HELPER, fill=(8192, b"\xff")),
    "short_pair": utf8(SHORT, 5, rest=b"ab" + "😀".encode() + b"c"),
    "short_invalid": utf8(SHORT, 3, rest=b"a\xffb\xe2\x82"),
    "short_nul": utf8(SHORT, 2, rest=b"\x00\x00x"),
    "login": utf8(LOGIN, rest=b"welcome guest"),
    "login_unterminated": utf8(LOGIN, fill=(4096, b"a")),
    "login_pair_across_the_end": utf8(LOGIN, fill=(4093, b"b"), rest="😀".encode() + b"tail"),
    "login_nul_inside": utf8(LOGIN, rest=b"first\x00second"),
    "login_invalid": utf8(LOGIN, fill=(4100, b"\xff")),
    "version": utf8(VERSION, rest=b"pelorn-standin 1.0.0"),
    "version_unterminated": utf8(VERSION, fill=(128, b"v")),
    "version_cut_sequence": utf8(VERSION, fill=(126, b"v"), rest="€".encode()),
}


def write(target, cases):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in cases.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


write("fuzz_task_info", TASK_INFO)
write("fuzz_modified_utf8", MODIFIED_UTF8)
