#!/usr/bin/env python3
"""Writes the sample citizens.dat: three invented citizens, 56 bytes each.

A record is id (int32), name (20 bytes), surname (24 bytes) and salary
(binary64), little-endian with no padding; struct fills the texts with zeros.
Usage: make_sample.py [OUTPUT], by default citizens.dat beside this script.
"""
import pathlib
import struct
import sys

RECORD = struct.Struct("<i20s24sd")
PEOPLE = [
    (1, "Maren", "Holt", 2450.75),
    (2, "Tobias", "Wren", 1800.5),
    (3, "Ilse", "Marsh", 3120.0),
]


def main() -> None:
    default = pathlib.Path(__file__).with_name("citizens.dat")
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    data = b"".join(
        RECORD.pack(pid, name.encode(), surname.encode(), salary)
        for pid, name, surname, salary in PEOPLE
    )
    output.write_bytes(data)


if __name__ == "__main__":
    main()
