#!/usr/bin/env python3
"""Corvane's check cycle against Debian's urlwatch on the same pages.

Serves N pages of 50 to 150 KB, made from the pages of a corpus folder, from
loopback servers on several hosts (127.0.0.2, 127.0.0.3, ..., one listening
socket each on a free port), every request answered after a chosen delay.
Then runs, on the same pages and servers:

  - Corvane's cycle through the program's own windows and its real HTTP
    client (corvane_cycle_bench from the build folder): a first cycle in
    which every page is new, then a cycle in which none changed;
  - urlwatch with its 10 workers and `filter: html2text`, twice: its first
    run (every page new) and a second one (none changed);

and prints both times, their ratios, and the requests each made per address.

    bench/cycle-vs-urlwatch.py [--pages 200] [--hosts 20] [--delay 100 300]
                               [--corpus FOLDER] [--build FOLDER]

The corpus folder is found beside the repository (a folder shared/corpus/web
or corpus/web in one of the repository's parent folders) unless given.
Needs urlwatch (apt-get install urlwatch html2text).
"""

import argparse
import asyncio
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
REPOSITORY = HERE.parent


def find_corpus():
    for folder in [REPOSITORY, *REPOSITORY.parents]:
        for candidate in (folder / "shared" / "corpus" / "web", folder / "corpus" / "web"):
            if candidate.is_dir():
                return candidate
    return None


def corpus_pages(folder):
    pages = sorted(p for p in folder.iterdir() if p.is_file() and 50 * 1024 <= p.stat().st_size <= 150 * 1024)
    if not pages:
        sys.exit(f"cycle-vs-urlwatch: no page of 50 to 150 KB in {folder}")
    return [p.read_bytes() for p in pages]


def make_page(sources, n):
    """The corpus page n stands on, marked so that no two pages are alike."""
    body = sources[n % len(sources)]
    marker = f"<p>Watched page {n}</p>".encode()
    at = body.lower().find(b"<body")
    at = body.find(b">", at) + 1 if at >= 0 else 0
    return body[:at] + marker + body[at:]


class Servers:
    """Loopback HTTP/1.1 servers, one per host, answering after a delay."""

    def __init__(self, hosts, pages_per_path, delay_ms):
        self.delay = delay_ms / 1000.0
        self.pages = pages_per_path  # path -> body
        self.requests = {}
        self.lock = threading.Lock()
        self.addresses = []
        self.loop = asyncio.new_event_loop()
        self.ready = threading.Event()
        self.hosts = [f"127.0.0.{2 + h}" for h in range(hosts)]
        self.ports = {}
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        self.ready.wait()

    def _run(self):
        asyncio.set_event_loop(self.loop)
        servers = []
        for host in self.hosts:
            server = self.loop.run_until_complete(asyncio.start_server(self._serve, host, 0, backlog=256))
            self.ports[host] = server.sockets[0].getsockname()[1]
            servers.append(server)
        self.ready.set()
        self.loop.run_forever()

    async def _serve(self, reader, writer):
        try:
            while True:
                head = await reader.readuntil(b"\r\n\r\n")
                request_line, *lines = head.decode("latin-1").split("\r\n")
                path = request_line.split(" ")[1]
                close = any(line.lower().startswith("connection:") and "close" in line.lower() for line in lines)
                with self.lock:
                    self.requests[path] = self.requests.get(path, 0) + 1
                await asyncio.sleep(self.delay)
                body = self.pages.get(path)
                if body is None:
                    writer.write(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                else:
                    writer.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                 + f"Content-Length: {len(body)}\r\n".encode()
                                 + (b"Connection: close\r\n" if close else b"") + b"\r\n" + body)
                await writer.drain()
                if close:
                    break
        except (asyncio.IncompleteReadError, ConnectionError, IndexError):
            pass
        finally:
            writer.close()

    def stop(self):
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join()

    def url(self, host, path):
        return f"http://{host}:{self.ports[host]}{path}"

    def take_requests(self):
        with self.lock:
            counted, self.requests = self.requests, {}
        return sum(counted.values())


def run_corvane(bench, addresses, servers, workdir):
    listing = workdir / "addresses.txt"
    listing.write_text("\n".join(addresses) + "\n")
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", TMPDIR=str(workdir))
    runtime = workdir / "runtime"
    runtime.mkdir(mode=0o700, exist_ok=True)
    environment["XDG_RUNTIME_DIR"] = str(runtime)
    process = subprocess.Popen([str(bench), str(listing)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=environment, text=True)
    cycles = {}
    servers.take_requests()
    for line in process.stdout:
        name, ms, checked, changed, failed = line.split()
        cycles[name] = {"seconds": float(ms) / 1000.0, "changed": int(changed), "failed": int(failed),
                        "requests": servers.take_requests()}
    errors = process.stderr.read()
    if process.wait() != 0 or len(cycles) != 2:
        sys.exit(f"cycle-vs-urlwatch: corvane_cycle_bench failed:\n{errors}")
    return cycles


def run_urlwatch(urlwatch, addresses, servers, workdir):
    folder = workdir / "urlwatch"
    folder.mkdir()
    (folder / "urls.yaml").write_text("".join(f"---\nurl: {a}\nfilter: html2text\n" for a in addresses))
    (folder / "urlwatch.yaml").write_text("display:\n  new: true\n  error: true\n  unchanged: false\n")
    command = [urlwatch, "--urls", str(folder / "urls.yaml"), "--config", str(folder / "urlwatch.yaml"),
               "--hooks", str(folder / "hooks.py"), "--cache", str(folder / "cache.db")]
    runs = {}
    for name in ("first", "second"):
        servers.take_requests()
        started = time.monotonic()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              env=dict(os.environ, HOME=str(folder)))
        seconds = time.monotonic() - started
        if done.returncode != 0:
            sys.exit(f"cycle-vs-urlwatch: urlwatch failed:\n{done.stderr}")
        runs[name] = {"seconds": seconds, "requests": servers.take_requests()}
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", type=int, default=200)
    parser.add_argument("--hosts", type=int, nargs="+", default=[20, 1], help="host counts to run (default: 20 1)")
    parser.add_argument("--delay", type=int, nargs="+", default=[100, 300], help="delays per request in ms")
    parser.add_argument("--corpus", type=pathlib.Path)
    parser.add_argument("--build", type=pathlib.Path, default=REPOSITORY / "build")
    arguments = parser.parse_args()

    corpus = arguments.corpus or find_corpus()
    if corpus is None:
        sys.exit("cycle-vs-urlwatch: no corpus folder found; give one with --corpus")
    bench = arguments.build / "bench" / "corvane_cycle_bench"
    if not bench.exists():
        sys.exit(f"cycle-vs-urlwatch: {bench} is missing; build first (./dev.sh build)")
    urlwatch = shutil.which("urlwatch")
    if urlwatch is None:
        sys.exit("cycle-vs-urlwatch: urlwatch is missing (apt-get install urlwatch html2text)")

    sources = corpus_pages(corpus)
    pages = {f"/page{n:05d}.html": make_page(sources, n) for n in range(arguments.pages)}
    sizes = [len(p) for p in pages.values()]
    print(f"{arguments.pages} pages of {min(sizes) // 1024} to {max(sizes) // 1024} KB from {len(sources)} pages "
          f"of {corpus}")
    print(f"{'hosts':>5} {'delay':>6} | {'Corvane first':>13} {'urlwatch':>9} {'ratio':>6} | "
          f"{'Corvane unchanged':>17} {'urlwatch':>9} {'ratio':>6} | requests per address")
    for hosts in arguments.hosts:
        for delay in arguments.delay:
            servers = Servers(hosts, pages, delay)
            addresses = [servers.url(servers.hosts[n % hosts], path) for n, path in enumerate(pages)]
            with tempfile.TemporaryDirectory(prefix="corvane-vs-urlwatch-") as temporary:
                workdir = pathlib.Path(temporary)
                corvane = run_corvane(bench, addresses, servers, workdir)
                peer = run_urlwatch(urlwatch, addresses, servers, workdir)
            servers.stop()
            problems = [f"Corvane {name}: {c['failed']} failed" for name, c in corvane.items() if c["failed"]]
            n = len(addresses)
            print(f"{hosts:>5} {delay:>4}ms | {corvane['first']['seconds']:>12.2f}s {peer['first']['seconds']:>8.2f}s "
                  f"{corvane['first']['seconds'] / peer['first']['seconds']:>6.2f} | "
                  f"{corvane['second']['seconds']:>16.2f}s {peer['second']['seconds']:>8.2f}s "
                  f"{corvane['second']['seconds'] / peer['second']['seconds']:>6.2f} | "
                  f"Corvane {corvane['first']['requests'] / n:.2f} / {corvane['second']['requests'] / n:.2f}, "
                  f"urlwatch {peer['first']['requests'] / n:.2f} / {peer['second']['requests'] / n:.2f}"
                  + (" (" + "; ".join(problems) + ")" if problems else ""), flush=True)


if __name__ == "__main__":
    main()
