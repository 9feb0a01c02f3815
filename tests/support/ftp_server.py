"""A small FTP server for the tests, on pyftpdlib: one user, one folder, on
127.0.0.1 at a port the system picks. It writes "PORT <n>" on standard output
once it listens, records every command it receives in the log file (one line
each, passwords hidden), and ends when its standard input closes, so that it
never outlives the test that started it.

Options:
  --root DIR --user NAME --password WORD --log FILE
  --tls CERT KEY     explicit TLS (AUTH TLS), required on both channels
  --refuse NAME      answers 550 to every STOR of a file of that name (or of
                     that name with ".quorvis-part" after it)
  --refuse-rename    answers 550 to every RNFR
  --refuse-rename-over  answers 550 to an RNTO onto a file that exists
  --refuse-mkd NAME  answers 550 "Permission denied" to every MKD of a folder
                     of that name
  --refuse-delete NAME  answers 550 "Not enough privileges" to every DELE of
                     a file of that name, leaving the file where it is
  --drop-once NAME   the first STOR of a file of that name (or ".quorvis-part"
                     after it): takes part of the
                     data, then closes the data and control connections
                     (plain FTP only)
  --delay MS         answers every command, and takes every data connection,
                     MS milliseconds late: a distant server simulated on
                     loopback (each connection waits on its own)
  --max-connections N  takes at most N connections at once from one address,
                     answering 421 to the next one, as many hosts do
"""

import argparse
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP
from pyftpdlib.servers import FTPServer

arguments = argparse.ArgumentParser()
arguments.add_argument("--root", required=True)
arguments.add_argument("--user", required=True)
arguments.add_argument("--password", required=True)
arguments.add_argument("--log", required=True)
arguments.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
arguments.add_argument("--refuse")
arguments.add_argument("--refuse-delete")
arguments.add_argument("--refuse-mkd")
arguments.add_argument("--drop-once")
arguments.add_argument("--refuse-rename", action="store_true")
arguments.add_argument("--refuse-rename-over", action="store_true")
arguments.add_argument("--delay", type=int, default=0)
arguments.add_argument("--max-connections", type=int, default=0)
options = arguments.parse_args()
delay = options.delay / 1000.0

log = open(options.log, "a", buffering=1, encoding="utf-8", errors="replace")
dropped = []


def sent_name(path):
    # The name a file is meant to have, whatever name carries it while it is sent.
    name = os.path.basename(path)
    return name[: -len(".quorvis-part")] if name.endswith(".quorvis-part") else name


class Recording:
    def pre_process_command(self, line, cmd, arg):
        shown = "****" if cmd == "PASS" else arg
        log.write(cmd + (" " + shown if shown else "") + "\n")
        if delay:
            # Later, without holding up the other connections; commands of
            # one connection keep their order, each due after the one before.
            self.ioloop.call_later(delay, self.delayed_command, line, cmd, arg)
            return None
        return super().pre_process_command(line, cmd, arg)

    def delayed_command(self, line, cmd, arg):
        if self.connected:
            super().pre_process_command(line, cmd, arg)

    def _make_eport(self, ip, port):
        # An active data connection is made late too.
        if delay:
            self.ioloop.call_later(delay, super()._make_eport, ip, port)
            return None
        return super()._make_eport(ip, port)

    def ftp_STOR(self, file, mode="w"):
        if options.refuse and sent_name(file) == options.refuse:
            self.respond("550 The test server refuses this file.")
            return
        return super().ftp_STOR(file, mode)

    def ftp_RNFR(self, path):
        if options.refuse_rename:
            self.respond("550 Renaming is not allowed here.")
            return
        return super().ftp_RNFR(path)

    def ftp_RNTO(self, path):
        if options.refuse_rename_over and os.path.exists(path):
            self.respond("550 Cannot rename to an existing file.")
            return
        return super().ftp_RNTO(path)

    def ftp_MKD(self, path):
        if options.refuse_mkd and os.path.basename(path.rstrip("/")) == options.refuse_mkd:
            self.respond("550 Permission denied.")
            return
        return super().ftp_MKD(path)

    def ftp_DELE(self, path):
        if options.refuse_delete and os.path.basename(path) == options.refuse_delete:
            self.respond("550 Not enough privileges.")
            return
        return super().ftp_DELE(path)


class Dropping:
    # Takes the first piece of the file, writes it, then hangs up on both
    # connections the way a server that goes away does.
    def handle_read(self):
        name = getattr(self.file_obj, "name", "")
        if options.drop_once and not dropped and sent_name(name) == options.drop_once:
            chunk = self.recv(self.ac_in_buffer_size)
            if chunk:
                self.file_obj.write(chunk)
                self.file_obj.flush()
            dropped.append(name)
            log.write("DROPPED " + sent_name(name) + "\n")
            control = self.cmd_channel
            self.close()
            control.close()
            return
        return super().handle_read()

    handle_read_event = handle_read


class DelayedPassiveDTP(PassiveDTP):
    def handle_accepted(self, sock, addr):
        if delay:
            self.ioloop.call_later(delay, super().handle_accepted, sock, addr)
            return None
        return super().handle_accepted(sock, addr)


authorizer = DummyAuthorizer()
authorizer.add_user(options.user, options.password, options.root, perm="elradfmwMT")

if options.tls:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class DataHandler(TLS_DTPHandler):
        # A client may start the TLS handshake on the data connection before
        # it sends the transfer command; pyftpdlib would take that early
        # readiness for a hang-up and close the connection.
        def readable(self):
            return True if self._ssl_accepting else super().readable()

    class Handler(Recording, TLS_FTPHandler):
        pass

    Handler.certfile = options.tls[0]
    Handler.keyfile = options.tls[1]
    Handler.tls_control_required = True
    Handler.tls_data_required = True
else:
    class DataHandler(Dropping, DTPHandler):
        pass

    class Handler(Recording, FTPHandler):
        pass

Handler.authorizer = authorizer
Handler.dtp_handler = DataHandler
Handler.passive_dtp = DelayedPassiveDTP
Handler.banner = "Quorvis test FTP server ready."
Handler.permit_foreign_addresses = False
# A refused login is answered at once: the tests need no guard against guessing.
Handler.auth_failed_timeout = 0.05

server = FTPServer(("127.0.0.1", 0), Handler)
server.max_cons_per_ip = options.max_connections
sys.stdout.write("PORT %d\n" % server.socket.getsockname()[1])
sys.stdout.flush()


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever(handle_exit=False)
