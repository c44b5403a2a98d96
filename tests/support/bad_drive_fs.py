#!/usr/bin/python3
"""A drive for tests that answers slowly or not at all, as a network mount does when its server
is far away or gone. Its root holds the folders WTELMORD and WSICH-TELMORD, so a drive scan that
waited for it would find something.

Usage: bad_drive_fs.py slow|hang MOUNTPOINT CALL_LOG [allow_other]
  (stays in the foreground until unmounted or killed; allow_other lets other users reach it)
  slow: every call answers after 2 s
  hang: no call ever answers; only killing this process (or unmounting) ends the callers' wait
Each call is first written to CALL_LOG as "PID OPERATION PATH", PID being the caller's.
"""
import errno
import stat
import sys
import threading
import time

import fuse

fuse.fuse_python_api = (0, 2)

FOLDERS = ("WTELMORD", "WSICH-TELMORD")


class BadDrive(fuse.Fuse):
    def __init__(self, mode, call_log, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.mode = mode
        self.call_log = call_log
        self.lock = threading.Lock()
        self.never = threading.Event()

    def _delay(self, operation, path):
        with self.lock, open(self.call_log, "a") as log:
            log.write("%d %s %s\n" % (self.GetContext()["pid"], operation, path))
        if self.mode == "hang":
            self.never.wait()
        else:
            time.sleep(2)

    def getattr(self, path):
        self._delay("getattr", path)
        st = fuse.Stat()
        if path == "/" or path.lstrip("/") in FOLDERS:
            st.st_mode = stat.S_IFDIR | 0o755
            st.st_nlink = 2
            return st
        return -errno.ENOENT

    def readdir(self, path, offset):
        self._delay("readdir", path)
        for name in (".", "..") + (FOLDERS if path == "/" else ()):
            yield fuse.Direntry(name)


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("slow", "hang") or sys.argv[4:] not in ([], ["allow_other"]):
        sys.stderr.write(__doc__)
        return 2
    open(sys.argv[3], "a").close()
    server = BadDrive(sys.argv[1], sys.argv[3], dash_s_do="setsingle")
    options = "attr_timeout=0,entry_timeout=0,negative_timeout=0" + "".join("," + o for o in sys.argv[4:])
    server.parse([sys.argv[2], "-f", "-o", options], errex=1)
    server.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
