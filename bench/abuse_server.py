#!/usr/bin/env python3
"""Attacks a korvane-server the ways a hostile or broken client could, one case at a time, while an
honest client logs in and asks for a device index every half second. For each case it prints the
bound that stopped the attack (what the server did), the honest client's slowest login and index
answer, whether any honest attempt failed, and the server's peak memory (VmHWM).

Each case runs against a fresh server started on a copy of one demo database.

    bench/abuse_server.py --server build/bin/korvane-server [--cases idle1000,guess100] [--work DIR]

The attacking connections come from 127.0.0.2 and up (any 127/8 address reaches the server on
Linux), the honest client from 127.0.0.1, as they would come from different machines. The honest
client runs in a process of its own, so the driver's own work never delays it.
"""

import argparse
import asyncio
import hashlib
import multiprocessing
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

MAGIC = 0x033E0F0D
PASSWORD = b"korvane1"


def g(text):
    return text.encode("gbk")


def pack(code, payload=b""):
    message = g(code) + payload
    return struct.pack("<II", MAGIC, len(message)) + zlib.compress(message, 6)


def pack_stated(message, stated):
    """A block whose header states `stated` bytes (for blocks that unpack to a given size)."""
    return struct.pack("<II", MAGIC, stated) + zlib.compress(message, 6)


class Conn:
    """One connection speaking the wire format, with an inbox of arrived messages."""

    def __init__(self, reader, writer):
        self.reader = reader
        self.writer = writer
        self.buffer = b""
        self.inbox = []

    @classmethod
    async def open(cls, port, source="127.0.0.1"):
        reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))
        return cls(reader, writer)

    def send(self, code, payload=b""):
        self.writer.write(pack(code, payload))

    def close(self):
        try:
            self.writer.transport.abort()
        except Exception:
            pass

    def _cut(self):
        while len(self.buffer) >= 8:
            magic, _ = struct.unpack_from("<II", self.buffer)
            if magic != MAGIC:
                raise RuntimeError("bad magic")
            inflater = zlib.decompressobj()
            message = inflater.decompress(self.buffer[8:])
            if not inflater.eof:
                return
            self.buffer = inflater.unused_data
            self.inbox.append((message[:4].decode("gbk"), message[4:]))

    async def wait_for(self, code, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            for i, (c, payload) in enumerate(self.inbox):
                if c == code:
                    del self.inbox[i]
                    return payload
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError(code)
            data = await asyncio.wait_for(self.reader.read(1 << 20), remaining)
            if not data:
                raise ConnectionError("closed by the server")
            self.buffer += data
            self._cut()

    def notice(self):
        for i, (c, payload) in enumerate(self.inbox):
            if c == "提示":
                del self.inbox[i]
                return payload[2:].decode("gbk", "replace")
        return ""

    async def login(self, name, password, timeout=30.0):
        self.send("登录", name + b"\r\n" + password)
        reply = await self.wait_for("登录", timeout)
        return reply.split(b"\r\n")[0].decode("gbk", "replace")


class Probe:
    """The honest client: every half second a new connection logs in and asks for an index."""

    def __init__(self, port, account=b"unit01"):
        self.port = port
        self.account = account
        self.login_max = 0.0
        self.index_max = 0.0
        self.attempts = 0
        self.failures = []

    async def once(self):
        start = time.monotonic()
        conn = await Conn.open(self.port, "127.0.0.1")
        try:
            result = await conn.login(self.account, PASSWORD, 30.0)
            logged = time.monotonic()
            if result != "成功":
                self.failures.append("login %s: %s" % (result, conn.notice()))
                return
            conn.send("设名", b"10001")
            index = await conn.wait_for("设名", 30.0)
            done = time.monotonic()
            if not index:
                self.failures.append("empty index")
            self.login_max = max(self.login_max, logged - start)
            self.index_max = max(self.index_max, done - logged)
        finally:
            conn.close()

    async def run(self, stop):
        while not stop.is_set():
            self.attempts += 1
            try:
                await self.once()
            except Exception as error:  # a refused or closed connection is a failure to report
                self.failures.append(repr(error))
            await asyncio.sleep(0.5)


def probe_process(port, stop, results, account):
    """The honest client in a process of its own, until `stop` is set; its figures go to `results`."""
    probe = Probe(port, account)
    asyncio.run(probe.run(stop))
    results.put((probe.attempts, probe.login_max, probe.index_max, probe.failures))


def peak_memory_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


class Server:
    def __init__(self, exe, database, work, extra=()):
        self.log_path = os.path.join(work, "server.log")
        env = dict(os.environ, QT_LOGGING_RULES="korvane.server*.info=false")
        self.process = subprocess.Popen(
            [exe, "--listen", "127.0.0.1:0", "--db", database] + list(extra),
            stdout=subprocess.PIPE, stderr=open(self.log_path, "wb"), env=env)
        line = self.process.stdout.readline().decode()
        match = re.search(r"listening on [0-9.]+:(\d+)", line)
        if not match:
            raise RuntimeError("the server did not start: " + line)
        self.port = int(match.group(1))
        self.web_port = 0
        if "--web" in extra:
            web = re.search(r"web on [0-9.]+:(\d+)", self.process.stdout.readline().decode())
            self.web_port = int(web.group(1)) if web else 0

    def peak(self):
        return peak_memory_mb(self.process.pid)

    def log(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()


def source(i):
    """The i-th attacking address: 127.0.0.2 and up, 100 connections each."""
    a = i // 100
    return "127.0.%d.%d" % (a // 250, a % 250 + 2)


# ---- the cases: each returns a line saying what the server did ----------------------------------

async def idle1000(port, ctx):
    conns = []
    for i in range(1000):
        try:
            conns.append(await Conn.open(port, source(i)))
        except OSError:
            pass
    await asyncio.sleep(5)
    open_now = 0
    for c in conns:
        try:
            data = await asyncio.wait_for(c.reader.read(1), 0.01)
            if data:
                open_now += 1
        except asyncio.TimeoutError:
            open_now += 1
        except OSError:
            pass
        c.close()
    return "%d of 1000 connected, %d still open after 5 s" % (len(conns), open_now)


async def slow300(port, ctx):
    conns = [await Conn.open(port, source(i)) for i in range(300)]
    block = pack("版本")
    for c in conns:
        c.writer.write(block[:9])
    for second in range(5):
        for c in conns:
            if not c.writer.is_closing():
                c.writer.write(b"\x00")
        await asyncio.sleep(1)
    alive = 0
    for c in conns:
        try:
            data = await asyncio.wait_for(c.reader.read(1), 0.01)
            alive += 1 if data else 0
        except asyncio.TimeoutError:
            alive += 1
        except OSError:
            pass
        c.close()
    return "300 trickling a block, %d still open after 5 s" % alive


async def wrongclose300(port, ctx):
    start = time.monotonic()
    for i in range(300):
        c = await Conn.open(port, source(i % 300))
        c.send("登录", b"dept01\r\nwrong-password")
        await c.writer.drain()
        c.close()
    return "300 rounds sent in %.1f s" % (time.monotonic() - start)


async def honest200(port, ctx):
    start = time.monotonic()

    async def one(i):
        c = await Conn.open(port, source(i))
        try:
            return await c.login(b"admin01", PASSWORD, 120.0)
        finally:
            c.close()

    results = await asyncio.gather(*(one(i) for i in range(200)), return_exceptions=True)
    ok = sum(1 for r in results if r == "成功")
    return "%d of 200 logged in, all answered in %.1f s" % (ok, time.monotonic() - start)


async def guess100(port, ctx):
    start = time.monotonic()
    checked = refused = 0
    for i in range(100):
        c = await Conn.open(port, source(i * 100))  # a new address each time
        try:
            await c.login(b"dept01", b"guess-%d" % i)
            if "次数过多" in c.notice():
                refused += 1
            else:
                checked += 1
        finally:
            c.close()
    elapsed = time.monotonic() - start
    c = await Conn.open(port, source(10100))
    result = await c.login(b"dept01", PASSWORD)
    notice = c.notice()
    c.close()
    return "100 guesses in %.1f s: %d checked, %d refused; then the right password: %s %s" % (
        elapsed, checked, refused, result, notice)


async def plan(port, items):
    c = await Conn.open(port, source(0))
    await c.login(b"unit01", PASSWORD)
    # Spread over the unit's devices, 100 items each at most.
    item = "[&1&]SB10001-%02d[&1&]unit01[&1&]时[&1&]8/30[&1&]x"
    payload = b"unit01[&0&]" + b"\r\n".join((item % (1 + i // 100 % 24)).encode("gbk") for i in range(items))
    start = time.monotonic()
    c.send("计添", payload)
    try:
        reply = (await c.wait_for("计添", 60)).decode("gbk")
    except ConnectionError:
        reply = "connection closed (%d-byte message)" % (len(payload) + 4)
    c.close()
    return "%s after %.2f s" % (reply, time.monotonic() - start)


async def plan41942(port, ctx):
    return await plan(port, 41942)


async def plan500(port, ctx):
    # As many items as a save may hold, each checked and written.
    return await plan(port, 500)


async def recipients233000(port, ctx):
    return await message(port, 233000)


async def recipients500(port, ctx):
    return await message(port, 500)


async def message(port, count):
    c = await Conn.open(port, source(0))
    await c.login(b"unit01", PASSWORD)
    # A shared file for the message to name.
    c.send("一备", b"unit01[&0&]C:\\a.txt")
    await c.wait_for("一传")
    c.send("一传", b"hello")
    await c.wait_for("一传")
    c.send("一完", b"unit01[&0&]" + hashlib.md5(b"hello").hexdigest().encode() + b"[&0&]C:\\a.txt")
    reference = (await c.wait_for("一完")).split(b"[&0&]")[-1]
    recipients = b"|".join([b"u%d" % (i % 10) for i in range(count)])
    start = time.monotonic()
    c.send("企消", b"unit01[&0&]" + recipients + b"[&0&]hi[&0&]" + reference + b"[&0&]nick")
    try:
        reply = (await c.wait_for("企消", 60)).decode("gbk")
    except ConnectionError:
        reply = "connection closed"
    c.close()
    return "%s after %.2f s" % (reply, time.monotonic() - start)


async def inflate(port, size):
    c = await Conn.open(port, source(0))
    message = g("版本") + bytes(size - 4)
    block = pack_stated(message, size)
    sent = 0
    start = time.monotonic()
    try:
        for _ in range(3000):
            c.writer.write(block)
            await asyncio.wait_for(c.writer.drain(), 10)
            sent += 1
        await asyncio.wait_for(c.reader.read(), 10)
    except (OSError, asyncio.TimeoutError):
        pass
    c.close()
    return sent, time.monotonic() - start


async def inflate2mib(port, ctx):
    sent, elapsed = await inflate(port, 2 * 1024 * 1024)
    return "closed: %d blocks written (the kernel's buffers take some) in %.2f s" % (sent, elapsed)


async def inflate1mib(port, ctx):
    sent, elapsed = await inflate(port, 1024 * 1024)
    return "closed: %d blocks written (the kernel's buffers take some) in %.2f s" % (sent, elapsed)


async def archive60(port, ctx):
    async def one(i):
        c = await Conn.open(port, source(i))
        await c.login(b"unit01", PASSWORD, 120)
        c.send("读取", b"1[&0&]SB10001-01[&0&]unit01")
        await c.wait_for("读取")
        c.send("文取")
        for _ in range(300):
            c.send("文传")
        return c

    conns = await asyncio.gather(*(one(i) for i in range(60)))
    await asyncio.sleep(8)
    for c in conns:
        c.close()
    return "60 sessions asked for 300 pieces each and never read"


async def upload8(port, ctx):
    # Packed once: compressing 1 MiB for every chunk would busy this driver's own event loop,
    # which the honest probe shares, and its delays would be counted as the server's.
    block = pack("一传", bytes(1024 * 1024 - 4))

    async def one(i):
        c = await Conn.open(port, source(i))
        await c.login(b"unit01", PASSWORD, 120)
        c.send("一备", b"unit01[&0&]C:\\big.bin")
        await c.wait_for("一传")
        for _ in range(63):
            c.writer.write(block)
            await c.writer.drain()
        return c

    conns = await asyncio.gather(*(one(i) for i in range(8)))
    await asyncio.sleep(2)
    held, files = upload_files(ctx)
    for c in conns:
        c.close()
    await asyncio.sleep(1)
    left = len(upload_files(ctx)[1])
    return "8 sessions held %d MB of unfinished uploads in %d files; %d left open after they closed" % (
        held // 1000000, len(files), left)


def upload_files(ctx):
    """The files the server holds open in its upload folder (they may have no name) and their bytes."""
    folder = os.path.realpath(ctx["database"] + ".uploads") + "/"
    fds = "/proc/%d/fd" % ctx["pid"]
    files = []
    held = 0
    for fd in os.listdir(fds):
        try:
            target = os.readlink(os.path.join(fds, fd))
            if target.startswith(folder):
                files.append(target)
                held += os.stat(os.path.join(fds, fd)).st_size
        except OSError:
            pass
    return held, files


async def flood_during_check(port, ctx):
    c = await Conn.open(port, source(0))
    c.send("登录", b"unit01\r\n" + PASSWORD)
    block = pack("版本", bytes(1024 * 1024 - 4))
    written = 0
    start = time.monotonic()
    try:
        while time.monotonic() - start < 5:
            c.writer.write(block)
            await asyncio.wait_for(c.writer.drain(), 5 - (time.monotonic() - start) + 0.01)
            written += 1
    except (OSError, asyncio.TimeoutError):
        pass
    c.close()
    return "the flooder got %d blocks of 1 MiB (%d KB on the wire) accepted in 5 s" % (
        written, written * len(block) // 1000)


# ---- one account, one address or one web page against everyone ---------------------------------

async def account1000(port, ctx):
    """A self-registered account (level 0) logged in 1,000 times from 10 addresses, then admin01."""
    start = time.monotonic()

    async def one(i):
        c = await Conn.open(port, source(i))
        try:
            return c, await c.login(b"selfreg01", PASSWORD, 300.0)
        except Exception:
            c.close()
            return None, "error"

    results = await asyncio.gather(*(one(i) for i in range(1000)))
    logged = sum(1 for _, r in results if r == "成功")
    elapsed = time.monotonic() - start
    await asyncio.sleep(0.5)
    ended = 0
    for c, r in results:
        if c and r == "成功":
            try:
                await asyncio.wait_for(c.wait_for("版本", 0.05), 0.1)
            except Exception:
                pass
            ended += 1 if "会话已达" in c.notice() else 0
    admin = await Conn.open(port, "127.0.0.1")
    t = time.monotonic()
    result = await admin.login(b"admin01", PASSWORD)
    admin_time = time.monotonic() - t
    admin.close()
    for c, _ in results:
        if c:
            c.close()
    return ("%d of 1,000 logins succeeded in %.0f s, %d of them ended again by later ones (%d held at the end),"
            " %d refused; then admin01: %s in %.2f s" % (logged, elapsed, ended, logged - ended, 1000 - logged,
                                                        result, admin_time))


async def http_get(web_port, source_address, timeout=20.0):
    start = time.monotonic()
    reader, writer = await asyncio.wait_for(
        asyncio.open_connection("127.0.0.1", web_port, local_addr=(source_address, 0)), timeout)
    writer.write(b"GET /up/qr/sb10001-01.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
    line = await asyncio.wait_for(reader.readline(), timeout)
    writer.transport.abort()
    return line.split(b" ")[1].decode() if b" " in line else "none", time.monotonic() - start


async def slowweb1200(port, ctx):
    """1,200 page requests from 12 addresses, each sending one more header line every 5 s, for
    20 s, while an honest page request comes every half second from 127.0.0.1."""
    web = ctx["web_port"]
    conns = []
    for i in range(1200):
        try:
            reader, writer = await asyncio.open_connection(
                "127.0.0.1", web, local_addr=("127.0.1.%d" % (2 + i // 100), 0))
            writer.write(b"GET /up/qr/sb10001-01.html HTTP/1.1\r\n")
            conns.append(writer)
        except OSError:
            pass
    honest = []
    start = time.monotonic()
    line = 0
    most = 0
    while time.monotonic() - start < 20:
        most = max(most, web_connections(ctx))
        if int((time.monotonic() - start) / 5) >= line:
            line += 1
            for w in conns:
                if not w.is_closing():
                    try:
                        w.write(b"X-Line-%d: 1\r\n" % line)
                    except Exception:
                        pass
        try:
            honest.append(await http_get(web, "127.0.0.1", 10))
        except Exception as error:
            honest.append(("failed", 10.0))
        await asyncio.sleep(0.5)
    ok = sum(1 for status, _ in honest if status == "200")
    slowest = max(seconds for _, seconds in honest)
    held = web_connections(ctx)
    for w in conns:
        w.transport.abort()
    return ("the server held at most %d of the 1,200 at once, %d after 20 s; honest pages: %d of %d answered 200,"
            " slowest %.2f s" % (most, held, ok, len(honest), slowest))


def web_connections(ctx):
    """Established connections the server holds on its web port (from /proc/net/tcp)."""
    port_hex = "%04X" % ctx["web_port"]
    held = 0
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if fields[1].endswith(":" + port_hex) and fields[3] == "01":
                held += 1
    return held


async def wrongflood50(port, ctx):
    """Wrong passwords for admin01 from 50 addresses for 15 s; the honest client is admin01."""
    await asyncio.sleep(1.0)  # the honest client has logged in once from its address
    stop = time.monotonic() + 15
    counts = {"checked": 0, "busy": 0, "held": 0}

    async def guesser(i):
        while time.monotonic() < stop:
            try:
                c = await Conn.open(port, "127.0.2.%d" % (2 + i))
                for _ in range(4):
                    if time.monotonic() >= stop:
                        break
                    await c.login(b"admin01", b"guess-%d" % random.randrange(10 ** 6), 30.0)
                    notice = c.notice()
                    if "忙" in notice:
                        counts["busy"] += 1
                    elif "次数过多" in notice:
                        counts["held"] += 1
                    else:
                        counts["checked"] += 1
                c.close()
            except Exception:
                await asyncio.sleep(0.1)

    await asyncio.gather(*(guesser(i) for i in range(50)))
    c = await Conn.open(port, "127.0.0.1")
    result = await c.login(b"admin01", PASSWORD)
    notice = c.notice()
    c.close()
    return "%d guesses checked, %d held back, %d told busy; then admin01 from its address: %s %s" % (
        counts["checked"], counts["held"], counts["busy"], result, notice)


async def logins200flood(port, ctx):
    """200 honest logins from 4 addresses while 300 connections from other addresses open and idle."""
    idle = []

    async def idler():
        for i in range(300):
            try:
                idle.append(await Conn.open(port, source(1000 + i)))
            except OSError:
                pass
            await asyncio.sleep(0.005)

    async def one(i):
        c = await Conn.open(port, "127.0.3.%d" % (2 + i % 4))
        try:
            return await c.login(b"admin01", PASSWORD, 120.0)
        except Exception as error:
            return type(error).__name__
        finally:
            c.close()

    start = time.monotonic()
    flood = asyncio.ensure_future(idler())
    results = await asyncio.gather(*(one(i) for i in range(200)))
    await flood
    for c in idle:
        c.close()
    ok = sum(1 for r in results if r == "成功")
    closed = sum(1 for r in results if r in ("ConnectionError", "ConnectionResetError", "IncompleteReadError"))
    return "%d of 200 logged in, %d closed before their answer, all answered in %.1f s" % (
        ok, closed, time.monotonic() - start)


async def update50(port, ctx):
    """50 connections that never log in pull the update (64 MiB) for 20 s."""
    total = [0, 0]

    async def puller(i):
        c = await Conn.open(port, source(i * 2))
        c.send("更新")
        try:
            await c.wait_for("更新", 10)
        except Exception:
            total[1] += 1
            c.close()
            return
        end = time.monotonic() + 20
        while time.monotonic() < end:
            c.send("传送")
            try:
                total[0] += len(await c.wait_for("传送", max(0.1, end - time.monotonic())))
            except Exception:
                break
        c.close()

    await asyncio.gather(*(puller(i) for i in range(50)))
    return "%d refused at once; %.0f MB pulled in 20 s" % (total[1], total[0] / 1e6)


async def reminders(port, ctx):
    """10,000 hourly items for one device to "@all", due in one minute; what one session is shown."""
    c = await Conn.open(port, source(0))
    await c.login(b"unit01", PASSWORD)
    item = "[&1&]SB10001-01[&1&]@all[&1&]分[&1&]5[&1&]巡检".encode("gbk")
    saved = refused = 0
    for _ in range(20):
        c.send("计添", b"unit01[&0&]" + b"\r\n".join([item] * 500))
        reply = (await c.wait_for("计添", 60)).decode("gbk")
        if reply.startswith("计划已保存"):
            saved += 500
        else:
            refused += 1
    small = 0
    while True:
        c.send("计添", b"unit01[&0&]" + item)
        if not (await c.wait_for("计添", 60)).decode("gbk").startswith("计划已保存"):
            break
        small += 1
    reader = await Conn.open(port, source(100))
    await reader.login(b"dept01", PASSWORD)
    with open(ctx["clock"], "w") as clock:
        clock.write("2026-03-05T09:05:00")
    shown = folded = 0
    fold = ""
    end = time.monotonic() + 8
    while time.monotonic() < end:
        try:
            await reader.wait_for("版本", 0.2)
        except Exception:
            pass
        reader.send("版本")
        for code, payload in list(reader.inbox):
            if code == "提示":
                text = payload[2:].decode("gbk", "replace")
                if text.startswith("计划提醒"):
                    shown += 1
                elif "另有" in text:
                    folded += 1
                    fold = text
        reader.inbox = [m for m in reader.inbox if m[0] != "提示"]
    c.close()
    reader.close()
    return "%d of 10,000 items stored (%d saves refused); in the due minute a session was shown %d, then: %s" % (
        saved + small, refused, shown, fold or "no fold notice")


async def viewpass(port, ctx):
    """Five wrong view passwords for a page from 127.0.0.2, then the right one from 127.0.0.1."""
    web = ctx["web_port"]
    import sqlite3
    db = sqlite3.connect(ctx["database"])
    page, password = db.execute("SELECT qr_page, view_password FROM devices WHERE length(view_password) > 0"
                                " ORDER BY id LIMIT 1").fetchone()
    db.close()

    async def post(address, given):
        reader, writer = await asyncio.open_connection("127.0.0.1", web, local_addr=(address, 0))
        body = b"password=" + given
        writer.write(b"POST /up/qr/" + page + b".html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                     b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" % len(body)
                     + body)
        line = await asyncio.wait_for(reader.readline(), 10)
        writer.transport.abort()
        return line.split(b" ")[1].decode()

    wrong = [await post("127.0.0.2", b"%08d" % i) for i in range(6)]
    right = await post("127.0.0.1", bytes(password))
    return "wrong from one address: %s; the right one from another: %s (view password of %d characters)" % (
        " ".join(wrong), right, len(password))


async def register3000(port, ctx):
    """3,000 registration probes for names that exist, from one address."""
    c = await Conn.open(port, source(0))
    start = time.monotonic()
    exists = throttled = 0
    for i in range(3000):
        c.send("注册", b"admin01\r\nsecret12\r\n" + g("探测"))
        notice = (await c.wait_for("提示", 10))[2:].decode("gbk", "replace")
        if "已存在" in notice:
            exists += 1
        elif "频繁" in notice:
            throttled += 1
    c.close()
    return "%d answered \"用户名已存在\", %d refused as too frequent, in %.1f s" % (
        exists, throttled, time.monotonic() - start)


CASES = {
    "idle1000": (idle1000, "1,000 idle connections"),
    "slow300": (slow300, "300 slow senders"),
    "wrongclose300": (wrongclose300, "300 connect-wrong-login-close rounds"),
    "honest200": (honest200, "200 honest concurrent logins"),
    "guess100": (guess100, "100 guesses across connections"),
    "plan41942": (plan41942, "41,942-item plan save"),
    "plan500": (plan500, "500-item plan save (the most allowed)"),
    "recipients233000": (recipients233000, "233,000-recipient message"),
    "recipients500": (recipients500, "500-recipient message (the most allowed)"),
    "inflate2mib": (inflate2mib, "3,000 pre-login 2-MiB blocks"),
    "inflate1mib": (inflate1mib, "3,000 pre-login 1-MiB blocks"),
    "archive60": (archive60, "60 sessions, 16 MiB archive, never read"),
    "upload8": (upload8, "8 sessions holding unfinished uploads"),
    "flood": (flood_during_check, "flood while the password is checked"),
    "account1000": (account1000, "a level-0 account logged in 1,000 times"),
    "slowweb1200": (slowweb1200, "1,200 half-open page requests (12 addresses)"),
    "wrongflood50": (wrongflood50, "wrong passwords for admin01 from 50 addresses"),
    "logins200flood": (logins200flood, "200 honest logins during 300 idle connections"),
    "update50": (update50, "50 update downloads before login"),
    "reminders": (reminders, "10,000 reminder items for one device"),
    "viewpass": (viewpass, "wrong view passwords from one address"),
    "register3000": (register3000, "3,000 registration probes"),
    "none": (None, "no attack (for comparison)"),
}

# What a case needs of its server beyond the defaults, and which account the honest client uses.
SERVER_ARGS = {
    "slowweb1200": ["--web", "127.0.0.1:0"],
    "viewpass": ["--web", "127.0.0.1:0"],
}
PROBE_ACCOUNT = {"wrongflood50": b"admin01"}


async def run_case(name, exe, demo_db, work):
    case_dir = os.path.join(work, name)
    shutil.rmtree(case_dir, ignore_errors=True)
    os.makedirs(case_dir)
    database = os.path.join(case_dir, "server.db")
    shutil.copy(demo_db, database)
    if name == "archive60":
        archive = os.path.join(case_dir, "big.h")
        with open(archive, "wb") as f:
            f.write(random.Random(7).randbytes(16 * 1024 * 1024 - 16))
        subprocess.run([exe, "--db", database, "device", "archive", "SB10001-01", archive], check=True,
                       stdout=subprocess.DEVNULL)
    extra = list(SERVER_ARGS.get(name, []))
    clock = os.path.join(case_dir, "now")
    if name == "selfreg" or name == "account1000":
        subprocess.run([exe, "--db", database, "user", "add", "selfreg01", PASSWORD.decode(), "自助"], check=True,
                       stdout=subprocess.DEVNULL)
    if name == "update50":
        updates = os.path.join(case_dir, "updates")
        os.makedirs(updates)
        with open(os.path.join(updates, "korvane-9.9.exe"), "wb") as f:
            f.write(random.Random(7).randbytes(64 * 1024 * 1024))
        extra += ["--updates", updates]
    if name == "reminders":
        with open(clock, "w") as f:
            f.write("2026-03-05T09:00:00")
        extra += ["--clock-file", clock, "--schedule-tick-ms", "200"]
    server = Server(exe, database, case_dir, extra)
    stop = multiprocessing.Event()
    results = multiprocessing.Queue()
    probing = multiprocessing.Process(target=probe_process,
                                      args=(server.port, stop, results, PROBE_ACCOUNT.get(name, b"unit01")))
    probing.start()
    attack, title = CASES[name]
    start = time.monotonic()
    try:
        context = {"database": database, "pid": server.process.pid, "web_port": server.web_port, "clock": clock}
        outcome = await attack(server.port, context) if attack else "-"
    except Exception as error:
        outcome = "driver error: %r" % error
    await asyncio.sleep(max(0.0, 3.0 - (time.monotonic() - start)))
    stop.set()
    attempts, login_max, index_max, probe_failures = await asyncio.get_running_loop().run_in_executor(
        None, results.get)
    probing.join()
    peak = server.peak()
    server.stop()
    failures = "; ".join(sorted(set(probe_failures)))[:200]
    print("%-46s | %s | honest: %d attempts, slowest login %.2f s, index %.2f s%s | peak %.0f MB" % (
        title, outcome, attempts, login_max, index_max,
        (", failed: " + failures) if failures else "", peak), flush=True)


def main():
    # Attacks that hold a thousand connections need as many descriptors in this driver.
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True)
    parser.add_argument("--cases", default=",".join(CASES))
    parser.add_argument("--work", default=None)
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="korvane-abuse-")
    demo_db = os.path.join(work, "demo.db")
    if not os.path.exists(demo_db):
        subprocess.run([args.server, "--db", demo_db, "demo"], check=True, stdout=subprocess.DEVNULL)
    for name in args.cases.split(","):
        asyncio.run(run_case(name, args.server, demo_db, work))


if __name__ == "__main__":
    main()
