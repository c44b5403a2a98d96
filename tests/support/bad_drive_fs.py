#!/usr/bin/python3
"""A drive for tests that answers slowly or not at all, as a network mount does when its server
is far away or gone. Its root holds the folders WTELMORD and WSICH-TELMORD, so a drive scan that
waited for it would find something.

Usage: bad_drive_fs.py slow|hang|hang_reads MOUNTPOINT CALL_LOG [SOURCE] [allow_other]
  (stays in the foreground until unmounted or killed; allow_other lets other users reach it)
  slow: every call answers after 2 s
  hang: no call ever answers
  hang_reads: the folder SOURCE as it is, but no read of a file's bytes ever answers
Each call is first written to CALL_LOG as "PID OPERATION PATH", PID being the caller's.
A caller waiting for an answer that never comes cannot even be killed; once the file
CALL_LOG.release exists, every such call (and every later one) answers with an I/O error, so that
a test can free its processes before it unmounts the drive.
"""
import errno
import os
import stat
import sys
import threading
import time

import fuse

fuse.fuse_python_api = (0, 2)

FOLDERS = ("WTELMORD", "WSICH-TELMORD")


class BadDrive(fuse.Fuse):
    def __init__(self, mode, call_log, source, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.mode = mode
        self.call_log = call_log
        self.source = source
        self.log_lock = threading.Lock()
        self.released = threading.Event()
        threading.Thread(target=self._watch_release, daemon=True).start()

    def _watch_release(self):
        while not os.path.exists(self.call_log + ".release"):
            time.sleep(0.05)
        self.released.set()

    def _log(self, operation, path):
        with self.log_lock, open(self.call_log, "a") as log:
            log.write("%d %s %s\n" % (self.GetContext()["pid"], operation, path))

    # Logs the call and holds it as the mode says; False when it must answer with an error.
    def _delay(self, operation, path):
        self._log(operation, path)
        if self.mode == "slow":
            time.sleep(2)
        elif self.mode == "hang":
            self.released.wait()
        return not self.released.is_set()

    def _real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path):
        if not self._delay("getattr", path):
            return -errno.EIO
        if self.source is not None:
            try:
                return os.lstat(self._real(path))
            except OSError as e:
                return -e.errno
        st = fuse.Stat()
        if path == "/" or path.lstrip("/") in FOLDERS:
            st.st_mode = stat.S_IFDIR | 0o755
            st.st_nlink = 2
            return st
        return -errno.ENOENT

    def readdir(self, path, offset):
        if not self._delay("readdir", path):
            return
        names = os.listdir(self._real(path)) if self.source is not None else (FOLDERS if path == "/" else ())
        for name in (".", "..") + tuple(names):
            yield fuse.Direntry(name)

    def readlink(self, path):
        if not self._delay("readlink", path):
            return -errno.EIO
        return os.readlink(self._real(path))

    def open(self, path, flags):
        if not self._delay("open", path):
            return -errno.EIO
        return 0

    def read(self, path, size, offset):
        self._log("read", path)
        if self.mode == "hang_reads":
            self.released.wait()
            return -errno.EIO
        if not self._delay("read", path):
            return -errno.EIO
        with open(self._real(path), "rb") as f:
            f.seek(offset)
            return f.read(size)


def main():
    args = sys.argv[1:]
    extra = [args.pop()] if len(args) > 3 and args[-1] == "allow_other" else []
    modes = ("slow", "hang", "hang_reads")
    if not (len(args) == 3 and args[0] in modes[:2] or len(args) == 4 and args[0] == modes[2]):
        sys.stderr.write(__doc__)
        return 2
    open(args[2], "a").close()
    source = os.path.abspath(args[3]) if len(args) == 4 else None
    # A drive whose reads hang still answers every other call, from other threads.
    single = "whine" if source is not None else "setsingle"
    server = BadDrive(args[0], args[2], source, dash_s_do=single)
    options = "attr_timeout=0,entry_timeout=0,negative_timeout=0" + "".join("," + o for o in extra)
    server.parse([args[1], "-f", "-o", options], errex=1)
    server.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
