#!/usr/bin/env python3
"""Makes the Windows distributable: one folder in a zip, the same bytes from
the same sources whatever the folder, the day, the user or the umask.

  make_zip.py --out ZIP --folder NAME --date-of debian/changelog --groff GROFF
              [--file SRC=NAME]... [--text SRC=NAME]... [--man SRC=NAME]...

--file entries go in as they are, --text entries with CR LF line ends, and
--man entries as manual pages rendered to plain text, with CR LF line ends.
Every entry has the time of the newest changelog entry; entries are sorted.
"""
import argparse
import email.utils
import os
import re
import subprocess
import sys
import zipfile


def release_time(changelog):
    """The time of the newest entry of a Debian changelog, in UTC."""
    with open(changelog, encoding="utf-8") as f:
        for line in f:
            match = re.match(r"^ -- .*?  (.*)$", line)
            if match:
                when = email.utils.parsedate_to_datetime(match.group(1))
                return when.astimezone(email.utils.datetime.timezone.utc)
    sys.exit(f"make_zip.py: no dated entry in {changelog}")


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def rendered(groff, page):
    # Plain text, no overstrike or escape sequences: readable in Notepad.
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    return subprocess.run([groff, "-man", "-Tascii", "-P-c", "-P-b", "-P-o", "-P-u", page],
                          check=True, capture_output=True, env=env).stdout


def entries(args):
    for kind, pairs in (("file", args.file), ("text", args.text), ("man", args.man)):
        for pair in pairs:
            source, name = pair.rsplit("=", 1)
            if kind == "man":
                data = crlf(rendered(args.groff, source))
            else:
                with open(source, "rb") as f:
                    data = f.read()
                if kind == "text":
                    data = crlf(data)
            yield name, data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--date-of", required=True)
    parser.add_argument("--groff", default="groff")
    for kind in ("file", "text", "man"):
        parser.add_argument("--" + kind, action="append", default=[])
    args = parser.parse_args()

    when = release_time(args.date_of).timetuple()[:6]
    folder = args.folder.rstrip("/") + "/"

    def info(name, mode):
        entry = zipfile.ZipInfo(name, date_time=when)
        entry.create_system = 3  # Unix, so that the modes below are kept
        entry.external_attr = mode << 16
        return entry

    with zipfile.ZipFile(args.out + ".tmp", "w") as archive:
        archive.writestr(info(folder, 0o40755), b"")
        for name, data in sorted(entries(args)):
            mode = 0o100755 if name.endswith(".exe") else 0o100644
            archive.writestr(info(folder + name, mode), data,
                             compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(args.out + ".tmp", args.out)


if __name__ == "__main__":
    main()
